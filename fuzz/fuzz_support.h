// Pieces shared by the fuzz targets: the report of a failed invariant, the
// x87 environment switches, the bytes of an extended value, two stand-ins
// for standard input (a memory file read at once, and a packet socket read
// piece by piece), and the check of the words a Reader takes from arbitrary
// input against a plain model of the word rules.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "number_word.h"
#include "shell.h"

namespace fuzzing {

using console::shell::Reader;

// ---------------------------------------------------------------------------
// Failing.

// Writes the bytes printable, the others as \xNN.
inline void PrintEscaped(std::string_view bytes) {
    std::fputc('\'', stderr);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\' && b != '\'') std::fputc(b, stderr);
        else std::fprintf(stderr, "\\x%02X", b);
    }
    std::fputc('\'', stderr);
}

[[noreturn]] inline void Fail(const char* invariant, std::string_view subject, std::string_view detail = {}) {
    std::fprintf(stderr, "\n*** invariant failed: %s\n    for ", invariant);
    PrintEscaped(subject);
    if (!detail.empty()) {
        std::fprintf(stderr, "\n    got ");
        PrintEscaped(detail);
    }
    std::fprintf(stderr, "\n");
    std::abort();
}

inline void Require(bool holds, const char* invariant, std::string_view subject, std::string_view detail = {}) {
    if (!holds) Fail(invariant, subject, detail);
}

// ---------------------------------------------------------------------------
// The x87 environment.

// The power-on control word: all faults masked, 64-bit significand, round to
// nearest. Checking arithmetic runs under it; an overflow gives an infinity.
inline void UseMaskedArithmetic() {
    const unsigned short control = 0x037F;
    asm volatile("fnclex\n\tfldcw %0" : : "m"(control) : "memory");
}

inline void ClearX87Flags() { asm volatile("fnclex" : : : "memory"); }

inline unsigned X87Status() {
    unsigned short status;
    asm volatile("fnstsw %0" : "=m"(status) : : "memory");
    return status;
}

// Makes an unmasked fault that is still pending strike now.
inline void DeliverPendingFault() { asm volatile("fwait" : : : "memory"); }

constexpr unsigned kInvalidFlag = 0x01, kZeroDivideFlag = 0x04, kOverflowFlag = 0x08;

// ---------------------------------------------------------------------------
// Extended values by their bytes: significand in bytes 0-7 (integer bit
// included), sign and biased exponent in bytes 8-9.

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr unsigned kExponentAllOnes = 0x7FFF;
constexpr int kExponentBias = 16383;

struct Fields {
    std::uint64_t significand;
    unsigned exponent;
    bool negative;
};

inline Fields FieldsOf(long double v) {
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof bytes);
    std::uint64_t significand;
    std::uint16_t top;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&top, bytes + 8, 2);
    return {significand, top & kExponentAllOnes, (top & 0x8000u) != 0};
}

inline long double FromFields(const Fields& f) {
    unsigned char bytes[sizeof(long double)] = {};
    const auto top = static_cast<std::uint16_t>((f.negative ? 0x8000u : 0u) | (f.exponent & kExponentAllOnes));
    std::memcpy(bytes, &f.significand, 8);
    std::memcpy(bytes + 8, &top, 2);
    long double v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

// The ten bytes that hold the value; the padding of the type is ignored.
inline bool SameBits(long double a, long double b) {
    const Fields fa = FieldsOf(a), fb = FieldsOf(b);
    return fa.significand == fb.significand && fa.exponent == fb.exponent && fa.negative == fb.negative;
}

inline bool IsNan(long double v) {
    const Fields f = FieldsOf(v);
    return f.exponent == kExponentAllOnes && f.significand != kIntegerBit;
}
inline bool IsInfinity(long double v) {
    const Fields f = FieldsOf(v);
    return f.exponent == kExponentAllOnes && f.significand == kIntegerBit;
}
inline bool IsZero(long double v) {
    const Fields f = FieldsOf(v);
    return f.exponent == 0 && f.significand == 0;
}

inline long double Magnitude(long double v) {
    Fields f = FieldsOf(v);
    f.negative = false;
    return FromFields(f);
}

// The value in bytes, for messages: hex of bytes 9 down to 0.
inline std::string HexOf(long double v) {
    const Fields f = FieldsOf(v);
    char out[40];
    std::snprintf(out, sizeof out, "%04X:%016llX", (f.negative ? 0x8000u : 0u) | f.exponent,
                  static_cast<unsigned long long>(f.significand));
    return out;
}

// ---------------------------------------------------------------------------
// Standard input content in a memory file, read back through a Reader.

// A reader over `fd` through a buffer of the 4096 bytes a packet may carry.
// The outer readers of CheckWordsOf take one buffer and the rereading inside
// them (`nested`) the other, so no two readers in use share one.
inline Reader ReaderOf(int fd, bool nested = false) {
    static unsigned char outer[4096], inner[4096];
    return Reader(fd, nested ? inner : outer, 4096);
}

inline void RequireNoReadError(Reader& reader, std::string_view input) {
    Require(reader.TakeError() == 0, "reading a memory file or a socket never fails", input);
}

class InputFile {
public:
    InputFile() : fd_(memfd_create("fuzz-input", 0)) {
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Replaces the content and rewinds. The file is cut to the exact size
    // first, so nothing stale stays behind.
    void Load(std::string_view content) {
        if (ftruncate(fd_, static_cast<off_t>(content.size())) != 0) Die("ftruncate");
        for (std::size_t done = 0; done < content.size();) {
            const ssize_t put = pwrite(fd_, content.data() + done, content.size() - done, static_cast<off_t>(done));
            if (put <= 0) Die("pwrite");
            done += static_cast<std::size_t>(put);
        }
        if (lseek(fd_, 0, SEEK_SET) != 0) Die("lseek");
    }
    int fd() const { return fd_; }

private:
    [[noreturn]] static void Die(const char* what) {
        std::perror(what);
        std::abort();
    }
    int fd_;
};

// Standard input content delivered in pieces: each read of a packet socket
// returns one packet, so the reader's buffer runs dry and is refilled at
// every piece boundary, wherever that falls in a word or a line end. The
// pieces are 1..64 bytes long, cut at places drawn from `seed`; after the
// first 64 pieces the rest comes in pieces of 4096 bytes, so that an
// input of any length fits the socket's buffer. (The reader's buffer is
// assumed to hold at least 4096 bytes; a longer packet would be cut.)
class PieceInput {
public:
    PieceInput() = default;
    PieceInput(const PieceInput&) = delete;
    PieceInput& operator=(const PieceInput&) = delete;
    ~PieceInput() { Close(); }

    void Load(std::string_view content, std::uint64_t seed) {
        Close();
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) Die("socketpair");
        read_fd_ = fds[0];
        if (fcntl(fds[1], F_SETFL, O_NONBLOCK) != 0) Die("fcntl");  // a full socket must not hang the run
        std::uint64_t state = seed | 1;
        for (int piece = 0; !content.empty(); ++piece) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            const std::size_t want = piece < 64 ? 1 + (state >> 58) : 4096;
            const std::size_t size = want < content.size() ? want : content.size();
            if (write(fds[1], content.data(), size) != static_cast<ssize_t>(size)) Die("write to the packet socket");
            content.remove_prefix(size);
        }
        close(fds[1]);  // after the last packet the reader sees end of input
    }
    int fd() const { return read_fd_; }

private:
    [[noreturn]] static void Die(const char* what) {
        std::perror(what);
        std::abort();
    }
    void Close() {
        if (read_fd_ >= 0) close(read_fd_);
        read_fd_ = -1;
    }

    int read_fd_ = -1;
};

// What a reader must deliver from `input`, written from the rules: blanks are
// the bytes 0x00..0x20 except 0x1A; 0x1A ends input for good and is never
// consumed; a word is a run of bytes above 0x20, cut at `limit` bytes.
class WordModel {
public:
    WordModel(std::string_view input, std::size_t limit) : in_(input), limit_(limit) {}

    bool AtEnd() const { return pos_ >= in_.size() || in_[pos_] == '\x1A'; }
    // The next byte as Reader::Peek reports it.
    int Next() const { return AtEnd() ? Reader::kEnd : static_cast<unsigned char>(in_[pos_]); }

    std::string_view TakeWord() {
        while (!AtEnd() && static_cast<unsigned char>(in_[pos_]) <= 0x20) ++pos_;
        const std::size_t start = pos_;
        while (pos_ < in_.size() && static_cast<unsigned char>(in_[pos_]) > 0x20 && pos_ - start < limit_) ++pos_;
        return in_.substr(start, pos_ - start);
    }

    void SkipLine() {
        while (!AtEnd()) {
            const char c = in_[pos_++];
            if (c == '\n') return;
            if (c == '\r' && !AtEnd() && in_[pos_] == '\n') {
                ++pos_;
                return;
            }
        }
    }

private:
    std::string_view in_;
    std::size_t limit_;
    std::size_t pos_ = 0;
};

// Takes one word into a heap buffer of exactly `limit` bytes, so that a write
// past the limit is caught by the address sanitizer.
inline std::string TakeWordFrom(Reader& reader, std::size_t limit) {
    const std::unique_ptr<char[]> buffer(new char[limit]);
    reader.BeginOperation();
    const std::size_t size = reader.TakeWord(buffer.get(), limit);
    std::string word(buffer.get(), size);
    RequireNoReadError(reader, word);
    return word;
}

// The checks every word must pass, whatever its kind.
inline void CheckWordShape(std::string_view word, std::size_t limit, std::string_view input) {
    Require(word.size() <= limit, "a word is at most its limit long", input, word);
    for (const char c : word) {
        const auto b = static_cast<unsigned char>(c);
        Require(!console::IsBlank(b), "a word holds no blank", input, word);
        Require(b != 0x1A, "a word holds no 0x1A byte", input, word);
    }
}

// Takes every word of the input from `reader` and compares each word, and
// the byte left after it, with the model; with `dialogue`, each word is
// followed by SkipLine, as the programs read an answer. `on_word` gets every
// word with its index.
template <class OnWord>
void CompareWithModel(Reader& reader, std::string_view input, std::size_t limit, bool dialogue, const char* how,
                      OnWord&& on_word) {
    WordModel model(input, limit);
    for (std::size_t index = 0;; ++index) {
        const std::string word = TakeWordFrom(reader, limit);
        Require(word == model.TakeWord(), how, input, word);
        if (word.empty()) break;
        CheckWordShape(word, limit, input);
        if (dialogue) {
            reader.BeginOperation();
            reader.SkipLine();
            model.SkipLine();
            Require(reader.Peek() == model.Next(), "SkipLine stops just after the line end", input, word);
        } else {
            // A full word stops at its limit: the byte after it is still there.
            Require(reader.Peek() == model.Next(), "the byte after a word is left unread", input, word);
        }
        on_word(std::string_view(word), index);
    }
    Require(reader.AtEnd(), "no word means end of input", input);
    Require(TakeWordFrom(reader, limit).empty(), "end of input persists", input);
    reader.BeginOperation();
    reader.SkipLine();
    Require(reader.Peek() == Reader::kEnd, "end of input persists through SkipLine", input);
}

// Reads `input` through Readers four ways and compares with the model: the
// words one after another, and the programs' dialogue (a word, then the rest
// of its line), each from a file read at once and from pieces that refill
// the reader's buffer at places drawn from the input. `on_word` gets every
// word of the first way, with its index.
template <class OnWord>
void CheckWordsOf(InputFile& file, std::string_view input, std::size_t limit, OnWord&& on_word) {
    const auto ignore = [](std::string_view, std::size_t) {};
    std::uint64_t seed = input.size();
    for (const char c : input) seed = seed * 31 + static_cast<unsigned char>(c);

    file.Load(input);
    {
        Reader reader = ReaderOf(file.fd());
        CompareWithModel(reader, input, limit, false, "the reader takes the word the rules give", on_word);
    }
    file.Load(input);  // again: `on_word` may have used the file
    {
        Reader reader = ReaderOf(file.fd());
        CompareWithModel(reader, input, limit, true, "a word after SkipLine is the one the rules give", ignore);
    }
    PieceInput pieces;
    pieces.Load(input, seed);
    {
        Reader reader = ReaderOf(pieces.fd());
        CompareWithModel(reader, input, limit, false, "input in pieces gives the same words", ignore);
    }
    pieces.Load(input, seed * 3);
    {
        Reader reader = ReaderOf(pieces.fd());
        CompareWithModel(reader, input, limit, true, "input in pieces gives the same dialogue", ignore);
    }
}

// How many words of each input RereadWord is given.
constexpr std::size_t kWordsReread = 3;

// Reads `word` alone, with a line end or a blank after it, with blanks in
// front, or ended by 0x1A, through fresh readers; each must give the same
// word again and leave the right byte unread. A word of full length must
// also ignore a non-blank byte after it. `on_reread` gets every word read.
template <class OnReread>
void RereadWord(InputFile& file, std::string_view word, std::size_t limit, OnReread&& on_reread) {
    struct Variant {
        const char* before;
        const char* after;
        int next;  // what Peek must give after the word
    };
    static const Variant variants[] = {
        {"", " ", ' '},
        {"", "\n", '\n'},
        {"", "\r\n", '\r'},
        {"", "\x1A" "7", Reader::kEnd},
        {" \t\r\n\x01", "\t", '\t'},
        {"", "", Reader::kEnd},
    };
    std::string content;
    for (const Variant& v : variants) {
        content.assign(v.before).append(word).append(v.after);
        file.Load(content);
        Reader reader = ReaderOf(file.fd(), true);
        const std::string again = TakeWordFrom(reader, limit);
        Require(again == word, "a word reads the same whatever blank or end follows it", content, again);
        Require(reader.Peek() == v.next, "the byte after a reread word is left unread", content, again);
        on_reread(std::string_view(again));
    }
    if (word.size() == limit) {
        for (const char after : {'5', '-', 'e', '\x80'}) {
            content.assign(word).push_back(after);
            file.Load(content);
            Reader reader = ReaderOf(file.fd(), true);
            const std::string again = TakeWordFrom(reader, limit);
            Require(again == word, "a full word ends at its limit", content, again);
            Require(reader.Peek() == static_cast<unsigned char>(after), "the byte past a full word is left unread",
                    content, again);
            on_reread(std::string_view(again));
        }
    }
}

}  // namespace fuzzing
