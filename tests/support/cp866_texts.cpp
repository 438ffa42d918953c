#include "cp866_texts.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace transcript {
namespace {

// A mistake in a test's own text: std::invalid_argument where the build
// has exceptions (the transcript table's reader names the line from it);
// elsewhere (the WebAssembly unit tests) the end of the test program, with
// the message.
[[noreturn]] void Mistake(const char* what) {
#if defined(__cpp_exceptions)
    throw std::invalid_argument(what);
#else
    std::fprintf(stderr, "%s\n", what);
    std::abort();
#endif
}

// The characters of code page 866's bytes 0x80 to 0xFF; bytes below 0x80
// are ASCII.
constexpr char32_t kUpperHalf[128] = {
    // 0x80: А to Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0: а to п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: р to я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0: Ё ё Є є Ї ї Ў ў, degree, bullet, middle dot, root, numero, currency, square, no-break space
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

char32_t CharacterOf(unsigned char byte) { return byte < 0x80 ? byte : kUpperHalf[byte - 0x80]; }

// The next character of `utf8` from `at`, which moves past it.
char32_t NextCharacter(std::string_view utf8, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(utf8[at++]);
    if (lead < 0x80) return lead;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0 || lead > 0xF4) Mistake("not UTF-8");
    char32_t c = lead & (0x3F >> more);
    for (; more > 0; --more) {
        if (at == utf8.size() || (static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80)
            Mistake("not UTF-8");
        c = (c << 6) | (static_cast<unsigned char>(utf8[at++]) & 0x3F);
    }
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {  // code page 866 has nothing beyond the basic plane
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code page 866 byte of `c`, or -1 when it has none.
int Cp866Byte(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    for (int i = 0; i < 128; ++i)
        if (kUpperHalf[i] == c) return 0x80 + i;
    return -1;
}

}  // namespace

std::string Cp866(std::string_view utf8) {
    std::string result;
    for (std::size_t at = 0; at < utf8.size();) {
        const int byte = Cp866Byte(NextCharacter(utf8, at));
        if (byte < 0) Mistake("a character code page 866 does not have");
        result += static_cast<char>(byte);
    }
    return result;
}

std::string ShownInCp866(std::string_view utf8) {
    std::string result;
    for (std::size_t at = 0; at < utf8.size();) {
        const int byte = Cp866Byte(NextCharacter(utf8, at));
        result += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return result;
}

std::string Utf8FromCp866(std::string_view cp866) {
    std::string result;
    for (const char byte : cp866) AppendUtf8(result, CharacterOf(static_cast<unsigned char>(byte)));
    return result;
}

}  // namespace transcript
