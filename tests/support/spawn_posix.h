// What only POSIX can hand a program: resource limits, the signal
// disposition and mask it inherits, the name it is started by, devices as
// its streams, descriptors set up by the test itself, and a pseudo-terminal.
// For the POSIX-only tests; the portable ones need spawn.h alone.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spawn.h"

namespace transcript {

// How long a test waits for a program to get somewhere (a prompt, a wait
// for input, its end) before it fails: long enough for an emulated run on
// a busy machine.
constexpr std::chrono::seconds kPatience{30};

// What SIGFPE is in the program at its start: the default action, blocked
// by its signal mask, or ignored.
enum class Sigfpe { Default, Blocked, Ignored };

using Environment = std::map<std::string, std::string>;

// What a parent may hand a program besides its streams.
struct Surroundings {
    std::vector<std::pair<int, rlim_t>> limits;  // setrlimit(resource, value) for the program
    Sigfpe sigfpe = Sigfpe::Default;
    std::string argv0;                           // the name it is started by; the path when empty
    std::vector<std::string> launcher;           // the command that runs it, in place of the build's own
    std::optional<Environment> environment;      // exactly these variables; the parent's when unset
    int working_directory = -1;                  // a directory descriptor to start in (its path may be
                                                 // longer than the system takes in one call)
    std::string input_file;                      // opened as standard input in place of the bytes
    std::string output_file;                     // opened as standard output in place of the capture
};

// Runs `program` to its end in these surroundings.
Result RunProgram(const std::string& program, std::string_view input, Options options,
                  const Surroundings& surroundings);

// Starts `program` with `in`, `out` and `err` as its standard input, output
// and error (-1 leaves that stream closed), for tests that set up the
// descriptors themselves. Returns its pid.
pid_t Spawn(const std::string& program, int in, int out, int err, const Surroundings& surroundings = {});

struct Exit {
    int status = -1;       // exit status, or 128 + signal number
    long max_rss_kib = 0;  // the program's peak resident memory
};
Exit Wait(pid_t child);

// A file in memory holding `content`, at its start, closed on exec (where
// the system has no memory files, an unlinked temporary file). Throws
// std::runtime_error when it cannot be made.
int MemoryFile(const char* name, std::string_view content);

// A pipe whose two ends are closed on exec. Throws std::runtime_error when
// it cannot be made.
struct Pipe {
    int read = -1, write = -1;
};
Pipe MakePipe();

// All that a descriptor holds: a file from its start (its offset is left
// alone), a pipe or a terminal up to its end.
std::string ReadAll(int fd);

// Waits until `child` sleeps in a system call (for input, or for room to
// write its output) with nothing left unread in `unread_pipe` (a reading
// end of the pipe it reads; -1 for none), or has ended. False when that
// does not happen within kPatience. Where the system shows nothing of
// another process's state, it waits for the pipe to be drained and then a
// tenth of a second more.
bool WaitUntilWaiting(pid_t child, int unread_pipe = -1);

// A program whose standard output is a pseudo-terminal: a terminal is a
// console, so each prompt shows as soon as it is written and a test can
// wait for it.
class TerminalSession {
public:
    enum class Attach {
        // Standard output alone, raw: the bytes as the program writes them.
        // Standard input and error are pipes.
        OutputOnly,
        // All three streams, as a user's terminal with its echo and its
        // line ends, in a session of its own with the terminal as its
        // controlling one. The screen is kept with its CRs dropped (the
        // terminal turns CR LF into CR CR LF and echoes Enter as CR LF).
        Whole,
    };

    // Starts `program` with exactly `environment` as its variables.
    TerminalSession(const std::string& program, const Environment& environment, Attach attach = Attach::Whole,
                    Surroundings surroundings = {});
    ~TerminalSession();  // a program still running is killed
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Reads the screen until `text` appears after what was already matched;
    // false when it does not within kPatience.
    bool WaitFor(std::string_view text);
    // True when nothing more arrives within a short while.
    bool Quiet();
    // Types `keys` on standard input.
    void Type(std::string_view keys);
    void Signal(int signal);
    pid_t Pid() const { return pid_; }
    const std::string& Screen() const { return screen_; }

    // Ends standard input (OutputOnly), reads the screen to its end and
    // waits for the program: out is the whole screen, err its standard
    // error (OutputOnly; on the screen for Whole).
    Result Finish();

private:
    bool ReadSome(std::chrono::milliseconds timeout);

    std::string program_;
    Attach attach_;
    pid_t pid_ = -1;
    int master_ = -1;
    int input_ = -1;  // OutputOnly: the writing end of standard input
    int error_ = -1;  // OutputOnly: the reading end of standard error
    bool finished_ = false;
    std::string screen_;
    std::size_t matched_ = 0;
};

}  // namespace transcript
