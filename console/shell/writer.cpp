// The pending-output buffer: 128 bytes, written out when full or on request.
#include <algorithm>
#include <cstring>

#include "shell.h"

namespace console::shell {

int Writer::AppendSlow(std::string_view bytes) {
    int first_error = 0;
    while (!bytes.empty()) {
        const std::size_t take = std::min(bytes.size(), kCapacity - size_);
        std::memcpy(buffer_ + size_, bytes.data(), take);
        size_ += take;
        bytes.remove_prefix(take);
        if (size_ == kCapacity) {
            const int error = Flush();
            if (first_error == 0) first_error = error;
        }
    }
    return first_error;
}

int Writer::Flush() {
    if (size_ == 0) return 0;
    const std::size_t size = size_;
    size_ = 0;
    return WriteToDevice(device_, buffer_, size);
}

}  // namespace console::shell
