// The pending-output buffer: 128 bytes, written out when full or on request.
#include <algorithm>
#include <cstring>

#include "writer.h"

namespace console::shell {

// Append comes here only when the bytes exceed the room left. Every pass finds room: with 100
// pending, 200 bytes go as 28, 128, then 44 left pending.
IoError Writer::AppendSlow(std::string_view bytes) {
    IoError first_error;
    while (!bytes.empty()) {
        const std::size_t take = std::min(bytes.size(), kCapacity - size_);
        std::memcpy(buffer_ + size_, bytes.data(), take);
        size_ += take;
        bytes.remove_prefix(take);
        if (size_ == kCapacity) {
            const IoError error = Flush();
            // A failed write does not stop the loop; the earliest error is kept.
            if (first_error.code == 0) first_error = error;
        }
    }
    return first_error;
}

IoError Writer::Flush() {
    if (size_ == 0) return {};
    const std::size_t size = size_;
    size_ = 0;
    return sink_.write(sink_.context, buffer_, size);
}

}  // namespace console::shell
