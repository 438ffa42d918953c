// The program file's name, as every system's shell makes it: the last part
// of a path, and the name built into a program for when the system tells it
// nothing. Pure; names no system.
//   BaseName(std::string_view("/usr/bin/ringtest"), "/")      -> "ringtest"
//   BaseName(std::u16string_view(u"C:\\x\\b.exe"), u"\\/")   -> u"b.exe"
#pragma once

#include <string_view>
#include <type_traits>

// The program's own name, defined by each program's build where the system
// may not tell a program its file's name (console/program_name.cpp). A
// binary without one (a test) has none.
extern "C" const char console_program_name[] __attribute__((weak));

namespace console::shell {

// What follows the last of `separators` in `path`: the whole path when it
// holds none, nothing when it ends with one.
template <class Char>
constexpr std::basic_string_view<Char> BaseName(std::basic_string_view<Char> path,
                                                std::type_identity_t<std::basic_string_view<Char>> separators) {
    const std::size_t last = path.find_last_of(separators);
    if (last != std::basic_string_view<Char>::npos) path.remove_prefix(last + 1);
    return path;
}

// The name a report gives a program that has no name of its own.
inline constexpr std::string_view kUnnamedProgram = "program";

// The name built into the program, or kUnnamedProgram in a binary that has
// none. Only a system whose programs carry one asks for it.
inline std::string_view BuiltInProgramName() {
    return &console_program_name != nullptr ? std::string_view(console_program_name) : kUnnamedProgram;
}

}  // namespace console::shell
