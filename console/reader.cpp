// The byte reader over standard input and its end-of-input rules.
#include <cerrno>

#include <unistd.h>

#include "console.h"
#include "internal.h"

namespace console {
namespace detail {

int Reader::PeekSlow() {
    if (ended_ || failed_) return kEnd;
    if (pos_ < len_) {  // the byte in hand is 0x1A: input ends here for good
        ended_ = true;
        return kEnd;
    }
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
        if (got > 0) {
            pos_ = 0;
            len_ = static_cast<std::size_t>(got);
            return Peek();
        }
        if (got == 0 || errno == EPIPE) {
            ended_ = true;
            return kEnd;
        }
        if (errno == EINTR) continue;
        failed_ = true;
        on_error_(errno);
        return kEnd;
    }
}

void Reader::SkipLine() {
    for (;;) {
        int c = Peek();
        if (c == kEnd) return;
        Consume();
        if (c == '\n') return;
        if (c == '\r') {
            // A CR ends the line only together with the LF after it; any
            // other byte after it is left for the scan to go on from.
            c = Peek();
            if (c == kEnd) return;
            if (c == '\n') {
                Consume();
                return;
            }
        }
    }
}

std::size_t Reader::TakeWord(char* out, std::size_t limit) {
    int c = Peek();
    while (c != kEnd && IsBlank(static_cast<unsigned char>(c))) {
        Consume();
        c = Peek();
    }
    std::size_t size = 0;
    // A word that reaches its limit ends there; the byte after it is not
    // even looked at, so a full word never waits for more input.
    while (c != kEnd && !IsBlank(static_cast<unsigned char>(c))) {
        out[size++] = static_cast<char>(c);
        Consume();
        if (size == limit) break;
        c = Peek();
    }
    return size;
}

Reader& StandardInput() {
    static Reader* reader = new Reader(STDIN_FILENO, SetPendingSystemError);
    return *reader;
}

}  // namespace detail

void SkipLine() {
    detail::Reader& input = detail::StandardInput();
    input.BeginOperation();
    input.SkipLine();
}

}  // namespace console
