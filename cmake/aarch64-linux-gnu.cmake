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
# the programs all take this command. -L points the emulated dynamic loader
# at the target's libraries.
find_program(AARCH64_EMULATOR qemu-aarch64)
if(NOT AARCH64_EMULATOR)
  message(FATAL_ERROR "qemu-aarch64 not found: the arm64 build runs its tests under it. "
                      "Install Debian's qemu-user (scripts/setup does).")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${AARCH64_EMULATOR} -L /usr/aarch64-linux-gnu)
