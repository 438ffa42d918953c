/*
 * Gives the named escapes precedence, then printable ASCII, and writes whatever remains as two hex
 * digits.
 */
#include "escaped.h"

#include <cstdio>

namespace transcript {

std::string Escaped(std::string_view bytes) {
    std::string result;
    for (const char c : bytes) {
        // Unsigned, because a negative char would widen to int and print as \xFFFFFF8E, not \x8E.
        const auto b = static_cast<unsigned char>(c);
        if (c == '\r') result += "\\r";
        else if (c == '\n') result += "\\n";
        else if (c == '\t') result += "\\t";
        else if (c == '\\') result += "\\\\";
        else if (b >= 0x20 && b < 0x7F) result += c;
        else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            result += hex;
        }
    }
    return result;
}

}  // namespace transcript
