// The running program's file name from what the system tells of it
// (ProgramFileName, in the system's own folder: linux/ or portable/).
#include "file_name.h"
#include "posix_shell.h"

namespace console::shell::posix {

std::string_view ChooseModuleName(std::string_view exe_link, bool deleted_suffix_added,
                                  std::string_view invoked_as, std::string_view built_in) {
    const auto base = [](std::string_view path) { return BaseName(path, "/"); };
    if (deleted_suffix_added) exe_link.remove_suffix(kDeletedSuffix.size());
    if (!base(exe_link).empty()) return base(exe_link);
    if (!base(invoked_as).empty()) return base(invoked_as);
    return built_in;
}

}  // namespace console::shell::posix
