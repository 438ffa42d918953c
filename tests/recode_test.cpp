#include <gtest/gtest.h>

#include <iconv.h>

#include "console.h"

namespace console {
namespace {

TEST(RecodeToConsole, Examples) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"\xD0\xE0\xE1\xEE\xF2\xF3", "\x90\xA0\xA1\xAE\xE2\xE3"},  // "Работу"
        {"\xA8\xB8", "\xA8\xB8"},                                  // Ё and ё pass through
        {"y= -10.0   |  \r\n", "y= -10.0   |  \r\n"},              // ASCII unchanged
        {"\xC0\xDF\xE0\xEF\xF0\xFF", "\x80\x9F\xA0\xAF\xE0\xEF"},  // the edges of the letter ranges
    };
    for (const Case& c : cases) EXPECT_EQ(RecodeToConsole(c.in), c.out);
}

TEST(RecodeToConsole, LettersAgreeWithTheCLibrary) {
    // Every Windows-1251 letter А..я lands where code page 866 has it.
    iconv_t cd = iconv_open("CP866", "CP1251");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0xC0; b <= 0xFF; ++b) {
        char in = static_cast<char>(b), out = 0;
        char* src = &in;
        char* dst = &out;
        std::size_t src_left = 1, dst_left = 1;
        ASSERT_NE(iconv(cd, &src, &src_left, &dst, &dst_left), static_cast<std::size_t>(-1));
        EXPECT_EQ(RecodeToConsole(std::string(1, in)), std::string(1, out)) << std::hex << b;
    }
    iconv_close(cd);
}

TEST(RecodeToConsole, BytesOutsideTheLettersPassThrough) {
    for (int b = 0; b < 0xC0; ++b) EXPECT_EQ(RecodeByteToConsole(static_cast<unsigned char>(b)), b);
}

}  // namespace
}  // namespace console
