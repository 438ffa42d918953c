// The standard streams' Windows side: the system's error numbers as the
// report's codes, the console's table, and the module name.
#include <gtest/gtest.h>

#include <string>

#include "windows_shell.h"

namespace console::shell::windows {
namespace {

TEST(IoErrorForSystemError, TheReportsCodesAreTheSystemsOwn) {
    struct Case {
        std::uint32_t error;
        IoError expected;
    };
    const Case cases[] = {
        {2, {2, false}},     {3, {3, false}},     {4, {4, false}},     {5, {5, false}},  // the table's own numbers
        {112, {101, false}}, {39, {101, false}},                                          // the disk is full
        {109, {109, true}},  {232, {232, true}},  {6, {6, true}},                         // pipes, a closed handle
    };
    for (const Case& c : cases) EXPECT_EQ(IoErrorForSystemError(c.error), c.expected) << c.error;
}

TEST(ConsoleTable, ShowsTheLettersWhereCodePage866HasThem) {
    ConsoleTable table{};
    BuildConsoleTable(table);
    for (unsigned b = 0; b < 0x80; ++b) EXPECT_EQ(table.characters[b], b);
    for (unsigned b = 0x80; b <= 0xAF; ++b) EXPECT_EQ(table.characters[b], 0x410 + (b - 0x80)) << b;  // А..п
    for (unsigned b = 0xE0; b <= 0xEF; ++b) EXPECT_EQ(table.characters[b], 0x440 + (b - 0xE0)) << b;  // р..я
    EXPECT_EQ(table.characters[0xF0], 0x401);  // Ё
    EXPECT_EQ(table.characters[0xF1], 0x451);  // ё
}

TEST(ModuleNameToConsole, CodePage866OrAQuestionMark) {
    ConsoleTable table{};
    BuildConsoleTable(table);
    struct Case {
        std::u16string name;
        std::string expected;
    };
    const Case cases[] = {
        {u"ringtest.exe", "ringtest.exe"},
        {u"\u043A\u043E\u043B\u044C\u0446\u043E.exe", "\xAA\xAE\xAB\xEC\xE6\xAE.exe"},  // кольцо.exe
        {u"a\u20ACb.exe", "a?b.exe"},                                                      // € has no place
        {u"\U0001F600.exe", "?.exe"},                                                      // one "?" for a pair
        {std::u16string(300, u'n'), std::string(255, 'n')},                                // at most 255 bytes
    };
    for (const Case& c : cases) EXPECT_EQ(ModuleNameToConsole(c.name, table).view(), c.expected);
}

}  // namespace
}  // namespace console::shell::windows
