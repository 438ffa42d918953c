// The one sink over a system's standard handle: whole writes out of the
// system's partial ones, and the conversion for a console. Each system
// supplies only its single write (RawOutput); nothing here names a system.
#pragma once

#include <cstddef>

#include "io_error.h"

namespace console::shell {

// One write of the system on one handle: writes 1..size of `bytes` and
// returns their count, 0 when it took nothing, -1 with `*error` for a
// failure. An interrupted write, or a handle that is not ready yet, is the
// system's own to retry or wait for. `stalled` is the report's code for a
// write that takes nothing.
struct RawOutput {
    long (*write)(void* handle, const char* bytes, std::size_t size, IoError* error);
    void* handle;
    IoError stalled;
};

// How a console shows each code page 866 byte: the byte sequence of its
// character in the console's set.
struct TerminalTable {
    static constexpr std::size_t kLongest = 8;
    unsigned char length[256];
    char bytes[256][kLongest];
};

// Fills `table` with the UTF-8 form of every code page 866 byte, from the
// layer's own table (code_page_866.h): no converter and no heap needed.
void FillUtf8Table(TerminalTable& table);

// A handle to write to, with the table its bytes pass through (null: as
// they are).
struct Device {
    RawOutput output;
    const TerminalTable* table;
};

// Writes all of `bytes` to `output`: a partial write goes on with the rest,
// and a write that makes no progress is a failure (`stalled`), not a loop.
IoError WriteAll(const RawOutput& output, const char* bytes, std::size_t size);

// Writes all of `bytes` to the device, through its table when it has one.
IoError WriteToDevice(const Device& device, const char* bytes, std::size_t size);

// WriteToDevice as a sink's write, over a Device that `device` points to.
IoError WriteDeviceSink(void* device, const char* bytes, std::size_t size);

}  // namespace console::shell
