// The byte reader and its end-of-input rules (reader.cpp).
#pragma once

#include <cstddef>

#include "streams.h"

namespace console::shell {

// Bytes 0x00..0x20 separate words. (0x1A, among them, never reaches this
// test: the reader ends input there.)
constexpr bool IsBlank(unsigned char b) { return b <= 0x20; }

// The count of blanks at the start of `bytes`, 0x1A not counted: the reader
// skips blanks with it over its whole buffer at once.
std::size_t BlankRun(const unsigned char* bytes, std::size_t size);

// Reads a source through a caller's buffer, with the rules for end of
// input: a read that delivers nothing, or a 0x1A byte (never consumed), ends
// input for good. A failed read ends the operation in hand, which returns
// its error; the next operation reads again.
class Reader {
public:
    static constexpr int kEnd = -1;

    constexpr Reader(Source source, unsigned char* buffer, std::size_t capacity)
        : source_(source), buffer_(buffer), capacity_(capacity) {}

    // Consumes up to and including the next LF (so CR LF too), or up to end
    // of input. Memory stays constant however long the line is. Returns the
    // error of a failed read, or no error.
    IoError SkipLine();

    // Skips blanks, then consumes at most `limit` non-blank bytes into `out`.
    // `size` is 0 when input ended (or a read failed) before any word.
    struct Word {
        std::size_t size;
        IoError error;
    };
    Word TakeWord(char* out, std::size_t limit);

    // The next byte without consuming it, or kEnd (also after a failed read
    // in the operation in hand).
    int Peek() {
        if (pos_ < len_ && buffer_[pos_] != 0x1A) return buffer_[pos_];
        return PeekSlow();
    }
    // Consumes the byte that Peek returned. Requires Peek() != kEnd.
    void Consume() { ++pos_; }

private:
    // How far a long run reaches into `bytes`: the bytes it takes, and
    // whether it ends there (the rest is kept for the next operation).
    struct Run {
        std::size_t size;
        bool ended;
    };
    int PeekSlow();
    void SkipBlanks();
    // Whether a run that has used up `consumed` bytes of whole buffers is
    // long enough, and the source able, to read the rest of it far ahead.
    bool ReadsAhead(std::size_t consumed);
    // Reads through the run that `through` finds, kReadAhead bytes at a
    // time, from an empty buffer; keeps what follows the run in the buffer
    // as far as it fits and gives the rest back to the source.
    void ReadThroughAhead(Run (*through)(const unsigned char* bytes, std::size_t size));

    Source source_;
    unsigned char* buffer_;
    std::size_t capacity_;
    std::size_t pos_ = 0, len_ = 0;
    bool ended_ = false;  // end of input, for good
    IoError error_;       // a failed read in the operation in hand
};

}  // namespace console::shell
