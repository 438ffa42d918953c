// The layer's shell: the process-wide reader and writer over the system's
// standard streams. Private to the layer and to its tests, fuzzers and
// benchmarks.
//
// Nothing here names an operating system: the streams are hooks
// (streams.h), and what each system provides is system.h. Bytes flow one
// way: writer -> sink (which converts for a console, or not) -> the system's
// write. Nothing here allocates.
#pragma once

#include "reader.h"
#include "system.h"
#include "writer.h"

namespace console::shell {

// Sets the process up and opens the system's standard streams. Called once,
// by the layer's start.
void Start();

Reader& Input();
Writer& Output();
// True when standard output is a console: output is then pushed out after
// every line and prompt.
bool OutputIsConsole();

}  // namespace console::shell
