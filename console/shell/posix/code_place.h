// How the layer takes a code place on a POSIX system (system.h): the return
// address, an address in the loaded image.
#pragma once

#define CONSOLE_CALLER() (static_cast<const void*>(__builtin_return_address(0)))
