// The recoding against the C library's own conversions (iconv), an oracle
// that is independent of the layer.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "recode.h"

namespace console {
namespace {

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

}  // namespace
}  // namespace console
