// The POSIX side of the shell's seam, private to it and to its tests: the
// pieces of the standard streams, the character set of a terminal and the
// module name that are worth calling on their own.
#pragma once

#include <cstddef>
#include <string_view>

#include "device.h"
#include "io_error.h"
#include "text.h"

namespace console::shell::posix {

// --- Descriptors (streams.cpp).

// The report's code for an errno value that means the same thing (no such
// file, a name too long, too many open files, no access, no space left);
// any other keeps its own number.
//   ENOSPC -> {101, false} ("Disk full");  EPIPE -> {32, true} ("I/O error 32")
IoError IoErrorForErrno(int error);

// The system's write on the descriptor that `fd` points to (an int), as a
// RawOutput's write: interrupted writes are retried, and a descriptor that
// someone made non-blocking is waited for.
long WriteDescriptor(void* fd, const char* bytes, std::size_t size, IoError* error);

// The descriptor that `fd` points to as a device's output; a write that
// takes nothing is EIO.
RawOutput DescriptorOutput(const int* fd);

// A source's read over the descriptor that `fd` points to (an int): reads
// what is there, 1..capacity bytes; 0 at end of input (nothing more, or a
// broken pipe), -1 with `*error` for a failed read. Interrupted reads are
// retried; a non-blocking descriptor with no data yet is waited for.
long ReadDescriptor(void* fd, unsigned char* buffer, std::size_t capacity, IoError* error);

// A source's can_read_ahead over the descriptor that `fd` points to: true
// for a regular file, which can take bytes back, when the stack limit
// leaves room for a piece of kReadAhead bytes.
bool CanReadAhead(void* fd);
// A source's give_back over that descriptor: steps its offset back.
IoError GiveBack(void* fd, std::size_t count);

// --- Character sets (charset.cpp): the one place that converts between
// the locale's character set and code page 866: UTF-8 through the layer's
// own table, every other set through iconv.

// The character set to show code page 866 text in, from the codeset of the
// user's installed locale (empty when not installed or the C locale) and
// the locale's name; empty when the bytes need no conversion. A locale that
// names no set gets "UTF-8".
//   ("", "ru_RU.KOI8-R") -> "KOI8-R";  ("", "C") -> "UTF-8";  ("IBM866", "x") -> ""
using CharsetName = Text<64>;
CharsetName TerminalCharset(std::string_view installed_codeset, std::string_view requested_locale);

// The character set of the user's locale (LC_ALL, else LC_CTYPE, else LANG),
// as TerminalCharset gives it but with code page 866 named "CP866". The
// installed locale is asked only when the name carries no set.
CharsetName UserCharset();

// Fills `table` for showing code page 866 in `charset` (a C string); a byte
// the set cannot show keeps its own byte. Returns false when the set cannot
// carry the programs' texts: iconv has no such set, or no memory for it; the
// set changes ASCII (UTF-16, say); or it shows no character of code page
// 866's upper half exactly (plain ASCII, under any of its names).
bool BuildTerminalTable(const char* charset, TerminalTable& table);

// The set that a terminal is shown and the program's file name is read in,
// decided once from the user's set (`wanted`, as UserCharset gives it):
// "CP866" when that is the user's set (no table: the bytes go out as they
// are); else the user's set when BuildTerminalTable can use it; else UTF-8.
// Fills `table` for the set chosen; UTF-8's is the layer's own table
// (FillUtf8Table), which needs neither iconv nor the heap.
//   "KOI8-R" -> "KOI8-R";  "UTF-16", "ASCII", "ANSI_X3.4-1968", "NO-SUCH-SET" -> "UTF-8"
CharsetName ChooseTerminalSet(const CharsetName& wanted, TerminalTable& table);

// `name` from `charset` (a C string, as ChooseTerminalSet gives it) to code
// page 866, at most 255 bytes. A character with no code page 866 form, or
// bytes that are no character of the set, become "?". ASCII passes as it
// is, and "CP866" unchanged, without iconv. UTF-8 is read through the
// layer's own table, and so is a set iconv cannot open (no memory, or
// unknown).
using ModuleText = Text<256>;
ModuleText ModuleNameToConsole(std::string_view name, const char* charset);

// --- The module name (module_name.cpp; ProgramFileName in linux/ or
// portable/, as cmake/System.cmake chooses).

// What Linux adds to the link of a running file that is gone or replaced.
inline constexpr std::string_view kDeletedSuffix = " (deleted)";

// The name from what the process knows of itself: the link of the running
// file (Linux's /proc/self/exe) when it was read whole (`exe_link`, empty otherwise; a
// " (deleted)" the kernel added is taken off when `deleted_suffix_added`),
// else the name it was started by, else the built-in name. The directory
// is dropped.
//   ("/usr/bin/ringtest", false, ...) -> "ringtest"
//   ("/tmp/a (deleted)", true, ...)   -> "a"
//   ("", false, "", "primetest")      -> "primetest"
std::string_view ChooseModuleName(std::string_view exe_link, bool deleted_suffix_added,
                                  std::string_view invoked_as, std::string_view built_in);

// The running program's file name, as ChooseModuleName picks it from what
// the system tells (a plain POSIX system tells nothing: the built-in name).
// Its bytes stay valid for the run.
std::string_view ProgramFileName();

}  // namespace console::shell::posix
