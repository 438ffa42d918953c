// Runs a real program binary with given standard input bytes and collects
// its standard output, standard error and exit status.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace transcript {

// Capture: a regular (memory) file; Pipe: a pipe read to its end.
enum class Output { Capture, Pipe, DevFull, ClosedPipe };
enum class Input { Bytes, Closed, Directory };

struct Options {
    Input input = Input::Bytes;
    Output output = Output::Capture;
};

struct Result {
    std::string out;
    std::string err;
    int status = -1;        // exit status, or 128 + signal number
    long max_rss_kib = 0;   // the program's peak resident memory (under an emulator, the emulator's)
};

// The command line that starts `program` (a path): the program alone, or on
// a cross build the emulator's command (PROGRAM_LAUNCHER) before it.
std::vector<std::string> LaunchCommand(const std::string& program);

// Replaces the calling process, a child just forked, by `command` with the
// environment `envp`; when that fails, ends it with status 127.
[[noreturn]] void Exec(const std::vector<std::string>& command, char* const envp[]);

Result RunProgram(const std::string& program, std::string_view input, Options options = {});

// Runs `program` with standard input fed through a pipe: `head`, then
// `count` copies of `fill`, then `tail`, so that inputs far larger than
// memory can be given.
Result RunStreaming(const std::string& program, std::string_view head, char fill, std::size_t count,
                    std::string_view tail);

// A UTF-8 text in code page 866, as the programs write it (converted by the
// C library, independently of the layer's own recoding).
std::string Cp866(std::string_view utf8);

// The three-line failure report for `program` with any 8-digit location.
// `report` is matched against "Exception <kind> in module <program> at
// XXXXXXXX.\r\n<message>.\r\n\r\n".
bool IsReport(const std::string& report, std::string_view kind, std::string_view program,
              std::string_view message);

}  // namespace transcript
