// What the POSIX spawn primitive (spawn_posix.cpp) takes from this
// flavour of POSIX, one source per flavour as the shell has them:
// posix/linux/ (the kernel's memory files, pipe2, openpty and /proc) and
// posix/portable/ (plain POSIX: temporary files, pipe with fcntl,
// posix_openpt, and no view of another process's state). The build picks
// the folder (CONSOLE_SPAWN_VARIANT, cmake/System.cmake).
#pragma once

#include <sys/types.h>

namespace transcript {

// A new empty file, in memory where the system has such files (unlinked
// otherwise), closed on exec. Throws std::runtime_error when it cannot be
// made.
int EmptyFile(const char* name);

// Each flavour's file also defines spawn_posix.h's MakePipe.

// A pseudo-terminal's two ends, both closed on exec: the master the test
// holds and the terminal the program gets. Throws std::runtime_error when
// there is none.
void OpenTerminal(int& master, int& terminal);

// What the system shows of a process: ended (or no such process), asleep
// in a system call, running, or nothing (it cannot see another process's
// state).
enum class ProcessState { Ended, Asleep, Running, Unknown };
ProcessState StateOf(pid_t pid);

}  // namespace transcript
