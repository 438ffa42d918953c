// Writing to a descriptor, and showing code page 866 on a terminal that
// uses another character set.
//
// Files and pipes receive the programs' code page 866 bytes exactly. A
// terminal shows the character set of the user's locale, nearly always
// UTF-8 today; its bytes pass through a per-byte table built once at start
// (code page 866 is a single-byte set, so each byte has one fixed sequence).
#include <cerrno>
#include <clocale>
#include <cstdlib>

#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include "shell.h"

namespace console::shell {
namespace {

// Waits until `fd` is ready for `events`; a descriptor that someone made
// non-blocking reports EAGAIN instead of waiting itself.
void WaitReady(int fd, short events) {
    pollfd p{fd, events, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

template <std::size_t N>
void Assign(Text<N>& text, std::string_view s) {
    text.size = 0;
    for (const char c : s)
        if (text.size < N - 1) text.bytes[text.size++] = c;
    text.bytes[text.size] = '\0';  // also usable as a C string
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool NamesCodePage866(std::string_view charset) {
    char key[16];
    std::size_t size = 0;
    for (const char c : charset) {
        if (c == '-' || c == '_') continue;
        if (size == sizeof key) return false;
        key[size++] = Upper(c);
    }
    const std::string_view k(key, size);
    return k == "CP866" || k == "IBM866" || k == "866" || k == "CSIBM866";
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
// not the plain C locale; empty otherwise (also when there is no memory to
// load it).
CharsetName InstalledCodeset() {
    CharsetName codeset;
    const std::string_view name = RequestedLocale();
    if (name.empty() || name == "C" || name == "POSIX") return codeset;
    locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return codeset;
    Assign(codeset, ::nl_langinfo_l(CODESET, locale));
    ::freelocale(locale);
    return codeset;
}

}  // namespace

int WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                WaitReady(fd, POLLOUT);
                continue;
            }
            return errno;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int WriteToDevice(Device device, const char* bytes, std::size_t size) {
    if (device.table == nullptr) return WriteAll(device.fd, bytes, size);
    const TerminalTable& table = *device.table;
    char out[1024];
    std::size_t used = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (used + TerminalTable::kLongest > sizeof out) {
            if (const int error = WriteAll(device.fd, out, used); error != 0) return error;
            used = 0;
        }
        for (unsigned j = 0; j < table.length[b]; ++j) out[used++] = table.bytes[b][j];
    }
    return WriteAll(device.fd, out, used);
}

CharsetName TerminalCharset(std::string_view installed_codeset, std::string_view requested_locale) {
    CharsetName charset;
    Assign(charset, installed_codeset);
    if (charset.size == 0) {
        // Not installed: the name may still say which set it uses, as in
        // "ru_RU.KOI8-R" or "ru_RU.UTF-8@modifier".
        const std::size_t dot = requested_locale.find('.');
        if (dot != std::string_view::npos) {
            std::string_view rest = requested_locale;
            rest.remove_prefix(dot + 1);
            if (const std::size_t at = rest.find('@'); at != std::string_view::npos) rest.remove_suffix(rest.size() - at);
            Assign(charset, rest);
        }
    }
    // A locale that names no character set (unset, C or POSIX) gives plain
    // ASCII, which cannot show the texts at all; nearly every terminal today
    // shows UTF-8, so that is what such a terminal gets.
    if (charset.size == 0 || charset.view() == "ANSI_X3.4-1968") Assign(charset, "UTF-8");
    if (NamesCodePage866(charset.view())) Assign(charset, "");
    return charset;
}

CharsetName UserCharset() {
    CharsetName charset = TerminalCharset(InstalledCodeset().view(), RequestedLocale());
    if (charset.size == 0) Assign(charset, "CP866");
    return charset;
}

bool BuildTerminalTable(const char* charset, TerminalTable& table) {
    char to[80];
    std::size_t n = 0;
    for (const char* c = charset; *c != '\0' && n < sizeof to - 11; ++c) to[n++] = *c;
    for (const char c : std::string_view("//TRANSLIT")) to[n++] = c;
    to[n] = '\0';
    const iconv_t cd = ::iconv_open(to, "CP866");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    bool usable = true;
    for (unsigned b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char* in_pos = &in;
        std::size_t in_left = 1;
        char* out_pos = table.bytes[b];
        std::size_t out_left = TerminalTable::kLongest;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state for each byte
        const std::size_t rc = ::iconv(cd, &in_pos, &in_left, &out_pos, &out_left);
        ::iconv(cd, nullptr, nullptr, &out_pos, &out_left);  // and back to the initial state
        table.length[b] = static_cast<unsigned char>(TerminalTable::kLongest - out_left);
        if (rc == static_cast<std::size_t>(-1) || in_left != 0 || table.length[b] == 0) {
            // A byte the set cannot show at all goes out as it is.
            table.bytes[b][0] = in;
            table.length[b] = 1;
        }
        // The texts mix ASCII with the letters: a set that changes ASCII
        // (UTF-16, say) cannot be fed byte by byte.
        if (b < 0x80 && (table.length[b] != 1 || table.bytes[b][0] != in)) usable = false;
    }
    ::iconv_close(cd);
    return usable;
}

}  // namespace console::shell
