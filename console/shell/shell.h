// The layer's shell: the process-wide reader, writer and pending error over
// the system's standard streams, the module name, and the end of the
// process. Private to the layer and to its tests, fuzzers and benchmarks.
//
// This contract names no operating system. A stream is a pair of hooks
// (a source to read, a sink to write), so the reader and the writer run the
// same on a system's handle as on a buffer in memory. Errors cross it as the
// report's own codes (IoError); each system's directory (posix/, windows/)
// maps its error numbers to them. Bytes flow one way: writer -> sink (which
// converts for a console, or not) -> the system's write. Nothing here
// allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "failure.h"

namespace console::shell {

// Bytes 0x00..0x20 separate words. (0x1A, among them, never reaches this
// test: the reader ends input there.)
constexpr bool IsBlank(unsigned char b) { return b <= 0x20; }

// The count of blanks at the start of `bytes`, 0x1A not counted: the reader
// skips blanks with it over its whole buffer at once.
std::size_t BlankRun(const unsigned char* bytes, std::size_t size);

// Where a reader's bytes come from: `read` fills `buffer` with 1..capacity
// bytes and returns their count; it returns 0 at end of input and -1 for a
// failed read, with `*error` set. A source with no data yet waits for it.
struct Source {
    long (*read)(void* context, unsigned char* buffer, std::size_t capacity, IoError* error);
    void* context;
};

// Where a writer's bytes go: `write` writes all of them and returns no error
// ({}), or the error that stopped it.
struct Sink {
    IoError (*write)(void* context, const char* bytes, std::size_t size);
    void* context;
};

// ---------------------------------------------------------------------------
// The pending-output buffer (writer.cpp).

class Writer {
public:
    static constexpr std::size_t kCapacity = 128;

    constexpr explicit Writer(Sink sink) : sink_(sink) {}

    // Appends the bytes, writing the buffer out each time it fills. Returns
    // the error of the first write that failed, or no error.
    IoError Append(std::string_view bytes) {
        if (bytes.size() <= kCapacity - size_) {  // the common case: it fits
            for (const char c : bytes) buffer_[size_++] = c;
            return size_ == kCapacity ? Flush() : IoError{};
        }
        return AppendSlow(bytes);
    }
    // Writes out what is pending. The bytes are dropped even when the write
    // fails, so they are tried only once.
    IoError Flush();

private:
    IoError AppendSlow(std::string_view bytes);

    Sink sink_;
    std::size_t size_ = 0;
    char buffer_[kCapacity] = {};
};

// ---------------------------------------------------------------------------
// The byte reader (reader.cpp).

// Reads a source through a caller's buffer, with the rules for end of
// input: a read that delivers nothing, or a 0x1A byte (never consumed), ends
// input for good. A failed read is kept for TakeError and counts as end of
// input for the operation in hand only.
class Reader {
public:
    static constexpr int kEnd = -1;

    constexpr Reader(Source source, unsigned char* buffer, std::size_t capacity)
        : source_(source), buffer_(buffer), capacity_(capacity) {}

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
    // The error of a failed read since the last call, or no error.
    IoError TakeError() {
        const IoError error = error_;
        error_ = {};
        return error;
    }

private:
    int PeekSlow();
    void SkipBlanks();

    Source source_;
    unsigned char* buffer_;
    std::size_t capacity_;
    std::size_t pos_ = 0, len_ = 0;
    bool ended_ = false;   // end of input, for good
    bool failed_ = false;  // a failed read, for the operation in hand
    IoError error_;
};

// ---------------------------------------------------------------------------
// The process (process.cpp): standard input and output and the pending
// error, in static storage.

// Opens the system's standard streams. Called once, by the layer's start.
void Start();

Reader& Input();
Writer& Output();
// True when standard output is a console: output is then pushed out after
// every line and prompt.
bool OutputIsConsole();

void SetPending(IoError error);
bool HasPending();
IoError TakePending();

// ---------------------------------------------------------------------------
// What each system provides (one directory per system).

// The system's standard streams, prepared once by Start: standard input and
// output as a source and a sink. A sink to a console converts code page 866
// for it; to a file or a pipe it writes the bytes as they are.
struct StandardStreams {
    Source input;
    Sink output;
    bool output_is_console;
};
StandardStreams OpenStandardStreams();

// The program's file name as code page 866 bytes (what cannot be shown
// there is "?"), for the report. Fixed by OpenStandardStreams.
std::string_view ModuleName();

// The offset of `address` from the start of the program's loaded image.
std::uint32_t ImageOffset(const void* address);

// Writes `report` to standard error (converted for a console like standard
// output) and ends the process with exit status 1. The only place the layer
// ends a process. Uses no heap and none of the layer's buffers.
[[noreturn]] void End(std::string_view report);

}  // namespace console::shell
