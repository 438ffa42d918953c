# Cross build for 64-bit Windows with Debian's MinGW-w64 toolchain
# (g++-mingw-w64-x86-64-posix); the programs and tests run here under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix thread variant: its C++ library has std::mutex and std::thread,
# which GoogleTest needs; the -win32 variant has neither.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers come from the target's root only; programs (the
# build's own tools) from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every executable is linked statically: the C++ run-time, libgcc and the
# winpthreads library go inside it, so that it imports only DLLs that every
# Windows has (KERNEL32 and the system's C library msvcrt) and runs from
# wherever it is unpacked.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Every run of a Windows program here names the launcher: ctest, test
# discovery and the scripts. It runs the program under wine in this build
# tree's own prefix, made on first use; cmake/WinePrefix.cmake makes it
# before the tests and stops its server after them.
if(NOT EXISTS /usr/lib/wine/wine64)
  message(FATAL_ERROR "wine's 64-bit loader /usr/lib/wine/wine64 not found: the Windows build runs "
                      "its tests under it. Install Debian's wine64 (scripts/setup does).")
endif()
get_filename_component(WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_RUN} --prefix ${CMAKE_BINARY_DIR}/wine)
# The test programs start through it with --harness: a test program that
# wine failed to start is started again (tests/CMakeLists.txt).
set(CONSOLE_HARNESS_EMULATOR ${WINE_RUN} --prefix ${CMAKE_BINARY_DIR}/wine --harness)
