// The portable sink over a system's single write: whole writes out of
// partial ones, a write that makes no progress as a failure, and the
// console's conversion; and code page 866 as UTF-8, both ways.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "code_page_866.h"
#include "cp866_texts.h"
#include "device.h"

namespace console::shell {
namespace {

// A system's write in memory: takes at most `piece` bytes a time, takes
// nothing after `capacity` bytes, and fails once `fail_after` calls were
// made (negative: never).
struct FakeHandle {
    std::string written;
    std::size_t piece = 3;
    std::size_t capacity = 1 << 20;
    int fail_after = -1;
    int calls = 0;
};

long FakeWrite(void* handle, const char* bytes, std::size_t size, IoError* error) {
    auto& h = *static_cast<FakeHandle*>(handle);
    if (h.fail_after >= 0 && h.calls >= h.fail_after) {
        *error = {28, true};
        return -1;
    }
    ++h.calls;
    std::size_t n = size < h.piece ? size : h.piece;
    if (n > h.capacity - h.written.size()) n = h.capacity - h.written.size();
    h.written.append(bytes, n);
    return static_cast<long>(n);
}

constexpr IoError kStalled{5, true};

RawOutput Over(FakeHandle& h) { return {FakeWrite, &h, kStalled}; }

TEST(WriteAll, PartialWritesGoOnWithTheRest) {
    FakeHandle h;
    const std::string text = "Exception EInOutError\r\n";
    EXPECT_EQ(WriteAll(Over(h), text.data(), text.size()), IoError{});
    EXPECT_EQ(h.written, text);
    EXPECT_EQ(h.calls, 8);  // 23 bytes, 3 at a time
}

TEST(WriteAll, AWriteThatTakesNothingIsAFailureNotALoop) {
    FakeHandle h;
    h.capacity = 4;
    EXPECT_EQ(WriteAll(Over(h), "abcdefgh", 8), kStalled);
    EXPECT_EQ(h.written, "abcd");
}

TEST(WriteAll, TheSystemsFailureComesBackAsItIs) {
    FakeHandle h;
    h.fail_after = 1;
    EXPECT_EQ(WriteAll(Over(h), "abcdef", 6), (IoError{28, true}));
    EXPECT_EQ(h.written, "abc");
    FakeHandle nothing;
    EXPECT_EQ(WriteAll(Over(nothing), "", 0), IoError{});  // nothing to write: no call
    EXPECT_EQ(nothing.calls, 0);
}

TEST(WriteToDevice, WithoutATableTheBytesGoAsTheyAre) {
    FakeHandle h;
    const std::string text = "\x90\xA0\xA1\xAE\xE2\xE3\r\n";
    EXPECT_EQ(WriteToDevice({Over(h), nullptr}, text.data(), text.size()), IoError{});
    EXPECT_EQ(h.written, text);
}

TEST(WriteToDevice, ATerminalTableReplacesEveryByte) {
    TerminalTable table{};
    for (unsigned b = 0; b < 256; ++b) {
        table.length[b] = b < 0x80 ? 1 : 2;
        table.bytes[b][0] = static_cast<char>(b < 0x80 ? b : '<');
        table.bytes[b][1] = '>';
    }
    FakeHandle h;
    h.piece = 1000;
    // More than the conversion's own 1 KiB buffer, so that it is written in parts.
    std::string text;
    for (int i = 0; i < 700; ++i) text += i % 2 ? "\x80" : "a";
    EXPECT_EQ(WriteToDevice({Over(h), &table}, text.data(), text.size()), IoError{});
    std::string expected;
    for (int i = 0; i < 700; ++i) expected += i % 2 ? "<>" : "a";
    EXPECT_EQ(h.written, expected);
    EXPECT_GT(h.calls, 1);
}

TEST(WriteToDevice, AFailureInAnEarlyPartStopsTheRest) {
    TerminalTable table;
    FillUtf8Table(table);
    FakeHandle h;
    h.piece = 2000;
    h.fail_after = 1;
    const std::string text(1500, '\x80');  // 3000 bytes of UTF-8: three parts
    EXPECT_EQ(WriteToDevice({Over(h), &table}, text.data(), text.size()), (IoError{28, true}));
    EXPECT_EQ(h.calls, 1);
    EXPECT_LT(h.written.size(), 1024u);
}

std::string Utf8(unsigned char b) {
    char out[3];
    return {out, Utf8Of866(b, out)};
}

TEST(Utf8Of866, EveryByteIsOneCharacterOfItsOwn) {
    EXPECT_EQ(Utf8('A'), "A");
    EXPECT_EQ(Utf8(0x0A), "\n");
    EXPECT_EQ(Utf8(0x80), "А");
    EXPECT_EQ(Utf8(0xAF), "п");
    EXPECT_EQ(Utf8(0xE0), "р");
    EXPECT_EQ(Utf8(0xEF), "я");
    EXPECT_EQ(Utf8(0xF0), "Ё");
    EXPECT_EQ(Utf8(0xF1), "ё");
    EXPECT_EQ(Utf8(0xB0), "░");
    EXPECT_EQ(Utf8(0xFC), "№");
    EXPECT_EQ(Utf8(0xFF), "\xC2\xA0");  // the no-break space
    std::set<std::string> seen;
    for (unsigned b = 0; b < 256; ++b) EXPECT_TRUE(seen.insert(Utf8(static_cast<unsigned char>(b))).second) << b;
}

TEST(FillUtf8Table, HoldsTheUtf8OfEveryByte) {
    // Against the tests' own code page 866 table (cp866_texts.h), written
    // apart from the layer's and checked against the C library's converter
    // where there is one (iconv_code_page_test.cpp).
    TerminalTable table;
    FillUtf8Table(table);
    for (unsigned b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(std::string(table.bytes[b], table.length[b]), transcript::Utf8FromCp866(byte)) << b;
    }
}

TEST(Cp866OfUtf8, ReadsTheTableBackwards) {
    for (unsigned b = 0x80; b < 256; ++b) {
        const std::string form = Utf8(static_cast<unsigned char>(b)) + "x";
        const Cp866Character c = Cp866OfUtf8(form);
        EXPECT_EQ(static_cast<unsigned char>(c.byte), b);
        EXPECT_EQ(c.length, form.size() - 1) << b;
    }
    struct Case {
        const char* utf8;
        char byte;
        std::size_t length;
    };
    const Case cases[] = {
        {"\xE2\x82\xAC!", '?', 3},          // €: no code page 866 form
        {"\xF0\x9F\x98\x80!", '?', 4},      // beyond the basic plane
        {"\xFF\xFE", '?', 1},               // no UTF-8 at all: one byte each
        {"\xD0", '?', 1},                   // cut in the middle of a character
        {"\x80\x80\x80\x80\x80", '?', 4},   // continuation bytes only, four at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const Cp866Character got = Cp866OfUtf8(c.utf8);
        EXPECT_EQ(got.byte, c.byte);
        EXPECT_EQ(got.length, c.length);
    }
}

TEST(Cp866NameOfUtf8, AsciiAsItIsTheRestThroughTheTable) {
    struct Case {
        std::string name;
        std::string cp866;
    };
    const Case cases[] = {
        {"ringtest.wasm", "ringtest.wasm"},
        {"кольцо.wasm", "\xAA\xAE\xAB\xEC\xE6\xAE.wasm"},
        {"Ёж-1", "\xF0\xA6-1"},
        {"a€b", "a?b"},
        {"a\xFF\xFE" "b", "a??b"},
        {"x\xD0", "x?"},
        {std::string(300, 'n'), std::string(255, 'n')},    // at most 255 bytes
        {std::string(200, 'n') + std::string(100, '\xD0') , std::string(200, 'n') + std::string(55, '?')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp866NameOfUtf8(c.name).view(), c.cp866);
    }
}

}  // namespace
}  // namespace console::shell
