#include <gtest/gtest.h>

#include "recode.h"

namespace console {
namespace {

// A text holding the given bytes.
Text<64> Bytes(std::string_view bytes) {
    Text<64> text;
    for (const char c : bytes) text.bytes[text.size++] = c;
    return text;
}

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
    for (const Case& c : cases) EXPECT_EQ(RecodeToConsole(Bytes(c.in)).view(), c.out);
}

TEST(Win1251, HoldsTheSourceTextAsWindows1251Bytes) {
    static constexpr auto kWork = Win1251("Работу");  // made by the compiler
    EXPECT_EQ(kWork.view(), "\xD0\xE0\xE1\xEE\xF2\xF3");
    EXPECT_EQ(RecodeToConsole(kWork).view(), "\x90\xA0\xA1\xAE\xE2\xE3");
    EXPECT_EQ(Win1251("").view(), "");
    EXPECT_EQ(Win1251("x= -1.5").view(), "x= -1.5");
    EXPECT_EQ(Win1251("АЯаяЁё").view(), "\xC0\xDF\xE0\xFF\xA8\xB8");
}

TEST(RecodeToConsole, BytesOutsideTheLettersPassThrough) {
    for (int b = 0; b < 0xC0; ++b) EXPECT_EQ(RecodeByteToConsole(static_cast<unsigned char>(b)), b);
}

}  // namespace
}  // namespace console
