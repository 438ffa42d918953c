// How the layer takes a code place under WASI (system.h): WebAssembly gives
// a program no code address it can read, so every place is null and every
// report's location 0.
#pragma once

#define CONSOLE_CALLER() (static_cast<const void*>(nullptr))
