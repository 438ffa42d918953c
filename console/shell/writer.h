// The pending-output buffer (writer.cpp).
#pragma once

#include <cstddef>
#include <string_view>

#include "streams.h"

namespace console::shell {

class Writer {
public:
    static constexpr std::size_t kCapacity = 128;

    constexpr explicit Writer(Sink sink) : sink_(sink) {}

    // Appends the bytes, writing the buffer out each time it fills. Returns
    // the error of the first write that failed, or no error.
    IoError Append(std::string_view bytes) {
        if (bytes.size() <= kCapacity - size_) {  // the common case: it fits
            for (const char c : bytes) buffer_[size_++] = c;
            return size_ == kCapacity ? Flush() : IoError{};
        }
        return AppendSlow(bytes);
    }
    // Writes out what is pending. The bytes are dropped even when the write
    // fails, so they are tried only once.
    IoError Flush();

private:
    IoError AppendSlow(std::string_view bytes);

    Sink sink_;
    std::size_t size_ = 0;
    char buffer_[kCapacity] = {};
};

}  // namespace console::shell
