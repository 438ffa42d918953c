// What Linux and its C library tell a program about its own file: the
// kernel's link to the running file (/proc/self/exe), the name it was
// started by (program_invocation_name), and the first byte of its loaded
// image (__executable_start, from the linker).
#include <cerrno>
#include <cstdint>

#include <sys/stat.h>
#include <unistd.h>

#include "file_name.h"
#include "posix_shell.h"
#include "system.h"

extern "C" char __executable_start[];  // the first byte of the loaded program image

namespace console::shell {
namespace posix {
namespace {

// The link of /proc/self/exe when it could be read whole; empty otherwise
// (no /proc, or a path longer than the buffer).
std::string_view ReadExeLink(char* buffer, std::size_t size) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer, size);
    if (n <= 0 || static_cast<std::size_t>(n) >= size) return {};
    buffer[n] = '\0';
    return {buffer, static_cast<std::size_t>(n)};
}

// Whether the kernel added " (deleted)" to `link`: the file is gone or
// replaced, so the path with the suffix is not the running file itself.
bool DeletedSuffixAdded(std::string_view link) {
    if (link.size() <= kDeletedSuffix.size() || !link.ends_with(kDeletedSuffix)) return false;
    struct stat running {}, named {};
    if (::stat("/proc/self/exe", &running) != 0) return true;
    return ::stat(link.data(), &named) != 0 || named.st_dev != running.st_dev || named.st_ino != running.st_ino;
}

}  // namespace

std::string_view ProgramFileName() {
    static char link_buffer[4097];
    const std::string_view link = ReadExeLink(link_buffer, sizeof link_buffer);
    return ChooseModuleName(link, DeletedSuffixAdded(link), program_invocation_name, BuiltInProgramName());
}

}  // namespace posix

std::uint32_t ImageOffset(const void* place) {
    if (place == nullptr) return 0;
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(place) -
                                      reinterpret_cast<std::uintptr_t>(__executable_start));
}

}  // namespace console::shell
