// The byte reader and its end-of-input rules.
#include <cstring>

#include "reader.h"

namespace console::shell {

int Reader::PeekSlow() {
    if (ended_ || error_.code != 0) return kEnd;
    if (pos_ < len_) {  // the byte in hand is 0x1A: input ends here for good
        ended_ = true;
        return kEnd;
    }
    IoError error;
    const long got = source_.read(source_.context, buffer_, capacity_, &error);
    if (got > 0) {
        pos_ = 0;
        len_ = static_cast<std::size_t>(got);
        return Peek();
    }
    if (got == 0) ended_ = true;
    else error_ = error;
    return kEnd;
}

IoError Reader::SkipLine() {
    error_ = {};
    // A line ends at its first LF. A CR followed by LF ends it at that LF
    // too, and a CR followed by anything else does not end it, so the CRs
    // need no look of their own: skip through the first LF, or up to end
    // of input (no more bytes, or a 0x1A, which stays unconsumed).
    for (;;) {
        if (pos_ < len_) {
            const unsigned char* start = buffer_ + pos_;
            const auto* lf = static_cast<const unsigned char*>(std::memchr(start, '\n', len_ - pos_));
            const std::size_t span = lf != nullptr ? static_cast<std::size_t>(lf - start) + 1 : len_ - pos_;
            if (const void* eof = std::memchr(start, 0x1A, span); eof != nullptr) {
                pos_ += static_cast<std::size_t>(static_cast<const unsigned char*>(eof) - start);
                ended_ = true;
                return {};
            }
            pos_ += span;
            if (lf != nullptr) return {};
        }
        if (Peek() == kEnd) return error_;  // reads the next bytes, or finds the end
    }
}

Reader::Word Reader::TakeWord(char* out, std::size_t limit) {
    error_ = {};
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
    return {size, error_};
}

}  // namespace console::shell
