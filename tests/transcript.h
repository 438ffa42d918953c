// Runs a real program binary as a process: with given standard input bytes
// or descriptors, in given surroundings, and collects its standard output,
// standard error and exit status.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace transcript {

// What a parent may hand a program besides its descriptors.
struct Surroundings {
    std::vector<std::pair<int, rlim_t>> limits;  // setrlimit(resource, value) for the program
    bool block_sigfpe = false;                   // a signal mask the program inherits
    std::string argv0;                           // the name it is started by; the path when empty
    std::function<void()> in_child;              // anything else, run just before exec
};

// The command line that starts `program` (a path) by the name `argv0` (the
// path itself when empty): the program alone, or on a cross build the
// emulator's command (PROGRAM_LAUNCHER) before it.
std::vector<std::string> LaunchCommand(const std::string& program, const std::string& argv0 = {});

// The one way the tests start a program: `in`, `out` and `err` become its
// standard input, output and error (-1 leaves it closed). Returns its pid.
pid_t Spawn(const std::string& program, int in, int out, int err, const Surroundings& surroundings = {});

struct Exit {
    int status = -1;       // exit status, or 128 + signal number
    long max_rss_kib = 0;  // the program's peak resident memory
};
Exit Wait(pid_t child);

// Capture: a regular (memory) file; Pipe: a pipe read to its end.
enum class Output { Capture, Pipe, DevFull, ClosedPipe };
enum class Input { Bytes, Closed, Directory };

struct Options {
    Input input = Input::Bytes;
    Output output = Output::Capture;
    Surroundings surroundings = {};
};

struct Result {
    std::string program;    // its file name, as a report names it
    std::string out;
    std::string err;
    int status = -1;        // exit status, or 128 + signal number
    long max_rss_kib = 0;   // under an emulator, the emulator's
};

Result RunProgram(const std::string& program, std::string_view input, Options options = {});

// Runs `program` with standard input fed through a pipe: `head`, then
// `count` copies of `fill`, then `tail`, so that inputs far larger than
// memory can be given.
Result RunStreaming(const std::string& program, std::string_view head, char fill, std::size_t count,
                    std::string_view tail);

// A UTF-8 text in code page 866, as the programs write it (converted by the
// C library, independently of the layer's own recoding).
std::string Cp866(std::string_view utf8);

// The file name of a program path.
std::string BaseName(const std::string& path);

// The three-line failure report for `program` with any 8-digit location:
// "Exception <kind> in module <program> at XXXXXXXX.\r\n<message>.\r\n\r\n".
bool IsReport(const std::string& report, std::string_view kind, std::string_view program,
              std::string_view message);

// The program stopped with this report and exit status 1.
testing::AssertionResult StoppedWith(const Result& result, std::string_view kind, std::string_view message);

}  // namespace transcript
