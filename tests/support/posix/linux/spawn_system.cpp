// The Linux side of the POSIX spawn primitive: memfd_create, pipe2,
// openpty, and the state letter in /proc/PID/stat.
#include <fcntl.h>
#include <pty.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "spawn_posix.h"
#include "spawn_posix_system.h"

namespace transcript {

int EmptyFile(const char* name) {
    // The caller owns the descriptor, and close-on-exec keeps it out of any program started later.
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) throw std::runtime_error("memfd_create failed");
    return fd;
}

Pipe MakePipe() {
    int fds[2];
    // The flag is set as the pipe is made, so a fork in another thread cannot inherit an end in
    // between; a stray write end would hold back end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    return {fds[0], fds[1]};
}

void OpenTerminal(int& master, int& terminal) {
    if (::openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
}

ProcessState StateOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    // No readable line means that the process is already gone.
    if (!std::getline(file, stat)) return ProcessState::Ended;
    // In "42 (a) b) S 1" only the last parenthesis ends the name, and the state letter stands two
    // past it.
    const std::size_t name_end = stat.rfind(')');  // the command name may hold anything
    if (name_end == std::string::npos || name_end + 2 >= stat.size()) return ProcessState::Ended;
    switch (stat[name_end + 2]) {
        // A zombie has exited and merely awaits its parent's wait.
        case 'Z': case 'X': return ProcessState::Ended;
        case 'S': return ProcessState::Asleep;
        default: return ProcessState::Running;
    }
}

}  // namespace transcript
