// The plain POSIX side of the spawn primitive, for a system without the
// Linux calls: an unlinked temporary file for a memory file, pipe with
// fcntl, posix_openpt for a pseudo-terminal. Plain POSIX shows nothing of
// another process's state.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "spawn_posix.h"
#include "spawn_posix_system.h"

namespace transcript {
namespace {

void CloseOnExec(int fd) { ::fcntl(fd, F_SETFD, FD_CLOEXEC); }

}  // namespace

int EmptyFile(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/" + name + ".XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::unlink(path.c_str());
    CloseOnExec(fd);
    return fd;
}

Pipe MakePipe() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    CloseOnExec(fds[0]);
    CloseOnExec(fds[1]);
    return {fds[0], fds[1]};
}

void OpenTerminal(int& master, int& terminal) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("posix_openpt failed");
    const char* name = ::ptsname(master);
    terminal = name == nullptr ? -1 : ::open(name, O_RDWR | O_NOCTTY);
    if (terminal < 0) throw std::runtime_error("cannot open the pseudo-terminal");
    CloseOnExec(master);
    CloseOnExec(terminal);
}

ProcessState StateOf(pid_t) { return ProcessState::Unknown; }

}  // namespace transcript
