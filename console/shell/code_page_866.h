// Code page 866 as Unicode: the character of every byte, for showing the
// programs' bytes as UTF-8 where the system has no converter (WebAssembly)
// or no memory left for its converter, and for reading a UTF-8 file name
// back into code page 866. Pure data and pure functions; names no system.
#pragma once

#include <cstddef>
#include <string_view>

#include "text.h"

namespace console::shell {

// The characters of bytes 0x80..0xFF; bytes below 0x80 are ASCII.
inline constexpr char16_t kCodePage866Upper[128] = {
    // 0x80..0x9F: А..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B,
    0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0..0xAF: а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D,
    0x043E, 0x043F,
    // 0xB0..0xDF: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C,
    0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518,
    0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0..0xEF: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F,
    // 0xF0..0xFF: Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ and the no-break space
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4,
    0x25A0, 0x00A0,
};

// The UTF-8 bytes of byte `b` of code page 866 into `out` (room for 3);
// returns their count.
//   0x41 -> "A";  0x80 -> "\xD0\x90" (А);  0xB0 -> "\xE2\x96\x91" (░)
constexpr std::size_t Utf8Of866(unsigned char b, char* out) {
    if (b < 0x80) {
        out[0] = static_cast<char>(b);
        return 1;
    }
    const char16_t c = kCodePage866Upper[b - 0x80];
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}

// The code page 866 byte of the UTF-8 character that `utf8` starts with,
// and how many bytes of `utf8` that character takes. Requires a non-empty
// `utf8` that starts with a byte of 0x80 or above (ASCII needs no lookup).
// A character is its lead byte and the continuation bytes after it; one
// with no code page 866 form, or bytes that are no UTF-8 character, give
// "?".
//   "\xD0\x90..." -> {0x80, 2} (А);  "\xE2\x82\xAC" -> {'?', 3} (€);  "\xFF\xFE" -> {'?', 1}
struct Cp866Character {
    char byte;
    std::size_t length;
};
constexpr Cp866Character Cp866OfUtf8(std::string_view utf8) {
    std::size_t length = 1;
    while (length < utf8.size() && length < 4 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) ++length;
    // Not substr: its throwing check would bring the exception run-time into
    // an unoptimised build; length <= utf8.size() holds by the loop above.
    const std::string_view character(utf8.data(), length);
    for (unsigned b = 0x80; b < 0x100; ++b) {
        char form[3] = {};
        const std::size_t n = Utf8Of866(static_cast<unsigned char>(b), form);
        if (character == std::string_view(form, n)) return {static_cast<char>(b), length};
    }
    return {'?', length};
}

// A file name given in UTF-8 as code page 866, at most 255 bytes: ASCII as
// it is, every other character through Cp866OfUtf8.
//   "кольцо.wasm" -> "\xAA\xAE\xAB\xEC\xE6\xAE.wasm";  "a€b" -> "a?b"
constexpr Text<256> Cp866NameOfUtf8(std::string_view name) {
    Text<256> text;
    while (!name.empty() && text.size < sizeof text.bytes - 1) {
        if (static_cast<unsigned char>(name[0]) < 0x80) {
            text.Append(name[0]);
            name.remove_prefix(1);
            continue;
        }
        const Cp866Character c = Cp866OfUtf8(name);
        text.Append(c.byte);
        name.remove_prefix(c.length);
    }
    return text;
}

}  // namespace console::shell
