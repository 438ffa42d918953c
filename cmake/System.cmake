# The one choice of operating system, made from CMAKE_SYSTEM_NAME (a
# toolchain file sets it for a cross build), and what that system can do.
# Everything else follows from these values: the shell's directory
# (console/shell/<CONSOLE_SYSTEM>) and its flavour's subfolder, the test
# spawn primitive (tests/support/spawn_<CONSOLE_SPAWN>.cpp) and the system's
# own unit tests (tests/<CONSOLE_SYSTEM>_streams_test.cpp, where there is
# one), linking, packaging and which test groups exist. This file is the
# only one in the build that asks which system it is; the others read
# these values.
#
#   CONSOLE_SYSTEM            posix, windows or wasi
#   CONSOLE_SHELL_VARIANT     the subfolder of the shell's directory with
#                             what only this flavour of the system has, built
#                             beside it; empty for none. posix: linux (the
#                             kernel's link to the running file, the C
#                             library's invocation name, the linker's image
#                             start) or portable (plain POSIX: the built-in
#                             name, dladdr)
#   CONSOLE_SYSTEM_LIBRARIES  what the shell's sources link besides the C and
#                             C++ libraries
#   CONSOLE_HAS_PROCESSES     programs can be started as processes by the
#                             tests (the program harness and program_tests)
#   CONSOLE_SPAWN             the harness's spawn primitive
#                             (tests/support/spawn_<value>.cpp); empty when
#                             there are no processes
#   CONSOLE_SPAWN_VARIANT     the subfolder of tests/support/<CONSOLE_SPAWN>/
#                             with what only this flavour of the system
#                             gives the primitive, as the shell's variant;
#                             empty for none. posix: linux (memory files,
#                             pipe2, openpty, /proc's process states) or
#                             portable (plain POSIX)
#   CONSOLE_SPAWN_LIBRARIES   what that primitive links
#   CONSOLE_SPAWN_LAUNCHER    the primitive starts each program through the
#                             cross build's emulator (a harness that runs
#                             under the emulator itself starts them directly)
#   CONSOLE_HAS_POSIX_TESTS   rlimits, signals, pseudo-terminals and iconv:
#                             the tests that check what only POSIX hands a
#                             program
#   CONSOLE_HAS_DEV_FULL      /dev/full, the device whose every write fails
#                             as a full disk: the tests of that report
#   CONSOLE_HAS_WINDOWS_TESTS standard handles: the tests of what only
#                             Windows hands a program
#   CONSOLE_BUILT_IN_NAME     the system may not tell a program its file's
#                             name, so each program carries its own
#   CONSOLE_LINK_AS_NEEDED    the linker takes --as-needed and --gc-sections
#   CONSOLE_PACKAGE           deb, zip or web: what cpack makes
#
# Whether GoogleTest can run death tests is GoogleTest's own answer
# (GTEST_HAS_DEATH_TEST), read in the tests themselves.

set(CONSOLE_KNOWN_SYSTEMS "Linux, Windows, WASI")

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CONSOLE_SYSTEM posix)
  # "portable" builds the plain POSIX path on Linux too, to try it.
  set(CONSOLE_SHELL_VARIANT linux CACHE STRING "The POSIX shell's flavour: linux or portable")
  if(CONSOLE_SHELL_VARIANT STREQUAL "portable")
    set(CONSOLE_SYSTEM_LIBRARIES ${CMAKE_DL_LIBS})  # dladdr
  else()
    set(CONSOLE_SYSTEM_LIBRARIES)
  endif()
  set(CONSOLE_HAS_PROCESSES ON)
  set(CONSOLE_SPAWN posix)
  set(CONSOLE_SPAWN_VARIANT ${CONSOLE_SHELL_VARIANT})
  if(CONSOLE_SPAWN_VARIANT STREQUAL "linux")
    set(CONSOLE_SPAWN_LIBRARIES util)  # openpty
  else()
    set(CONSOLE_SPAWN_LIBRARIES)
  endif()
  set(CONSOLE_SPAWN_LAUNCHER ON)
  set(CONSOLE_HAS_POSIX_TESTS ON)
  set(CONSOLE_HAS_DEV_FULL ON)
  set(CONSOLE_HAS_WINDOWS_TESTS OFF)
  set(CONSOLE_BUILT_IN_NAME ON)
  set(CONSOLE_LINK_AS_NEEDED ON)
  set(CONSOLE_PACKAGE deb)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(CONSOLE_SYSTEM windows)
  set(CONSOLE_SHELL_VARIANT)
  set(CONSOLE_SYSTEM_LIBRARIES)
  set(CONSOLE_HAS_PROCESSES ON)
  set(CONSOLE_SPAWN windows)
  set(CONSOLE_SPAWN_VARIANT)
  set(CONSOLE_SPAWN_LIBRARIES psapi)  # GetProcessMemoryInfo
  # The harness runs under wine itself and starts the programs as Windows
  # processes of its own.
  set(CONSOLE_SPAWN_LAUNCHER OFF)
  set(CONSOLE_HAS_POSIX_TESTS OFF)
  set(CONSOLE_HAS_DEV_FULL OFF)
  set(CONSOLE_HAS_WINDOWS_TESTS ON)
  # GetModuleFileNameW names the file; the shell falls back to "program"
  # in the one case it cannot.
  set(CONSOLE_BUILT_IN_NAME OFF)
  set(CONSOLE_LINK_AS_NEEDED ON)
  set(CONSOLE_PACKAGE zip)
elseif(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  set(CONSOLE_SYSTEM wasi)
  set(CONSOLE_SHELL_VARIANT)
  set(CONSOLE_SYSTEM_LIBRARIES)
  set(CONSOLE_HAS_PROCESSES OFF)
  set(CONSOLE_SPAWN)
  set(CONSOLE_SPAWN_VARIANT)
  set(CONSOLE_SPAWN_LIBRARIES)
  set(CONSOLE_SPAWN_LAUNCHER OFF)
  set(CONSOLE_HAS_POSIX_TESTS OFF)
  set(CONSOLE_HAS_DEV_FULL OFF)
  set(CONSOLE_HAS_WINDOWS_TESTS OFF)
  # argv[0] is whatever the host passes, possibly nothing.
  set(CONSOLE_BUILT_IN_NAME ON)
  set(CONSOLE_LINK_AS_NEEDED OFF)
  set(CONSOLE_PACKAGE web)
else()
  message(FATAL_ERROR "No console shell for the system '${CMAKE_SYSTEM_NAME}'. "
                      "Known systems: ${CONSOLE_KNOWN_SYSTEMS}. A port adds its values here, and "
                      "console/shell/<system>/ unless an existing shell (posix, with its portable "
                      "flavour) serves it.")
endif()
message(STATUS "Console shell: ${CONSOLE_SYSTEM} ${CONSOLE_SHELL_VARIANT}")
