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

}  // namespace console::shell
