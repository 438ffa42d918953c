// What each system provides to the shell: one directory per system
// (posix/, windows/, ...) implements these, and nothing else in the layer
// names an operating system. Each system's directory maps its error numbers
// to the report's codes (IoError), and turns a place in the code, as the
// layer takes it (CONSOLE_CALLER() in caller.h), into a report's location.
#pragma once

#include <cstdint>
#include <string_view>

#include "caller.h"
#include "streams.h"

namespace console::shell {

// The system's standard input and output as a source and a sink. A sink to
// a terminal converts code page 866 for it; to a file or a pipe it writes
// the bytes as they are. `output_is_console`: standard output is a console
// as the system's side counts one (a character device, say), and output is
// pushed out after every line and prompt.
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
// program's loaded image; 0 for a null place, and 0 where the system cannot
// say where its image starts.
std::uint32_t ImageOffset(const void* place);

// Arranges for `last_step` to run once when the program ends normally, by
// returning from its main function, after its last statement. Called once,
// by the layer's start.
void AtNormalEnd(void (*last_step)());

// Writes `report` to standard error (converted when standard error itself
// is a console, as standard output's sink converts) and ends the process at
// once with exit status 1. The layer's only way to end a process; a normal
// end is the program returning from main. Uses no heap and none of the
// layer's buffers.
[[noreturn]] void End(std::string_view report);

}  // namespace console::shell
