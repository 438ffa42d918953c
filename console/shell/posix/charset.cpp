// Character sets: showing code page 866 on a terminal that uses the
// locale's set, and the program's file name from the locale's set into code
// page 866. UTF-8 goes through the layer's own table; every other set
// through iconv, and this is the only file that uses it.
#include <clocale>
#include <cstdlib>

#include <iconv.h>
#include <langinfo.h>

#include "code_page_866.h"
#include "posix_shell.h"

namespace console::shell::posix {
namespace {

template <std::size_t N>
void Assign(Text<N>& text, std::string_view s) {
    text.size = 0;
    for (const char c : s)
        if (text.size < N - 1) text.bytes[text.size++] = c;
    text.bytes[text.size] = '\0';  // also usable as a C string
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// `charset` as the names of sets are compared: without '-' and '_', in
// capitals. Empty for a name longer than any this file compares with.
//   "ibm-866" -> "IBM866";  "utf_8" -> "UTF8"
Text<16> CharsetKey(std::string_view charset) {
    Text<16> key;
    for (const char c : charset) {
        if (c == '-' || c == '_') continue;
        if (key.size == sizeof key.bytes) return {};
        key.bytes[key.size++] = Upper(c);
    }
    return key;
}

bool NamesCodePage866(std::string_view charset) {
    const Text<16> key = CharsetKey(charset);
    const std::string_view k = key.view();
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

// An iconv descriptor for one conversion, closed when it goes.
class Conversion {
public:
    Conversion(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
    ~Conversion() {
        if (ready()) ::iconv_close(cd_);
    }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    bool ready() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Whether `charset` is a name of UTF-8 ("UTF-8", "utf8", ...).
bool NamesUtf8(std::string_view charset) { return CharsetKey(charset).view() == "UTF8"; }

}  // namespace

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
    // A locale that names no character set (unset, C or POSIX) is plain
    // ASCII, which cannot show the texts at all; nearly every terminal today
    // shows UTF-8, so that is what such a terminal gets. (A set named but
    // unusable, plain ASCII by any name included, becomes UTF-8 where the
    // set is chosen: ChooseTerminalSet.)
    if (charset.size == 0) Assign(charset, "UTF-8");
    if (NamesCodePage866(charset.view())) Assign(charset, "");
    return charset;
}

CharsetName UserCharset() {
    // A name that carries its set ("ru_RU.UTF-8") is taken at its word: the
    // locale is loaded, which takes the heap, only for a name without one.
    const std::string_view requested = RequestedLocale();
    const bool named = requested.find('.') != std::string_view::npos;
    CharsetName charset = TerminalCharset(named ? std::string_view{} : InstalledCodeset().view(), requested);
    if (charset.size == 0) Assign(charset, "CP866");
    return charset;
}

bool BuildTerminalTable(const char* charset, TerminalTable& table) {
    char to[80];
    std::size_t n = 0;
    for (const char* c = charset; *c != '\0' && n < sizeof to - 11; ++c) to[n++] = *c;
    for (const char c : std::string_view("//TRANSLIT")) to[n++] = c;
    to[n] = '\0';
    const Conversion conversion(to, "CP866");
    if (!conversion.ready()) return false;
    const iconv_t cd = conversion.get();
    bool usable = true;
    bool shows_upper_half = false;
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
        } else if (rc == 0 && b >= 0x80) {
            shows_upper_half = true;  // converted exactly, not transliterated
        }
        // The texts mix ASCII with the letters: a set that changes ASCII
        // (UTF-16, say) cannot be fed byte by byte.
        if (b < 0x80 && (table.length[b] != 1 || table.bytes[b][0] != in)) usable = false;
    }
    // A set with nothing of the upper half is plain ASCII, whatever it is
    // called, which is what a locale that says nothing of its terminal
    // names: such a terminal gets UTF-8. A set with some of it (°, the
    // no-break space, Cyrillic letters) is the terminal's real set, and is
    // shown the texts as it can: the letters it lacks in iconv's Latin
    // transliteration ("Vvedite"), which a Latin-only terminal shows
    // readably where UTF-8 would not be.
    return usable && shows_upper_half;
}

CharsetName ChooseTerminalSet(const CharsetName& wanted, TerminalTable& table) {
    CharsetName chosen = wanted;
    if (wanted.view() == "CP866") return chosen;
    if (!NamesUtf8(wanted.view()) && BuildTerminalTable(wanted.bytes, table)) return chosen;
    // UTF-8, the set of nearly every terminal, comes from the layer's own
    // table, which is iconv's byte for byte: no converter to load, no heap,
    // and the same bytes under any memory limit.
    Assign(chosen, "UTF-8");
    FillUtf8Table(table);
    return chosen;
}

ModuleText ModuleNameToConsole(std::string_view name, const char* charset) {
    ModuleText text;
    const std::size_t room = sizeof text.bytes - 1;
    std::size_t ascii = 0;
    while (ascii < name.size() && static_cast<unsigned char>(name[ascii]) < 0x80) ++ascii;
    if (ascii == name.size()) {  // the common case: no conversion, no iconv
        text.Append({name.data(), name.size() < room ? name.size() : room});
        return text;
    }

    const std::string_view set(charset);
    if (set == "CP866") {  // the name's bytes are the report's already
        text.Append({name.data(), name.size() < room ? name.size() : room});
        return text;
    }
    if (NamesUtf8(set)) return Cp866NameOfUtf8(name);
    const Conversion conversion("CP866", charset);
    // Without a converter (no memory for it, or a set iconv does not know)
    // the name is read as UTF-8, the set a terminal then gets too.
    if (!conversion.ready()) return Cp866NameOfUtf8(name);

    const auto* in = reinterpret_cast<const unsigned char*>(name.data());
    std::size_t left = name.size();
    while (left > 0 && text.size < room) {
        if (*in < 0x80) {
            text.Append(static_cast<char>(*in++));
            --left;
            continue;
        }
        // One character at a time, so that one that fails costs one "?".
        char* src = const_cast<char*>(reinterpret_cast<const char*>(in));
        std::size_t src_left = left;
        char* dst = text.bytes + text.size;
        std::size_t dst_left = 1;
        ::iconv(conversion.get(), &src, &src_left, &dst, &dst_left);
        const std::size_t used = left - src_left;
        if (dst_left == 0) {  // one character converted
            ++text.size;
            in += used;
            left -= used;
            continue;
        }
        // A character that cannot be converted: what iconv took of it, or
        // one byte.
        text.Append('?');
        const std::size_t n = used != 0 ? used : 1;
        in += n;
        left -= n;
    }
    return text;
}

}  // namespace console::shell::posix
