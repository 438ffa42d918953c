#include <gtest/gtest.h>

#include <iconv.h>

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

TEST(Win1251, AgreesWithTheCLibraryOnEveryLetter) {
    // The whole alphabet as UTF-8 and as the C library converts it.
    static constexpr auto kAlphabet =
        Win1251("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    const std::string utf8 = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя";
    iconv_t cd = iconv_open("CP1251", "UTF-8");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string expected(utf8.size(), '\0');
    char* src = const_cast<char*>(utf8.data());
    char* dst = expected.data();
    std::size_t src_left = utf8.size(), dst_left = expected.size();
    ASSERT_NE(iconv(cd, &src, &src_left, &dst, &dst_left), static_cast<std::size_t>(-1));
    expected.resize(expected.size() - dst_left);
    iconv_close(cd);
    EXPECT_EQ(kAlphabet.view(), expected);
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
        EXPECT_EQ(static_cast<char>(RecodeByteToConsole(static_cast<unsigned char>(in))), out) << std::hex << b;
    }
    iconv_close(cd);
}

TEST(RecodeToConsole, BytesOutsideTheLettersPassThrough) {
    for (int b = 0; b < 0xC0; ++b) EXPECT_EQ(RecodeByteToConsole(static_cast<unsigned char>(b)), b);
}

}  // namespace
}  // namespace console
