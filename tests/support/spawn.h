// Starts a program file as a process with given standard input bytes and
// collects its standard output, standard error and exit status. This is the
// part every system has; one source per system implements it
// (spawn_posix.cpp, spawn_windows.cpp), and what only one system can set up
// is in its own header (spawn_posix.h, spawn_windows.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/file_name.h"

namespace transcript {

// Standard input: a file holding the given bytes, or no stream at all.
enum class Input { Bytes, Closed };

// Standard output: a file read back after the end (Capture), a pipe read to
// its end (Pipe), or a pipe whose reading end is already closed.
enum class Output { Capture, Pipe, ClosedPipe };

struct Options {
    Input input = Input::Bytes;
    Output output = Output::Capture;
};

struct Result {
    std::string program;   // its file name, as a report names it
    std::string out;
    std::string err;
    int status = -1;       // exit status; on POSIX 128 + the number of a signal that ended it,
                           // on Windows the code of an exception that ended it
    long max_rss_kib = 0;  // its peak resident memory; under an emulator, the emulator's
};

// Runs `program` (a path) to its end. A cross build's programs run through
// the build's emulator.
Result RunProgram(const std::string& program, std::string_view input, Options options = {});

// Runs `program` with standard input fed through a pipe: `head`, then
// `count` copies of `fill`, then `tail`, so that inputs far larger than
// memory can be given. Standard output is captured. Feeding stops without
// complaint when the program closes its input early.
Result RunStreaming(const std::string& program, std::string_view head, char fill, std::size_t count,
                    std::string_view tail);

// Whether the programs run under an emulator (a cross build: qemu, or wine
// for Windows): its memory and start-up come on top of theirs.
bool Emulated();

// The report's message for a failure of the surroundings, as this system
// numbers its errors: a write into a pipe nobody reads, and a read of a
// standard input that is not open.
std::string_view ClosedOutputPipeMessage();
std::string_view ClosedInputMessage();

// The file name of a program path, taken as the layer's shells take it. The
// tests' paths hold no backslash but as Windows' separator.
inline std::string BaseName(const std::string& path) {
    return std::string(console::shell::BaseName(std::string_view(path), "/\\"));
}

}  // namespace transcript
