// What any POSIX system tells a program about its own file. There is no
// portable way for a library to learn the running file's name or the name
// it was started by, so the report names the program by the name built into
// it. The place of code is found with dladdr, which names the loaded object
// a code address lies in and that object's first byte; a system that cannot
// say gives the location 0.
#include <cstdint>

#include <dlfcn.h>

#include "posix_shell.h"
#include "system.h"

// The program's own name, defined by each program's build; a binary without
// one (a test) falls back to "program".
extern "C" const char console_program_name[] __attribute__((weak));

namespace console::shell {
namespace posix {

std::string_view ProgramFileName() {
    const std::string_view built_in = &console_program_name != nullptr ? console_program_name : "program";
    return ChooseModuleName({}, false, {}, built_in);
}

}  // namespace posix

std::uint32_t ImageOffset(const void* place) {
    Dl_info info {};
    if (place == nullptr || ::dladdr(place, &info) == 0 || info.dli_fbase == nullptr) return 0;
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(place) -
                                      reinterpret_cast<std::uintptr_t>(info.dli_fbase));
}

}  // namespace console::shell
