// The layer's shell: everything that touches a descriptor, a signal or
// process-wide state. Private to the layer and to its tests, fuzzers and
// benchmarks.
//
// Bytes flow one way: Writer -> Device (converted for a terminal, or as they
// are) -> write(2). Errors flow back as return values: a system error number,
// or 0. Nothing here allocates once the start-up is done, so the failure
// stop can run inside a signal handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recode.h"
#include "report.h"

namespace console::shell {

// ---------------------------------------------------------------------------
// Devices (device.cpp).

// How a terminal shows each code page 866 byte: the byte sequence of its
// character in the terminal's set. Built once at start.
struct TerminalTable {
    static constexpr std::size_t kLongest = 8;
    unsigned char length[256];
    char bytes[256][kLongest];
};

// A descriptor, with the table its bytes pass through (null: as they are).
struct Device {
    int fd;
    const TerminalTable* table;
};

// Writes all of `bytes`, retrying interrupted and partial writes and waiting
// (poll) while a non-blocking descriptor is full. Returns 0 or the system's
// error number.
int WriteAll(int fd, const char* bytes, std::size_t size);
// The same through the device's table.
int WriteToDevice(Device device, const char* bytes, std::size_t size);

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

// Fills `table` for showing code page 866 in `charset` through iconv; a
// byte the set cannot show keeps its own byte. Returns false when iconv has
// no such set, or it is not ASCII-compatible, or there is no memory for it.
bool BuildTerminalTable(const char* charset, TerminalTable& table);

// ---------------------------------------------------------------------------
// The pending-output buffer (writer.cpp).

class Writer {
public:
    static constexpr std::size_t kCapacity = 128;

    constexpr explicit Writer(Device device) : device_(device) {}
    void SetDevice(Device device) { device_ = device; }

    // Appends the bytes, writing the buffer out each time it fills. Returns 0
    // or the error number of the first write that failed.
    int Append(std::string_view bytes) {
        if (bytes.size() <= kCapacity - size_) {  // the common case: it fits
            for (const char c : bytes) buffer_[size_++] = c;
            return size_ == kCapacity ? Flush() : 0;
        }
        return AppendSlow(bytes);
    }
    // Writes out what is pending. The bytes are dropped even when the write
    // fails, so they are tried only once. Returns 0 or the error number.
    int Flush();

private:
    int AppendSlow(std::string_view bytes);

    Device device_;
    std::size_t size_ = 0;
    char buffer_[kCapacity] = {};
};

// ---------------------------------------------------------------------------
// The byte reader (reader.cpp).

// Reads a descriptor through a caller's buffer, with the rules for end of
// input: a read that delivers nothing, a broken pipe, or a 0x1A byte (never
// consumed) ends input for good. Any other failed read is kept for
// TakeError and counts as end of input for the operation in hand only. A
// descriptor with no data yet (non-blocking) is waited for.
class Reader {
public:
    static constexpr int kEnd = -1;

    // Where the bytes come from, when not from read(2) on a descriptor: a
    // function that behaves as read(2) does (a count, 0 at the end, or -1
    // with errno set). Tests and fuzzers feed a reader from memory this way.
    // A source that has no data yet (EAGAIN) is asked again at once.
    struct Source {
        long (*read)(void* context, unsigned char* buffer, std::size_t capacity);
        void* context;
    };

    constexpr Reader(int fd, unsigned char* buffer, std::size_t capacity)
        : fd_(fd), source_{nullptr, nullptr}, buffer_(buffer), capacity_(capacity) {}
    constexpr Reader(Source source, unsigned char* buffer, std::size_t capacity)
        : fd_(-1), source_(source), buffer_(buffer), capacity_(capacity) {}

    // Starts an operation: a failure of the previous one no longer counts.
    void BeginOperation() { failed_ = false; }
    // The next byte without consuming it, or kEnd.
    int Peek() {
        if (pos_ < len_ && buffer_[pos_] != 0x1A) return buffer_[pos_];
        return PeekSlow();
    }
    // Consumes the byte that Peek returned. Requires Peek() != kEnd.
    void Consume() { ++pos_; }

    // Consumes up to and including the next LF (so CR LF too), or up to end
    // of input. Memory stays constant however long the line is.
    void SkipLine();
    // Skips blanks, then consumes at most `limit` non-blank bytes into `out`.
    // Returns the word's length; 0 when input ended before any word.
    std::size_t TakeWord(char* out, std::size_t limit);

    bool AtEnd() const { return ended_; }
    // The error number of a failed read since the last call, or 0.
    int TakeError() {
        const int error = error_;
        error_ = 0;
        return error;
    }

private:
    int PeekSlow();

    int fd_;
    Source source_;
    unsigned char* buffer_;
    std::size_t capacity_;
    std::size_t pos_ = 0, len_ = 0;
    bool ended_ = false;   // end of input, for good
    bool failed_ = false;  // a failed read, for the operation in hand
    int error_ = 0;
};

// ---------------------------------------------------------------------------
// The process (process.cpp): standard input and output, the pending error,
// the module name and the failure stop, set up once by Start.

// Ignores SIGPIPE and SIGXFSZ (a write into a closed pipe or past the file
// size limit must fail and be reported, not end the program unseen), learns
// whether standard output is a console and whether output goes to a
// terminal, builds the terminal table, fixes the module name, and arranges
// the final flush. The only place that may allocate (iconv, the locale).
void Start();

Reader& Input();
Writer& Output();
// True when standard output is a character device.
bool OutputIsConsole();

void SetPending(IoError error);
bool HasPending();
IoError TakePending();

// The offset of `address` from the start of the program's loaded image.
std::uint32_t ImageOffset(const void* address);

// Writes out pending output (a failure there replaces the failure in hand),
// writes the report and one more CR LF to standard error, and exits with 1.
// Uses only prepared tables, the static buffers, write(2), poll(2) and
// _exit(2): it runs inside the arithmetic fault handler.
[[noreturn]] void Stop(FailureKind kind, std::string_view message, std::uint32_t location);

// --- The module name.

// The program's file name, converted to code page 866 (what cannot be shown
// there becomes "?"); at most 255 bytes.
using ModuleText = Text<256>;

// The name from what the process knows of itself: the link of
// /proc/self/exe when it was read whole (`exe_link`, empty otherwise; a
// " (deleted)" the kernel added is taken off when `deleted_suffix_added`),
// else the name it was started by, else the built-in name. The directory
// is dropped.
//   ("/usr/bin/ringtest", true, ...) -> "ringtest"
//   ("/tmp/a (deleted)", true, ...)  -> "a"
//   ("", false, "", "primetest")     -> "primetest"
std::string_view ChooseModuleName(std::string_view exe_link, bool deleted_suffix_added,
                                  std::string_view invoked_as, std::string_view built_in);

// `name` from `charset` to code page 866; a character with no code page 866
// form, or bytes that are no character of the set, become "?". ASCII-only
// names pass without iconv.
ModuleText ModuleNameToConsole(std::string_view name, const char* charset);

// ---------------------------------------------------------------------------
// The arithmetic environment (arithmetic_x87.cpp).

// Installs the fault handler, makes sure SIGFPE is not blocked, and puts the
// program's settings in force.
void StartArithmetic();
// Clears any pending fault and puts the program's settings back.
void RestoreArithmetic();

}  // namespace console::shell
