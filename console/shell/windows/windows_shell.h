// The Windows side of the shell's seam, private to it and to its tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io_error.h"
#include "text.h"

namespace console::shell::windows {

// The report's code for a Windows error number: 2, 3, 4 and 5 are the
// system's own numbers for the same failures; a full disk
// (ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL) is "Disk full"; any other keeps
// its own number.
//   112 -> {101, false} ("Disk full");  232 -> {232, true} ("I/O error 232")
IoError IoErrorForSystemError(std::uint32_t error);

// How a console shows each code page 866 byte: its UTF-16 character, from
// the system's own conversion of code page 866. A byte the system cannot
// convert shows as U+FFFD.
struct ConsoleTable {
    char16_t characters[256];
};
void BuildConsoleTable(ConsoleTable& table);

// `name` (UTF-16) in code page 866 through the table read backwards, at most
// 255 bytes: a character that code page 866 cannot show becomes "?" (a
// surrogate pair, one "?").
using ModuleText = Text<256>;
ModuleText ModuleNameToConsole(std::u16string_view name, const ConsoleTable& table);

}  // namespace console::shell::windows
