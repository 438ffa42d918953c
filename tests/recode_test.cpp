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

#include "internal.h"

namespace console::detail {
namespace {

TEST(TerminalCharset, FromTheLocale) {
    struct Case {
        const char* installed_codeset;
        const char* requested_locale;
        const char* charset;  // "" when the bytes go out unchanged
    };
    const Case cases[] = {
        {"UTF-8", "C.UTF-8", "UTF-8"},
        {"UTF-8", "ru_RU.utf8", "UTF-8"},          // the installed codeset wins over the name
        {"KOI8-R", "ru_RU.KOI8-R", "KOI8-R"},
        {"ISO-8859-5", "ru_RU", "ISO-8859-5"},     // installed, with no set in its name
        {"", "ru_RU.KOI8-R", "KOI8-R"},            // not installed: the name tells
        {"", "ru_RU.UTF-8@euro", "UTF-8"},
        {"", "ru_RU.CP866", ""},                   // already the programs' own set
        {"IBM866", "ru_RU.IBM866", ""},
        {"", "ru_RU.ibm-866", ""},
        {"", "", "UTF-8"},                         // no locale at all
        {"", "C", "UTF-8"},
        {"ANSI_X3.4-1968", "POSIX", "UTF-8"},
        {"", "ru_RU", "UTF-8"},                    // a name with no set, not installed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested_locale);
        EXPECT_EQ(TerminalCharset(c.installed_codeset, c.requested_locale), c.charset);
    }
}

}  // namespace
}  // namespace console::detail
