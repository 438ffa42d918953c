// What every system's spawn primitive does the same way, apart from the
// system: feeding a streamed standard input. Needs nothing from the system.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace transcript {

// Feeds `head`, then `count` copies of `fill`, then `tail` through
// `write(bytes)`, which returns false once the reader has gone: feeding then
// stops without complaint. The copies go in 64 KiB pieces, so an input far
// larger than memory costs one piece.
template <class Write>
void FeedStreaming(Write&& write, std::string_view head, char fill, std::size_t count, std::string_view tail) {
    const std::string chunk(std::size_t{1} << 16, fill);
    bool open = write(head);
    for (std::size_t left = count; open && left > 0;) {
        const std::size_t n = std::min(left, chunk.size());
        open = write(std::string_view(chunk.data(), n));
        left -= n;
    }
    if (open) write(tail);
}

}  // namespace transcript
