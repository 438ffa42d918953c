// What only Windows can hand a program: standard handles that are null,
// invalid or closed, devices such as NUL as its streams, and handles set up
// by the test itself. For the Windows-only tests; the portable ones need
// spawn.h alone.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

#include "spawn.h"

namespace transcript {

// A standard handle as the program finds it at its start.
enum class Handle {
    Given,    // what RunProgram sets up: the bytes, the capture, the pipe, or the file named
    Null,     // none: the parent passed a null handle
    Invalid,  // INVALID_HANDLE_VALUE
    Closed,   // passed, then closed in the program before it runs: its value names nothing
};

// What a parent may hand a program besides the usual streams.
struct Surroundings {
    Handle input = Handle::Given;
    Handle output = Handle::Given;
    Handle error = Handle::Given;
    std::string input_file;   // opened as standard input in place of the bytes (a device: \\.\NUL)
    std::string output_file;  // opened as standard output in place of the capture
};

// Runs `program` to its end in these surroundings.
Result RunProgram(const std::string& program, std::string_view input, Options options,
                  const Surroundings& surroundings);

// Starts `program` with `in`, `out` and `err` as its standard handles (null
// for none; the program gets inheritable copies, the caller keeps its own),
// for tests that set up the handles themselves. Returns the process's handle.
HANDLE Spawn(const std::string& program, HANDLE in, HANDLE out, HANDLE err);

struct Exit {
    int status = -1;       // exit code, or the exception code that ended it
    long max_rss_kib = 0;  // the largest peak working set seen while it ran
};
// Waits for the end of `process` and closes its handle.
Exit Wait(HANDLE process);

// All that a handle holds: a file from its start (its position is left
// alone), a pipe up to its end.
std::string ReadAll(HANDLE handle);

// A path (UTF-8) as CreateProcessW and CreateFileW take it: UTF-16 with "\"
// between its parts. Under wine a path of the machine's own file system
// ("/work/x.exe", as CMake names the build's files) becomes the drive path
// wine gives it ("Z:\work\x.exe").
std::wstring SystemPath(const std::string& path);

}  // namespace transcript
