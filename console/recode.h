// Message texts: held as Windows-1251 bytes, recoded to code page 866.
//
//   Win1251("Работу")                  -> D0 E0 E1 EE F2 F3
//   RecodeToConsole(Win1251("Работу")) -> 90 A0 A1 AE E2 E3
//
// Win1251 runs at compile time only (consteval): the source's UTF-8 never
// reaches a program. RecodeToConsole is constexpr: an optimised build folds
// it into the literal, and an unoptimised one (the coverage build) runs it
// at run time over the fixed-size text, still without heap.
#pragma once

#include <cstddef>
#include <string_view>

#include "text.h"

namespace console {

// Windows-1251 -> code page 866 for one byte: 0xC0..0xEF -> 0x80..0xAF,
// 0xF0..0xFF -> 0xE0..0xEF, every other byte unchanged (Ё and ё included).
constexpr unsigned char RecodeByteToConsole(unsigned char b) {
    if (b >= 0xC0 && b <= 0xEF) return static_cast<unsigned char>(b - 0x40);
    if (b >= 0xF0) return static_cast<unsigned char>(b - 0x10);
    return b;
}

// The text recoded byte by byte; the same length as the argument.
template <std::size_t N>
constexpr Text<N> RecodeToConsole(const Text<N>& text) {
    Text<N> result = text;
    for (std::size_t i = 0; i < result.size; ++i)
        result.bytes[i] = static_cast<char>(RecodeByteToConsole(static_cast<unsigned char>(result.bytes[i])));
    return result;
}

// Not constexpr: reaching it while a literal is converted at compile time
// makes the conversion fail to compile.
void OnlyAsciiAndCyrillicLettersHaveWindows1251Bytes();

// The Windows-1251 bytes of a UTF-8 literal made of ASCII and the Cyrillic
// letters А..я, Ё and ё. Any other character does not compile: the messages
// are written readably in the source and held in the program as 1251 bytes,
// whatever character set the compiler itself assumes.
template <std::size_t N>
consteval Text<N> Win1251(const char (&utf8)[N]) {
    Text<N> text;
    for (std::size_t i = 0; i + 1 < N;) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            text.Append(static_cast<char>(lead));
            i += 1;
            continue;
        }
        if ((lead & 0xE0) != 0xC0 || i + 2 >= N) OnlyAsciiAndCyrillicLettersHaveWindows1251Bytes();
        const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
        unsigned char b = 0;
        if (code >= 0x410 && code <= 0x44F) b = static_cast<unsigned char>(0xC0 + (code - 0x410));
        else if (code == 0x401) b = 0xA8;  // Ё
        else if (code == 0x451) b = 0xB8;  // ё
        else OnlyAsciiAndCyrillicLettersHaveWindows1251Bytes();
        text.Append(static_cast<char>(b));
        i += 2;
    }
    return text;
}

}  // namespace console
