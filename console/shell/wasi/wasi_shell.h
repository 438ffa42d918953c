// The WebAssembly (WASI preview 1) side of the shell's seam, private to it
// and to its tests.
#pragma once

#include <cstdint>
#include <string_view>

#include "io_error.h"

namespace console::shell::wasi {

// The report's code for a WASI error number, shown as a Linux program shows
// the same condition: the report's codes for no such file, a name too long,
// too many open files, no access and no space; any other as "I/O error" with
// Linux's number for it (WASI numbers its errors its own way: a broken pipe
// is 64 there and 32 on Linux). A number Linux lacks keeps WASI's own.
//   64 (PIPE) -> {32, true} ("I/O error 32");  51 (NOSPC) -> {101, false}
IoError IoErrorForWasiError(std::uint16_t error);

}  // namespace console::shell::wasi
