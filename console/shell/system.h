// What each system provides to the shell: one directory per system
// (posix/, windows/, ...) implements these, and nothing else in the layer
// names an operating system. Each system's directory maps its error numbers
// to the report's codes (IoError).
#pragma once

#include <cstdint>
#include <string_view>

#include "streams.h"

namespace console::shell {

// The system's standard input and output as a source and a sink. A sink to
// a console converts code page 866 for it; to a file or a pipe it writes
// the bytes as they are.
struct StandardStreams {
    Source input;
    Sink output;
    bool output_is_console;
};

// Makes the process ready for a run, once, before anything is read or
// written: whatever the system needs so that a failed write comes back as an
// error (not a signal), the conversion for a console, the module name; then
// hands over the standard streams.
StandardStreams SetUpProcess();

// The program's file name as code page 866 bytes, for the report: the
// directory dropped, "?" for what code page 866 cannot show. Fixed by
// SetUpProcess.
std::string_view ModuleName();

// The offset of a code place (CONSOLE_CALLER()) from the start of the
// program's loaded image; 0 for a null place.
std::uint32_t ImageOffset(const void* place);

// Writes `report` to standard error (converted for a console like standard
// output) and ends the process with exit status 1. The only place the layer
// ends a process. Uses no heap and none of the layer's buffers.
[[noreturn]] void End(std::string_view report);

}  // namespace console::shell
