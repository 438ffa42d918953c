// The byte reader and its end-of-input rules.
#include <cstdint>
#include <cstring>

#include "reader.h"

namespace console::shell {
namespace {

// Sixteen bytes at a time, in the machine's vector registers where it has
// them (SSE2 on x86-64, NEON on arm64); GCC and clang lower the operations
// to plain integer code elsewhere.
typedef unsigned char Block __attribute__((vector_size(16)));

Block LoadBlock(const unsigned char* at) {
    Block block;
    std::memcpy(&block, at, sizeof block);
    return block;
}

// Lanes that end a run of blanks: any byte above 0x20, and 0x1A.
Block Stops(Block block) {
    return reinterpret_cast<Block>((block > 0x20) | (block == 0x1A));
}

bool AnyLane(Block block) {
    std::uint64_t halves[2];
    std::memcpy(halves, &block, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// A run is read far ahead once it has used up this much of whole buffers:
// a short answer, and a line from a terminal, never get there.
constexpr std::size_t kLongRun = 16384;

}  // namespace

std::size_t BlankRun(const unsigned char* bytes, std::size_t size) {
    // 64 bytes a step while they are all blanks, then the step that holds
    // the first stop (or the last few bytes) one byte at a time.
    std::size_t i = 0;
    for (; size - i >= 64; i += 64) {
        const Block stops = Stops(LoadBlock(bytes + i)) | Stops(LoadBlock(bytes + i + 16)) |
                            Stops(LoadBlock(bytes + i + 32)) | Stops(LoadBlock(bytes + i + 48));
        if (AnyLane(stops)) break;
    }
    while (i < size && IsBlank(bytes[i]) && bytes[i] != 0x1A) ++i;
    return i;
}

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

bool Reader::ReadsAhead(std::size_t consumed) {
    return consumed >= kLongRun && source_.can_read_ahead != nullptr && source_.can_read_ahead(source_.context);
}

// Not inlined: the piece is on the stack only while a long run is read.
__attribute__((noinline)) void Reader::ReadThroughAhead(Run (*through)(const unsigned char*, std::size_t)) {
    unsigned char piece[kReadAhead];
    for (;;) {
        IoError error;
        const long got = source_.read(source_.context, piece, sizeof piece, &error);
        if (got <= 0) {  // as PeekSlow takes a read that delivers nothing, or fails
            if (got == 0) ended_ = true;
            else error_ = error;
            return;
        }
        const auto size = static_cast<std::size_t>(got);
        const Run run = through(piece, size);
        if (!run.ended) continue;
        const std::size_t rest = size - run.size;
        const std::size_t kept = rest < capacity_ ? rest : capacity_;
        std::memcpy(buffer_, piece + run.size, kept);
        pos_ = 0;
        len_ = kept;
        if (kept < rest) {
            if (const IoError back = source_.give_back(source_.context, rest - kept); back.code != 0) error_ = back;
        }
        return;
    }
}

IoError Reader::SkipLine() {
    error_ = {};
    std::size_t consumed = 0;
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
            consumed += span;
        }
        if (ReadsAhead(consumed)) {
            // The same rule over pieces read far ahead: through the first
            // LF, or up to a 0x1A, which stays for the next operation.
            ReadThroughAhead([](const unsigned char* bytes, std::size_t size) {
                const auto* lf = static_cast<const unsigned char*>(std::memchr(bytes, '\n', size));
                const std::size_t span = lf != nullptr ? static_cast<std::size_t>(lf - bytes) + 1 : size;
                if (const void* eof = std::memchr(bytes, 0x1A, span); eof != nullptr)
                    return Run{static_cast<std::size_t>(static_cast<const unsigned char*>(eof) - bytes), true};
                return Run{span, lf != nullptr};
            });
            return error_;
        }
        if (Peek() == kEnd) return error_;  // reads the next bytes, or finds the end
    }
}

void Reader::SkipBlanks() {
    // Over the whole buffer in hand at once; Peek reads the next bytes when
    // it is used up, and finds the end at a 0x1A or when input ends. A long
    // run is read through far ahead, where the source can take bytes back.
    std::size_t consumed = 0;
    while (Peek() != kEnd) {
        const std::size_t run = BlankRun(buffer_ + pos_, len_ - pos_);
        pos_ += run;
        if (pos_ < len_) return;  // a word's first byte, or a 0x1A
        consumed += run;
        if (ReadsAhead(consumed)) {
            ReadThroughAhead([](const unsigned char* bytes, std::size_t size) {
                const std::size_t blanks = BlankRun(bytes, size);
                return Run{blanks, blanks < size};
            });
            return;
        }
    }
}

Reader::Word Reader::TakeWord(char* out, std::size_t limit) {
    error_ = {};
    SkipBlanks();
    int c = Peek();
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
