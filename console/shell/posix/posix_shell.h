// The POSIX side of the shell's seam, private to it and to its tests: the
// pieces of the standard streams, the character set of a terminal and the
// module name that are worth calling on their own.
#pragma once

#include <cstddef>
#include <string_view>

#include "io_error.h"
#include "text.h"

namespace console::shell::posix {

// --- Descriptors (streams.cpp).

// The report's code for an errno value that means the same thing (no such
// file, a name too long, too many open files, no access, no space left);
// any other keeps its own number.
//   ENOSPC -> {101, false} ("Disk full");  EPIPE -> {32, true} ("I/O error 32")
IoError IoErrorForErrno(int error);

// How a terminal shows each code page 866 byte: the byte sequence of its
// character in the terminal's set.
struct TerminalTable {
    static constexpr std::size_t kLongest = 8;
    unsigned char length[256];
    char bytes[256][kLongest];
};

// A descriptor to write to, with the table its bytes pass through (null: as
// they are).
struct Device {
    int fd;
    const TerminalTable* table;
};

// Writes all of `bytes` to the device: interrupted and partial writes are
// retried, a descriptor that someone made non-blocking is waited for, and a
// write that makes no progress is a failure, not a loop.
IoError WriteToDevice(const Device& device, const char* bytes, std::size_t size);

// A source's read over the descriptor that `fd` points to (an int): reads
// what is there, 1..capacity bytes; 0 at end of input (nothing more, or a
// broken pipe), -1 with `*error` for a failed read. Interrupted reads are
// retried; a non-blocking descriptor with no data yet is waited for.
long ReadDescriptor(void* fd, unsigned char* buffer, std::size_t capacity, IoError* error);

// --- Character sets (charset.cpp): the one place that converts between
// the locale's character set and code page 866, through iconv.

// The character set to show code page 866 text in, from the codeset of the
// user's installed locale (empty when not installed or the C locale) and
// the locale's name; empty when the bytes need no conversion. A locale that
// names no set gets "UTF-8".
//   ("", "ru_RU.KOI8-R") -> "KOI8-R";  ("", "C") -> "UTF-8";  ("IBM866", "x") -> ""
using CharsetName = Text<64>;
CharsetName TerminalCharset(std::string_view installed_codeset, std::string_view requested_locale);

// The character set of the user's locale (LC_ALL, else LC_CTYPE, else LANG),
// as TerminalCharset gives it but with code page 866 named "CP866".
CharsetName UserCharset();

// Fills `table` for showing code page 866 in `charset` (a C string); a byte
// the set cannot show keeps its own byte. Returns false when iconv has no
// such set, or it is not ASCII-compatible, or there is no memory for it.
bool BuildTerminalTable(const char* charset, TerminalTable& table);

// `name` from `charset` (a C string; null: the user's, looked up only when
// the name is not all ASCII) to code page 866, at most 255 bytes. A
// character with no code page 866 form, or bytes that are no character of
// the set, become "?". ASCII passes as it is, without iconv; a set iconv
// does not know is taken as UTF-8.
using ModuleText = Text<256>;
ModuleText ModuleNameToConsole(std::string_view name, const char* charset);

// --- The module name (module_name.cpp).

// The name from what the process knows of itself: the link of
// /proc/self/exe when it was read whole (`exe_link`, empty otherwise; a
// " (deleted)" the kernel added is taken off when `deleted_suffix_added`),
// else the name it was started by, else the built-in name. The directory
// is dropped.
//   ("/usr/bin/ringtest", false, ...) -> "ringtest"
//   ("/tmp/a (deleted)", true, ...)   -> "a"
//   ("", false, "", "primetest")      -> "primetest"
std::string_view ChooseModuleName(std::string_view exe_link, bool deleted_suffix_added,
                                  std::string_view invoked_as, std::string_view built_in);

// The running program's file name, as ChooseModuleName picks it from what
// the system tells. Its bytes stay valid for the run.
std::string_view ProgramFileName();

}  // namespace console::shell::posix
