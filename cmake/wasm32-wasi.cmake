# Cross build for WebAssembly with the WebAssembly System Interface (WASI
# preview 1), with Debian's clang, lld and the WASI C library (wasi-libc)
# with libc++ built for it. The modules run here under node's WASI
# (scripts/wasi-run), and in a browser on the page under web/.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake itself knows no WASI platform: its few settings are in
# cmake/Platform/WASI.cmake.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# No exceptions on this target (clang links with its wasm-ld, from lld-14).
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
# The stack first in memory, below the data: a stack that overflows goes
# below address 0 and traps instead of writing over the data. Its size is
# wasm-ld's usual 64 KiB, stated so that it stays put: the programs use
# under 3 KiB of it (a failure stop is their deepest path), the layer's
# tests under 14 KiB (the whole GoogleTest run, measured as the lowest
# stack byte written).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--stack-first -Wl,-z,stack-size=65536")

# Libraries come from the target's multiarch directory, /usr/lib/wasm32-wasi.
set(CMAKE_LIBRARY_ARCHITECTURE wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every run of a module (ctest, test discovery) goes through node's WASI.
find_program(WASI_NODE node)
if(NOT WASI_NODE)
  message(FATAL_ERROR "node not found: the WebAssembly build runs its tests under node's WASI. "
                      "Install Debian's nodejs (scripts/setup wasi does).")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wasi-run)
