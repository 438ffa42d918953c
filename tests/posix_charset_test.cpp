// How the layer chooses the character set that a terminal is shown.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "posix_shell.h"

namespace console::shell::posix {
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
        {"", "POSIX", "UTF-8"},
        {"", "ru_RU.ASCII", "ASCII"},              // a set named: ChooseTerminalSet decides on it
        {"ANSI_X3.4-1968", "ru_RU", "ANSI_X3.4-1968"},
        {"", "ru_RU", "UTF-8"},                    // a name with no set, not installed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested_locale);
        EXPECT_EQ(TerminalCharset(c.installed_codeset, c.requested_locale).view(), c.charset);
    }
}

TEST(TerminalTable, ShowsEveryByteAsTheCLibraryConvertsIt) {
    TerminalTable table;
    ASSERT_TRUE(BuildTerminalTable("UTF-8", table));
    iconv_t cd = iconv_open("UTF-8", "CP866");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (unsigned b = 0; b < 256; ++b) {
        char in = static_cast<char>(b), out[8];
        char* src = &in;
        char* dst = out;
        std::size_t src_left = 1, dst_left = sizeof out;
        ASSERT_NE(iconv(cd, &src, &src_left, &dst, &dst_left), static_cast<std::size_t>(-1));
        EXPECT_EQ(std::string(table.bytes[b], table.length[b]), std::string(out, sizeof out - dst_left)) << b;
    }
    iconv_close(cd);
    // "Работу" through the table, as the device writes it.
    std::string shown;
    for (const unsigned char b : std::string("\x90\xA0\xA1\xAE\xE2\xE3"))
        shown.append(table.bytes[b], table.length[b]);
    EXPECT_EQ(shown, "Работу");
}

TEST(TerminalTable, RefusesSetsItCannotUse) {
    TerminalTable table;
    EXPECT_FALSE(BuildTerminalTable("YY-99", table));   // unknown to iconv
    EXPECT_FALSE(BuildTerminalTable("UTF-16", table));  // not ASCII-compatible
    // Plain ASCII under each of its names: nothing of the upper half exactly.
    for (const char* ascii : {"ASCII", "ANSI_X3.4-1968", "US-ASCII", "ISO646-US", "CSASCII"}) {
        SCOPED_TRACE(ascii);
        EXPECT_FALSE(BuildTerminalTable(ascii, table));
    }
    EXPECT_TRUE(BuildTerminalTable("KOI8-R", table));
    EXPECT_EQ(std::string(table.bytes[0x80], table.length[0x80]), "\xE1");  // А
    // A set with a few of code page 866's characters is still shown them.
    EXPECT_TRUE(BuildTerminalTable("ISO-8859-1", table));
    EXPECT_EQ(std::string(table.bytes[0xF8], table.length[0xF8]), "\xB0");  // °
}

// A terminal whose set has Latin letters but no Cyrillic ones is shown the
// texts in Latin letters, as iconv transliterates them: readable there,
// where UTF-8 would show two signs of another alphabet for every letter.
TEST(ChooseTerminalSet, ALatinSetGetsTheTextsInLatinLetters) {
    // "Введите значение абсциссы точки А x=", ringtest's first prompt.
    const std::string prompt = "\x82\xA2\xA5\xA4\xA8\xE2\xA5 \xA7\xAD\xA0\xE7\xA5\xAD\xA8\xA5 "
                               "\xA0\xA1\xE1\xE6\xA8\xE1\xE1\xEB \xE2\xAE\xE7\xAA\xA8 \x80 x=";
    for (const char* set : {"ISO-8859-1", "ISO-8859-2", "ISO-8859-7", "ISO-8859-15", "CP1252", "CP437", "CP850",
                            "ARMSCII-8"}) {
        SCOPED_TRACE(set);
        CharsetName wanted;
        wanted.Append(set);
        TerminalTable table{};
        EXPECT_EQ(ChooseTerminalSet(wanted, table).view(), set);
        std::string shown;
        for (const unsigned char b : prompt) shown.append(table.bytes[b], table.length[b]);
        EXPECT_EQ(shown, "Vvedite znachenie absczissy` tochki A x=");
    }
}

// One choice for both the terminal and the module name: a set that cannot
// carry the texts is UTF-8 for both, so a name is read in the set a
// terminal is shown.
TEST(ChooseTerminalSet, TheUsersSetOrUtf8) {
    struct Case {
        const char* wanted;
        const char* chosen;
    };
    const Case cases[] = {
        {"UTF-8", "UTF-8"},       {"KOI8-R", "KOI8-R"},         {"CP866", "CP866"},
        {"UTF-16", "UTF-8"},      {"UCS-4", "UTF-8"},           {"ASCII", "UTF-8"},
        {"ANSI_X3.4-1968", "UTF-8"}, {"NO-SUCH-SET", "UTF-8"},  {"utf8", "UTF-8"},
        {"ISO-8859-5", "ISO-8859-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        CharsetName wanted;
        wanted.Append(c.wanted);
        TerminalTable table{};
        const CharsetName chosen = ChooseTerminalSet(wanted, table);
        EXPECT_EQ(chosen.view(), c.chosen);
        if (chosen.view() == "UTF-8") {
            EXPECT_EQ(std::string(table.bytes[0x80], table.length[0x80]), "А");
            // кольцо, in UTF-8 as the system gives a name in a UTF-8 locale
            EXPECT_EQ(ModuleNameToConsole("кольцо", chosen.bytes).view(), "\xAA\xAE\xAB\xEC\xE6\xAE");
        }
    }
}

TEST(ModuleName, ThePathsOwnNameComesFirst) {
    struct Case {
        const char* link;
        bool deleted;
        const char* invoked_as;
        const char* name;
    };
    const Case cases[] = {
        {"/usr/bin/ringtest", false, "ringtest", "ringtest"},
        {"/tmp/x/ringtest (deleted)", true, "./ringtest", "ringtest"},
        {"/tmp/x/odd (deleted)", false, "odd", "odd (deleted)"},  // its real name
        {"", false, "/opt/a/piecewise", "piecewise"},             // no /proc, or a path too long
        {"", false, "", "builtin"},
        {"", false, "dir/", "builtin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(ChooseModuleName(c.link, c.deleted, c.invoked_as, "builtin"), c.name);
    }
}

TEST(ModuleName, IsShownInCodePage866) {
    struct Case {
        const char* name;
        const char* charset;
        const char* cp866;
    };
    const Case cases[] = {
        {"ringtest", "UTF-8", "ringtest"},
        {"тест", "UTF-8", "\xE2\xA5\xE1\xE2"},
        {"Ёж-1", "UTF-8", "\xF0\xA6-1"},
        {"a€b", "UTF-8", "a?b"},                  // no code page 866 form
        {"a\xFF\xFE" "b", "UTF-8", "a??b"},         // not UTF-8 at all
        {"x\xD0", "UTF-8", "x?"},                 // cut in the middle of a character
        {"\xD4\xC5\xD3\xD4", "KOI8-R", "\xE2\xA5\xE1\xE2"},  // "тест" in KOI8-R
        {"тест", "NO-SUCH-SET", "\xE2\xA5\xE1\xE2"},  // a set iconv does not know: UTF-8
        {"a€b\xFF", "NO-SUCH-SET", "a?b?"},              // ... through the layer's own table
        {"\xE2\xA5\xE1\xE2", "CP866", "\xE2\xA5\xE1\xE2"},  // already code page 866
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ModuleNameToConsole(c.name, c.charset).view(), c.cp866);
    }
}

}  // namespace
}  // namespace console::shell::posix
