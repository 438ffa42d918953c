# The wine prefix of a build whose programs run under wine, as the test
# fixture `wine_prefix`. A test that runs a Windows program requires it:
#
#   gtest_discover_tests(target PROPERTIES FIXTURES_REQUIRED wine_prefix)
#   set_tests_properties(test PROPERTIES FIXTURES_REQUIRED wine_prefix)
#
# Its setup makes the prefix if it is missing and starts its server, so that
# the first start of a missing prefix (5 to 15 s, with wine's progress
# messages) and of a stopped server (2 to 3 s) fall on the setup and not on
# a test with its time limit; its cleanup stops the server and whatever
# still runs in the prefix once the last test is done. Both are
# scripts/wine-prefix, for the prefix that the launcher of
# cmake/x86_64-w64-mingw32.cmake names. On any other build the fixture has
# no setup or cleanup, and requiring it changes nothing.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 wine_launcher)
if(NOT wine_launcher MATCHES "/wine-run$")
  return()
endif()
get_filename_component(wine_scripts ${wine_launcher} DIRECTORY)
list(FIND CMAKE_CROSSCOMPILING_EMULATOR --prefix at)
if(at EQUAL -1)
  message(FATAL_ERROR "The wine launcher is given no --prefix: the build's tests need a prefix of their own.")
endif()
math(EXPR at "${at} + 1")
list(GET CMAKE_CROSSCOMPILING_EMULATOR ${at} wine_prefix)
# For the checks that run Windows programs themselves (tests/checks).
set(CONSOLE_WINE_PREFIX ${wine_prefix})

# Test discovery runs the test binaries at build time, before any fixture,
# under its own time limit: a new build tree's prefix is made here already,
# once, when the tree is configured.
if(NOT EXISTS ${wine_prefix}/.made)
  message(STATUS "Making the wine prefix ${wine_prefix}")
  execute_process(COMMAND ${wine_scripts}/wine-prefix ${wine_prefix} RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "Could not make the wine prefix ${wine_prefix} (scripts/wine-prefix).")
  endif()
endif()

add_test(NAME wine_prefix_start COMMAND ${wine_scripts}/wine-prefix ${wine_prefix})
add_test(NAME wine_prefix_stop COMMAND ${wine_scripts}/wine-prefix --stop ${wine_prefix})
set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 120)
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine_prefix TIMEOUT 60)
