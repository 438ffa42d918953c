// The running program's file name: what the kernel says the running file
// is, else the name it was started by, else the name built into it.
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include "posix_shell.h"

// The program's own name, defined by each program's build; a binary without
// one (a test) falls back to "program".
extern "C" const char console_program_name[] __attribute__((weak));

namespace console::shell::posix {
namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";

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

std::string_view ChooseModuleName(std::string_view exe_link, bool deleted_suffix_added,
                                  std::string_view invoked_as, std::string_view built_in) {
    const auto base = [](std::string_view path) {
        const std::size_t slash = path.rfind('/');
        if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
        return path;
    };
    if (deleted_suffix_added) exe_link.remove_suffix(kDeletedSuffix.size());
    if (!base(exe_link).empty()) return base(exe_link);
    if (!base(invoked_as).empty()) return base(invoked_as);
    return built_in;
}

std::string_view ProgramFileName() {
    static char link_buffer[4097];
    const std::string_view link = ReadExeLink(link_buffer, sizeof link_buffer);
    const std::string_view built_in = &console_program_name != nullptr ? console_program_name : "program";
    return ChooseModuleName(link, DeletedSuffixAdded(link), program_invocation_name, built_in);
}

}  // namespace console::shell::posix
