# GoogleTest for a cross build. Debian's libgtest-dev holds the libraries
# for this machine only, and its sources in /usr/src/googletest: build
# gtest and gtest_main from them with the target's compiler.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH "GoogleTest's sources (Debian's libgtest-dev)")
if(NOT EXISTS ${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources not found in ${GOOGLETEST_SOURCE_DIR}: install libgtest-dev.")
endif()

set(INSTALL_GTEST OFF)  # nothing of it is installed with the programs
# A target without threads (WebAssembly's) gets GoogleTest without them.
find_package(Threads QUIET)
if(NOT Threads_FOUND)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
endif()
# Nor can it redirect its standard streams (no dup), which GoogleTest's
# output capture needs; the tests use none.
include(CheckSymbolExists)
check_symbol_exists(dup2 "unistd.h" CONSOLE_TARGET_HAS_DUP2)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its sources are not held to this project's warnings.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
# A target built without exceptions (WebAssembly's) builds GoogleTest
# without them too, although its own build asks for them.
if(CMAKE_CXX_FLAGS MATCHES "-fno-exceptions")
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS -fno-exceptions)
endif()
if(NOT CONSOLE_TARGET_HAS_DUP2)
  target_compile_definitions(gtest PUBLIC GTEST_HAS_STREAM_REDIRECTION=0)
endif()

# GoogleTest's build names its libraries GTest::gtest and GTest::gtest_main
# already; an empty package file where find_package looks first makes
# find_package(GTest) take those targets instead of this machine's libraries.
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake
     "# GTest::gtest and GTest::gtest_main are built from source in this tree.\n")
