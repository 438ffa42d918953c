// The layer's process-wide state and its byte reader and writer. Private to
// console/ and to the tests that drive the reader and writer over their own
// file descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"

namespace console::detail {

// Power-of-ten tables: each entry is the extended value nearest to the power.
extern const extended kSmallPowers[32];   // 10^0 .. 10^31
extern const extended kMediumPowers[15];  // 10^32, 10^64, .. 10^480
extern const extended kLargePowers[9];    // 10^512, 10^1024, .. 10^4608

// Reads a file descriptor byte by byte through a buffer, with the rules for
// end of input: a read that delivers nothing, a broken pipe, or a 0x1A byte
// (never consumed) ends input for good. Any other failed read is handed to
// `on_error` and counts as end of input for the operation in hand only.
class Reader {
public:
    static constexpr int kEnd = -1;
    using ErrorSink = void (*)(int system_error);

    Reader(int fd, ErrorSink on_error) : fd_(fd), on_error_(on_error) {}

    // Starts an operation: a failure of the previous one no longer counts.
    void BeginOperation() { failed_ = false; }
    // The next byte without consuming it, or kEnd.
    int Peek() {
        if (pos_ < len_ && buffer_[pos_] != 0x1A) return buffer_[pos_];
        return PeekSlow();
    }
    // Consumes the byte that Peek returned. Requires Peek() != kEnd.
    void Consume() { ++pos_; }

    // Consumes up to and including the next LF or CR LF, or up to end of input.
    void SkipLine();
    // Skips blanks, then consumes at most `limit` non-blank bytes into `out`.
    // Returns the word's length; 0 when input ended before any word.
    std::size_t TakeWord(char* out, std::size_t limit);

    bool AtEnd() const { return ended_; }

private:
    int PeekSlow();

    int fd_;
    ErrorSink on_error_;
    bool ended_ = false;   // end of input, for good
    bool failed_ = false;  // a failed read, for the operation in hand
    std::size_t pos_ = 0, len_ = 0;
    unsigned char buffer_[65536] = {};
};

// Collects output in a 128-byte buffer and writes it to a file descriptor
// when the buffer fills or on request. A failed write is handed to
// `on_error`; the bytes it held are dropped so that they are tried only once.
class Writer {
public:
    static constexpr std::size_t kCapacity = 128;
    using ErrorSink = void (*)(int system_error);

    Writer(int fd, ErrorSink on_error) : fd_(fd), on_error_(on_error) {}

    void Append(std::string_view bytes);
    // Writes out what is pending; returns 0 or the system's error number.
    int Flush();

private:
    int fd_;
    ErrorSink on_error_;
    std::size_t len_ = 0;
    char buffer_[kCapacity];
};

// Writes all of `bytes` to `fd`, retrying interrupted and partial writes.
// Returns 0 or the system's error number.
int WriteAll(int fd, const char* bytes, std::size_t size);

// The character set in which a terminal shows code page 866 text, from the
// codeset of the user's installed locale (empty when it is not installed or
// is the C locale) and the locale's name; empty when the bytes go out as
// they are. A locale that names no set gets "UTF-8".
std::string TerminalCharset(std::string_view installed_codeset, std::string_view requested_locale);
// Opens the conversion for terminals once; call it outside signal handlers.
void PrepareTerminal();
// Writes like WriteAll, converted for the terminal when `fd` is one.
int WriteToDevice(int fd, const char* bytes, std::size_t size);

// The process-wide standard input and output, opened at first use.
Reader& StandardInput();
Writer& StandardOutput();
// Standard output when it has been opened, else null; opens nothing.
Writer* StandardOutputIfOpen();
// True when standard output is a character device (a console).
bool OutputIsConsole();

// The pending error code: 0 when none. A table code, or a system error
// number that the table has no code for (then reported as "I/O error N").
struct PendingError {
    int code = 0;
    bool system = false;  // `code` is an unmapped system error number
};
void SetPendingCode(int code);
void SetPendingSystemError(int system_error);
PendingError TakePendingError();

// The offset of `address` from the start of the program's loaded image.
std::uint32_t ImageOffset(const void* address);

// Clears any pending x87 fault and puts the program's control word back.
void RestoreArithmetic();

// Ends the program through FailStop when the flush at the normal end fails.
void FlushAtExit();

}  // namespace console::detail
