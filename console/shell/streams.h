// A stream is a pair of hooks, a source to read and a sink to write, so the
// reader and the writer run the same on a system's handle as on a buffer in
// memory. Errors cross them as the report's own codes (IoError).
#pragma once

#include <cstddef>

#include "io_error.h"

namespace console::shell {

// Where a reader's bytes come from: `read` fills `buffer` with 1..capacity
// bytes and returns their count; it returns 0 at end of input and -1 for a
// failed read, with `*error` set. A source with no data yet waits for it.
//
// A source that can take bytes back (a file, not a pipe or a terminal) may
// say so, and a reader then reads a long run far ahead, in pieces larger
// than its own buffer, and gives back what follows the run beyond what its
// buffer keeps. Both hooks are null where a source never can.
struct Source {
    long (*read)(void* context, unsigned char* buffer, std::size_t capacity, IoError* error);
    void* context;
    // Whether reads may go kReadAhead bytes ahead: the source can take
    // bytes back, and the process has room for such a read on its stack.
    bool (*can_read_ahead)(void* context) = nullptr;
    // Takes back the last `count` bytes that `read` delivered: the next read
    // delivers them again. Returns no error ({}), or the error that stopped
    // it. Only after can_read_ahead answered true.
    IoError (*give_back)(void* context, std::size_t count) = nullptr;
};

// The size of a read far ahead: a piece on the stack, only while a long run
// is read through.
inline constexpr std::size_t kReadAhead = 65536;

// Where a writer's bytes go: `write` writes all of them and returns no error
// ({}), or the error that stopped it.
struct Sink {
    IoError (*write)(void* context, const char* bytes, std::size_t size);
    void* context;
};

}  // namespace console::shell
