# The one choice of operating system, made from CMAKE_SYSTEM_NAME (a
# toolchain file sets it for a cross build), and what that system can do.
# Everything else follows from these values: the shell's directory
# (console/shell/<CONSOLE_SYSTEM>), the test spawn primitive
# (tests/support/spawn_<CONSOLE_SYSTEM>.cpp), linking, packaging and which
# test groups exist. Nothing else in the build asks which system it is.
#
#   CONSOLE_SYSTEM            posix, windows or wasi
#   CONSOLE_HAS_PROCESSES     programs can be started as processes by the
#                             tests (the program harness and program_tests)
#   CONSOLE_HAS_POSIX_TESTS   rlimits, signals, pseudo-terminals and iconv:
#                             the tests that check what only POSIX hands a
#                             program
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
  set(CONSOLE_HAS_PROCESSES ON)
  set(CONSOLE_HAS_POSIX_TESTS ON)
  set(CONSOLE_HAS_WINDOWS_TESTS OFF)
  set(CONSOLE_BUILT_IN_NAME ON)
  set(CONSOLE_LINK_AS_NEEDED ON)
  set(CONSOLE_PACKAGE deb)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(CONSOLE_SYSTEM windows)
  set(CONSOLE_HAS_PROCESSES ON)
  set(CONSOLE_HAS_POSIX_TESTS OFF)
  set(CONSOLE_HAS_WINDOWS_TESTS ON)
  # GetModuleFileNameW names the file; the shell falls back to "program"
  # in the one case it cannot.
  set(CONSOLE_BUILT_IN_NAME OFF)
  set(CONSOLE_LINK_AS_NEEDED ON)
  set(CONSOLE_PACKAGE zip)
elseif(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  set(CONSOLE_SYSTEM wasi)
  set(CONSOLE_HAS_PROCESSES OFF)
  set(CONSOLE_HAS_POSIX_TESTS OFF)
  set(CONSOLE_HAS_WINDOWS_TESTS OFF)
  # argv[0] is whatever the host passes, possibly nothing.
  set(CONSOLE_BUILT_IN_NAME ON)
  set(CONSOLE_LINK_AS_NEEDED OFF)
  set(CONSOLE_PACKAGE web)
else()
  message(FATAL_ERROR "No console shell for the system '${CMAKE_SYSTEM_NAME}'. "
                      "Known systems: ${CONSOLE_KNOWN_SYSTEMS}. A port adds console/shell/<system>/ "
                      "and its values here.")
endif()
message(STATUS "Console shell: ${CONSOLE_SYSTEM}")
