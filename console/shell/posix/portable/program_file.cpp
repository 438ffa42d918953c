// What any POSIX system tells a program about its own file. There is no
// portable way for a library to learn the running file's name or the name
// it was started by, so the report names the program by the name built into
// it. The place of code is found with dladdr, which names the loaded object
// a code address lies in and that object's first byte; a system that cannot
// say gives the location 0.
#include <cstdint>

#include <dlfcn.h>

#include "file_name.h"
#include "posix_shell.h"
#include "system.h"

namespace console::shell {
namespace posix {

std::string_view ProgramFileName() {
    return ChooseModuleName({}, false, {}, BuiltInProgramName());
}

}  // namespace posix

std::uint32_t ImageOffset(const void* place) {
    Dl_info info {};
    if (place == nullptr || ::dladdr(place, &info) == 0 || info.dli_fbase == nullptr) return 0;
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(place) -
                                      reinterpret_cast<std::uintptr_t>(info.dli_fbase));
}

}  // namespace console::shell
