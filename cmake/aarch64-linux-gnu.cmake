# Cross build for 64-bit Arm Linux with Debian's cross toolchain
# (g++-aarch64-linux-gnu); the binaries run here under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries and headers come from the target's root only; programs (the
# build's own tools) from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# This machine has no binfmt handler for arm64 binaries, so every run of
# one names the emulator: ctest, test discovery and the tests that start
# the programs all take this command. The binaries run on Debian's own arm64
# C and C++ libraries (multiarch, in /lib/aarch64-linux-gnu), found where an
# arm64 machine has them; the cross copies in the root above serve the link
# only, as they lack the C library's iconv modules. Mixing the two (qemu's
# -L with that root) pairs one build's loader with the other's C library,
# and a forked child was seen to hang before its exec.
find_program(AARCH64_EMULATOR qemu-aarch64)
if(NOT AARCH64_EMULATOR)
  message(FATAL_ERROR "qemu-aarch64 not found: the arm64 build runs its tests under it. "
                      "Install Debian's qemu-user (scripts/setup does).")
endif()
if(NOT EXISTS /lib/ld-linux-aarch64.so.1 OR NOT EXISTS /usr/lib/aarch64-linux-gnu/libstdc++.so.6)
  message(FATAL_ERROR "The arm64 run-time libraries are missing: install libc6:arm64 and "
                      "libstdc++6:arm64 (scripts/setup does).")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${AARCH64_EMULATOR})
