// How a place in the code is taken, below every part of the layer: the
// arithmetic, the statements and the shell take it the same way, and none
// of them asks another for it.
//
//   CONSOLE_CALLER()  the place in the program's code that called the
//                     function in hand (its return address), or null on a
//                     machine that gives a program no code address it can
//                     read (WebAssembly keeps its code outside the memory a
//                     program sees). Requires a function that is not
//                     inlined. The shell turns a place into a report's
//                     location (ImageOffset in shell/system.h).
#pragma once

#if defined(__wasm__)
#define CONSOLE_CALLER() (static_cast<const void*>(nullptr))
#else
#define CONSOLE_CALLER() (static_cast<const void*>(__builtin_return_address(0)))
#endif
