// Pieces shared by the fuzz targets: the report of a failed invariant, the
// x87 environment switches, the bytes of an extended value, a stand-in for
// standard input (memory handed to a reader at once or piece by piece), and
// the check of the words a Reader takes from arbitrary input against a plain
// model of the word rules.
#pragma once

#include <sanitizer/asan_interface.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "extended_values.h"
#include "extended_format.h"
#include "fault.h"
#include "number_word.h"
#include "shell.h"

// The harness's own plumbing (the memory input, the word model, the loops
// that compare the reader with it, the reference readings of a word, the
// checks that take a text apart) is left out of coverage. Its branches
// mirror the layer's, so tracing them only costs time on every byte, and the
// features they add make libFuzzer spend its time keeping their counts while
// saying nothing new about the layer. Address and undefined-behaviour checks
// still apply to it.
#define FUZZ_PLUMBING __attribute__((no_sanitize("coverage")))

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

// The same with a detail that is made only when the invariant fails, so a
// passing check costs no formatting.
template <class MakeDetail>
    requires std::is_invocable_r_v<std::string, MakeDetail&>
inline void Require(bool holds, const char* invariant, std::string_view subject, MakeDetail&& make_detail) {
    if (!holds) Fail(invariant, subject, make_detail());
}

// ---------------------------------------------------------------------------
// The x87 environment.

// The programs' own settings, with no flag raised: every fault masked,
// 64-bit significand, round to nearest. The checking arithmetic of the
// harness runs under them too; an overflow there gives an infinity.
inline void UseMaskedArithmetic() { console::StartArithmetic(); }

inline void ClearX87Flags() { asm volatile("fnclex" : : : "memory"); }

// Empties the unit's register stack and flags, and puts the programs' own
// settings back in force.
inline void ResetX87() {
    asm volatile("fninit" : : : "memory");
    UseMaskedArithmetic();
}

inline unsigned X87Status() {
    unsigned short status;
    asm volatile("fnstsw %0" : "=m"(status) : : "memory");
    return status;
}

using console::kInvalidFlag;
using console::kOverflowFlag;
using console::kZeroDivideFlag;

// ---------------------------------------------------------------------------
// Faults of the layer's arithmetic. In the programs a fault ends the
// process; a harness that wants the x87 unit's masked response instead runs
// the conversion through ConvertCatchingFaults, and its OnArithmeticFault
// calls ReturnFromFault first.

inline std::jmp_buf fault_return;
inline console::ArithmeticFault fault_raised;
inline bool catching_faults = false;

// Goes back into ConvertCatchingFaults when it is running; returns otherwise.
inline void ReturnFromFault(console::ArithmeticFault fault) {
    if (!catching_faults) return;
    catching_faults = false;
    fault_raised = fault;
    ResetX87();  // the jump leaves the operation's values on the unit's stack
    std::longjmp(fault_return, 1);
}

struct Converted {
    console::RealWord word;
    unsigned flags;  // the x87 exception flags the conversion raised
};

// The layer's conversion of a real word, a fault taken as its masked
// response: an infinity of the word's sign, with the fault's flag.
inline Converted ConvertCatchingFaults(std::string_view word) {
    if (setjmp(fault_return) != 0) {
        const unsigned flag = fault_raised == console::ArithmeticFault::Overflow     ? kOverflowFlag
                              : fault_raised == console::ArithmeticFault::ZeroDivide ? kZeroDivideFlag
                                                                                      : kInvalidFlag;
        const bool minus = !word.empty() && word[0] == '-';
        return {{minus ? -console::kExtendedInfinity : console::kExtendedInfinity, true}, flag};
    }
    catching_faults = true;
    ClearX87Flags();
    const console::RealWord r = console::ConvertRealWord(word);
    catching_faults = false;
    return {r, X87Status()};
}

// ---------------------------------------------------------------------------
// Extended values by their bytes: significand in bytes 0-7 (integer bit
// included), sign and biased exponent in bytes 8-9.

using console::extended_format::kExponentAllOnes;
using console::extended_format::kExponentBias;
using console::extended_format::kIntegerBit;

struct Fields {
    std::uint64_t significand;
    unsigned exponent;
    bool negative;
};

inline Fields FieldsOf(long double v) {
    const console::ExtendedFields f = testing_support::Ext(v).Fields();
    return {f.significand, f.exponent, f.negative};
}

inline long double FromFields(const Fields& f) {
    const auto top = static_cast<std::uint16_t>((f.negative ? 0x8000u : 0u) | (f.exponent & kExponentAllOnes));
    return testing_support::BitsAsLongDouble(console::extended::FromBits(f.significand, top));
}

// The ten bytes that hold the value; the padding of the type is ignored.
inline bool SameBits(long double a, long double b) {
    return testing_support::SameBits(testing_support::Ext(a), testing_support::Ext(b));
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

// The layer's extended values as the x87 unit's own long double, and back:
// on x86-64 both hold the same ten bytes.
inline long double LD(console::extended v) { return testing_support::ToLongDouble(v); }
inline console::extended X(long double v) { return testing_support::Ext(v); }

// The value in bytes, for messages: hex of bytes 9 down to 0.
inline std::string HexOf(long double v) { return testing_support::HexOf(testing_support::Ext(v)); }

// ---------------------------------------------------------------------------
// Standard input content in memory, read back through a Reader fed by a
// source: no system call per input.

constexpr std::size_t kReaderCapacity = 4096;

inline void RequireNoReadError(console::IoError error, std::string_view input) {
    Require(error.code == 0, "reading from memory never fails", input);
}

// A reader over `content` held in memory. Whole, each read hands over as
// much as the reader's buffer takes, as read(2) of a file would. In pieces,
// each read hands over one piece, so the reader's buffer runs dry and is
// refilled at every piece boundary, wherever that falls in a word or a line
// end: the pieces are 1..64 bytes long, cut at places drawn from `seed`.
//
// The outer readers of CheckWordsOf take one buffer and the rereading inside
// them (`nested`) the other, so no two readers in use share one. A
// MemoryReader stays where it was made: its reader points back at it.
class MemoryReader {
public:
    MemoryReader(std::string_view content, bool nested = false)
        : rest_(content), reader_(console::shell::Source{&Read, this}, Buffer(nested), kReaderCapacity) {}
    MemoryReader(std::string_view content, std::uint64_t seed, bool nested = false)
        : rest_(content), pieces_(true), state_(seed | 1),
          reader_(console::shell::Source{&Read, this}, Buffer(nested), kReaderCapacity) {}
    MemoryReader(const MemoryReader&) = delete;
    MemoryReader& operator=(const MemoryReader&) = delete;

    Reader& operator*() { return reader_; }
    Reader* operator->() { return &reader_; }

private:
    static unsigned char* Buffer(bool nested) {
        static unsigned char outer[kReaderCapacity], inner[kReaderCapacity];
        return nested ? inner : outer;
    }

    FUZZ_PLUMBING static long Read(void* context, unsigned char* buffer, std::size_t capacity, console::IoError*) {
        auto& self = *static_cast<MemoryReader*>(context);
        std::size_t size = self.rest_.size() < capacity ? self.rest_.size() : capacity;
        if (self.pieces_ && size > 0) {
            self.state_ = self.state_ * 6364136223846793005u + 1442695040888963407u;
            const std::size_t want = 1 + (self.state_ >> 58);
            if (want < size) size = want;
        }
        if (size > 0) std::memcpy(buffer, self.rest_.data(), size);
        self.rest_.remove_prefix(size);
        return static_cast<long>(size);
    }

    std::string_view rest_;
    bool pieces_ = false;
    std::uint64_t state_ = 0;
    Reader reader_;
};

// What a reader must deliver from `input`, written from the rules: blanks are
// the bytes 0x00..0x20 except 0x1A; 0x1A ends input for good and is never
// consumed; a word is a run of bytes above 0x20, cut at `limit` bytes.
class WordModel {
public:
    WordModel(std::string_view input, std::size_t limit) : in_(input), limit_(limit) {}

    FUZZ_PLUMBING bool AtEnd() const { return pos_ >= in_.size() || in_[pos_] == '\x1A'; }
    // The next byte as Reader::Peek reports it.
    FUZZ_PLUMBING int Next() const { return AtEnd() ? Reader::kEnd : static_cast<unsigned char>(in_[pos_]); }

    FUZZ_PLUMBING std::string_view TakeWord() {
        while (!AtEnd() && static_cast<unsigned char>(in_[pos_]) <= 0x20) ++pos_;
        const std::size_t start = pos_;
        while (pos_ < in_.size() && static_cast<unsigned char>(in_[pos_]) > 0x20 && pos_ - start < limit_) ++pos_;
        return in_.substr(start, pos_ - start);
    }

    FUZZ_PLUMBING void SkipLine() {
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

// Where TakeWordFrom lets a reader write a word: the `limit` bytes just
// before a poisoned guard, so that a write past the limit is caught by the
// address sanitizer, as a heap block of exactly `limit` bytes would catch
// it. The word is then moved to end right at the guard, and the room in
// front of it is poisoned too, so a conversion that reads past the word's
// last byte (or well before its first) is caught as well. Two static areas
// serve every word, one for the words of an input and one for the rereading
// inside it, instead of a heap block per word.
FUZZ_PLUMBING inline std::string_view TakeWordFrom(Reader& reader, std::size_t limit, bool nested = false) {
    constexpr std::size_t kRoom = console::kRealWordLimit, kGuard = 64;
    struct Area {
        alignas(64) char bytes[kRoom + kGuard];
    };
    static Area areas[2];
    static const bool guarded = [] {
        for (Area& area : areas) ASAN_POISON_MEMORY_REGION(area.bytes + kRoom, kGuard);
        return true;
    }();
    (void)guarded;
    Require(limit > 0 && limit <= kRoom, "a word limit fits the guarded area", "");

    char* const room = areas[nested ? 1 : 0].bytes;
    char* const end = room + kRoom;  // the first byte of the guard
    ASAN_UNPOISON_MEMORY_REGION(end - limit, limit);
    ASAN_POISON_MEMORY_REGION(room, kRoom - limit);
    const Reader::Word taken_word = reader.TakeWord(end - limit, limit);
    const std::size_t size = taken_word.size;
    char* const word = end - size;
    if (size > 0) std::memmove(word, end - limit, size);
    ASAN_POISON_MEMORY_REGION(room, kRoom - size);
    const std::string_view taken(word, size);
    RequireNoReadError(taken_word.error, taken);
    return taken;
}

// The checks every word must pass, whatever its kind.
FUZZ_PLUMBING inline void CheckWordShape(std::string_view word, std::size_t limit, std::string_view input) {
    Require(word.size() <= limit, "a word is at most its limit long", input, word);
    for (const char c : word) {
        const auto b = static_cast<unsigned char>(c);
        Require(!console::shell::IsBlank(b), "a word holds no blank", input, word);
        Require(b != 0x1A, "a word holds no 0x1A byte", input, word);
    }
}

// Takes every word of the input from `reader` and compares each word, and
// the byte left after it, with the model; with `dialogue`, each word is
// followed by SkipLine, as the programs read an answer. `on_word` gets every
// word with its index.
template <class OnWord>
FUZZ_PLUMBING void CompareWithModel(Reader& reader, std::string_view input, std::size_t limit, bool dialogue,
                                    const char* how, OnWord&& on_word) {
    WordModel model(input, limit);
    for (std::size_t index = 0;; ++index) {
        const std::string_view word = TakeWordFrom(reader, limit);
        Require(word == model.TakeWord(), how, input, word);
        if (word.empty()) break;
        CheckWordShape(word, limit, input);
        if (dialogue) {
            RequireNoReadError(reader.SkipLine(), input);
            model.SkipLine();
            Require(reader.Peek() == model.Next(), "SkipLine stops just after the line end", input, word);
        } else {
            // A full word stops at its limit: the byte after it is still there.
            Require(reader.Peek() == model.Next(), "the byte after a word is left unread", input, word);
        }
        on_word(word, index);
    }
    Require(reader.Peek() == Reader::kEnd, "no word means end of input", input);
    Require(TakeWordFrom(reader, limit).empty(), "end of input persists", input);
    RequireNoReadError(reader.SkipLine(), input);
    Require(reader.Peek() == Reader::kEnd, "end of input persists through SkipLine", input);
}

// Reads `input` through Readers four ways and compares with the model: the
// words one after another, and the programs' dialogue (a word, then the rest
// of its line), each from the input handed over at once and in pieces that
// refill the reader's buffer at places drawn from the input. `on_word` gets
// every word of the first way, with its index.
template <class OnWord>
FUZZ_PLUMBING void CheckWordsOf(std::string_view input, std::size_t limit, OnWord&& on_word) {
    const auto ignore = [](std::string_view, std::size_t) FUZZ_PLUMBING {};
    std::uint64_t seed = input.size();
    for (const char c : input) seed = seed * 31 + static_cast<unsigned char>(c);
    {
        MemoryReader reader(input);
        CompareWithModel(*reader, input, limit, false, "the reader takes the word the rules give", on_word);
    }
    {
        MemoryReader reader(input);
        CompareWithModel(*reader, input, limit, true, "a word after SkipLine is the one the rules give", ignore);
    }
    {
        MemoryReader reader(input, seed);
        CompareWithModel(*reader, input, limit, false, "input in pieces gives the same words", ignore);
    }
    {
        MemoryReader reader(input, seed * 3);
        CompareWithModel(*reader, input, limit, true, "input in pieces gives the same dialogue", ignore);
    }
}

// How many words of each input RereadWord is given.
constexpr std::size_t kWordsReread = 3;

// Reads `word` alone, with a line end or a blank after it, with blanks in
// front, or ended by 0x1A, through fresh readers; each must give the same
// word again and leave the right byte unread. A word of full length must
// also ignore a non-blank byte after it. `on_reread` gets every word read.
template <class OnReread>
FUZZ_PLUMBING void RereadWord(std::string_view word, std::size_t limit, OnReread&& on_reread) {
    struct Variant {
        std::string_view before;
        std::string_view after;
        int next;  // what Peek must give after the word
    };
    static constexpr Variant variants[] = {
        {"", " ", ' '},
        {"", "\n", '\n'},
        {"", "\r\n", '\r'},
        {"", "\x1A" "7", Reader::kEnd},
        {" \t\r\n\x01", "\t", '\t'},
        {"", "", Reader::kEnd},
    };
    Require(word.size() <= console::kRealWordLimit, "a reread word fits its buffer", word);
    char bytes[8 + console::kRealWordLimit + 8];
    const auto compose = [&](std::string_view before, std::string_view after) FUZZ_PLUMBING {
        std::size_t size = 0;
        for (const std::string_view part : {before, word, after}) {
            if (part.empty()) continue;  // an empty view may have no address at all
            std::memcpy(bytes + size, part.data(), part.size());
            size += part.size();
        }
        return std::string_view(bytes, size);
    };
    for (const Variant& v : variants) {
        const std::string_view content = compose(v.before, v.after);
        MemoryReader reader(content, true);
        const std::string_view again = TakeWordFrom(*reader, limit, true);
        Require(again == word, "a word reads the same whatever blank or end follows it", content, again);
        Require(reader->Peek() == v.next, "the byte after a reread word is left unread", content, again);
        on_reread(again);
    }
    if (word.size() == limit) {
        for (const char after : {'5', '-', 'e', '\x80'}) {
            const std::string_view content = compose({}, std::string_view(&after, 1));
            MemoryReader reader(content, true);
            const std::string_view again = TakeWordFrom(*reader, limit, true);
            Require(again == word, "a full word ends at its limit", content, again);
            Require(reader->Peek() == static_cast<unsigned char>(after), "the byte past a full word is left unread",
                    content, again);
            on_reread(again);
        }
    }
}

}  // namespace fuzzing
