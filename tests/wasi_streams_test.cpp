// The WebAssembly shell's pure pieces: its error numbers as Linux shows the
// same conditions, the file name of a path, and code page 866 as UTF-8.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "code_page_866.h"
#include "wasi_shell.h"

namespace console::shell::wasi {
namespace {

TEST(IoErrorForWasiError, TheReportShowsLinuxNumbers) {
    struct Case {
        std::uint16_t wasi;
        IoError expected;
    };
    const Case cases[] = {
        {64, {32, true}},    // a broken pipe: EPIPE is 32 on Linux
        {8, {9, true}},      // a bad descriptor: EBADF
        {29, {5, true}},     // EIO, which is 5 by number but no access failure
        {22, {27, true}},    // EFBIG
        {6, {11, true}},     // EAGAIN
        {51, {101, false}},  // no space: "Disk full"
        {19, {101, false}},  // over the quota too
        {44, {2, false}},    {37, {3, false}}, {33, {4, false}}, {41, {4, false}},
        {2, {5, false}},     {63, {5, false}},
        {76, {76, true}},    // ENOTCAPABLE, which Linux lacks: WASI's own number
        {200, {200, true}},  // beyond the table
    };
    for (const Case& c : cases) EXPECT_EQ(IoErrorForWasiError(c.wasi), c.expected) << c.wasi;
}

TEST(BaseName, TheFileNameOfAPath) {
    EXPECT_EQ(BaseName("/x/ringtest.wasm"), "ringtest.wasm");
    EXPECT_EQ(BaseName("ringtest.wasm"), "ringtest.wasm");
    EXPECT_EQ(BaseName("dir/"), "");
    EXPECT_EQ(BaseName(""), "");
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

}  // namespace
}  // namespace console::shell::wasi
