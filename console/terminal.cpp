// Showing code page 866 text on a terminal that uses another character set.
//
// The programs write code page 866 bytes, and files and pipes receive
// exactly those. A terminal, though, shows the character set of the user's
// locale, nearly always UTF-8 today; there the bytes are converted on their
// way out so that the Russian texts are readable.
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include "console.h"
#include "internal.h"

namespace console::detail {
namespace {

bool NamesCodePage866(std::string_view charset) {
    std::string key;
    for (char c : charset)
        if (c != '-' && c != '_') key += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return key == "CP866" || key == "IBM866" || key == "866" || key == "CSIBM866";
}

// The locale the user asked for: the first set of LC_ALL, LC_CTYPE, LANG.
std::string_view RequestedLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

// The character set of the requested locale when it is installed and is
// not the plain C locale; empty otherwise.
std::string InstalledCodeset() {
    locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return {};
    std::string codeset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    const std::string_view name = RequestedLocale();
    if (name.empty() || name == "C" || name == "POSIX") return {};
    return codeset;
}

// The conversion for terminals, or none when the bytes go out as they are.
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);
iconv_t terminal = kNoConversion;

// Converts code page 866 bytes for the terminal and writes them.
int WriteConverted(int fd, const char* bytes, std::size_t size) {
    char* in = const_cast<char*>(bytes);
    std::size_t in_left = size;
    while (in_left > 0) {
        char out[512];
        char* out_pos = out;
        std::size_t out_left = sizeof out;
        const std::size_t rc = ::iconv(terminal, &in, &in_left, &out_pos, &out_left);
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A byte the terminal's set cannot show at all goes out as it is.
            *out_pos++ = *in++;
            --in_left;
        }
        if (const int error = WriteAll(fd, out, static_cast<std::size_t>(out_pos - out)); error != 0)
            return error;
    }
    return 0;
}

bool terminal_prepared = false;
bool is_terminal[3] = {false, false, false};  // standard input, output, error

}  // namespace

std::string TerminalCharset(std::string_view installed_codeset, std::string_view requested_locale) {
    std::string charset(installed_codeset);
    if (charset.empty()) {
        // Not installed: the name may still say which set it uses, as in
        // "ru_RU.KOI8-R" or "ru_RU.UTF-8@modifier".
        const std::size_t dot = requested_locale.find('.');
        if (dot != std::string_view::npos) {
            const std::string_view rest = requested_locale.substr(dot + 1);
            charset = rest.substr(0, rest.find('@'));
        }
    }
    // A locale that names no character set (unset, C or POSIX) gives plain
    // ASCII, which cannot show the texts at all; nearly every terminal today
    // shows UTF-8, so that is what such a terminal gets.
    if (charset.empty() || charset == "ANSI_X3.4-1968") charset = "UTF-8";
    if (NamesCodePage866(charset)) return {};
    return charset;
}

void PrepareTerminal() {
    if (terminal_prepared) return;
    terminal_prepared = true;
    for (int fd = 0; fd < 3; ++fd) is_terminal[fd] = ::isatty(fd) == 1;
    if (!is_terminal[STDOUT_FILENO] && !is_terminal[STDERR_FILENO]) return;
    const std::string charset = TerminalCharset(InstalledCodeset(), RequestedLocale());
    if (charset.empty()) return;
    // An unknown set leaves kNoConversion: the bytes go out unchanged.
    terminal = ::iconv_open((charset + "//TRANSLIT").c_str(), "CP866");
}

int WriteToDevice(int fd, const char* bytes, std::size_t size) {
    if (terminal != kNoConversion && fd >= 0 && fd < 3 && is_terminal[fd]) return WriteConverted(fd, bytes, size);
    return WriteAll(fd, bytes, size);
}

}  // namespace console::detail
