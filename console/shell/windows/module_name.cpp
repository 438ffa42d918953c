// The module name in code page 866, from the UTF-16 name the system gives.
#include "windows_shell.h"

namespace console::shell::windows {

ModuleText ModuleNameToConsole(std::u16string_view name, const ConsoleTable& table) {
    ModuleText text;
    const std::size_t room = sizeof text.bytes - 1;
    for (std::size_t i = 0; i < name.size() && text.size < room; ++i) {
        const char16_t c = name[i];
        if (c < 0x80) {
            text.Append(static_cast<char>(c));
            continue;
        }
        char shown = '?';
        for (unsigned b = 0x80; b < 256; ++b)
            if (table.characters[b] == c) {
                shown = static_cast<char>(b);
                break;
            }
        // A character beyond the basic plane is a pair of units: one "?".
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) ++i;
        text.Append(shown);
    }
    return text;
}

}  // namespace console::shell::windows
