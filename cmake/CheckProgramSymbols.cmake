# Fails when a program carries any of the C++ exception run-time.
#
#   cmake -DNM=<the toolchain's nm> -DPROGRAM=<file> -P CheckProgramSymbols.cmake
#
# Reads the program's symbol table with the toolchain's own nm (so it works
# on arm64 ELF files and Windows PE files alike) and looks for the pieces
# that come with exception support, defined in the program or imported:
# the personality routine (__gxx_personality_v0, _seh0 on Windows, _sj0),
# the unwinder's _Unwind_Resume, the exception allocator and its emergency
# pool, __cxa_throw, and the name demangler that the terminate handler uses.
# A file with no symbol table at all (stripped) fails too: it proves nothing.
foreach(var NM PROGRAM)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckProgramSymbols.cmake: ${var} not set")
  endif()
endforeach()

execute_process(COMMAND ${NM} ${PROGRAM}
  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} ${PROGRAM} failed (${status}): ${errors}")
endif()
# Every program has main (on Windows also as main); without it the table
# read is not the program's.
if(NOT symbols MATCHES "[ \t]main\n")
  message(FATAL_ERROR "${PROGRAM}: no symbol table to check (no main in the output of ${NM})")
endif()

set(patterns
  __gxx_personality_
  _Unwind_Resume
  __cxa_allocate_exception
  __cxa_throw
  emergency_pool
  __cxa_demangle
  __gcclibcxx_demangle)
set(found FALSE)
string(REPLACE "\n" ";" lines "${symbols}")
foreach(line IN LISTS lines)
  foreach(pattern IN LISTS patterns)
    string(FIND "${line}" "${pattern}" at)
    if(NOT at EQUAL -1)
      message("exception run-time symbol: ${line}")
      set(found TRUE)
      break()
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "${PROGRAM} carries the exception run-time (symbols above)")
endif()
message(STATUS "${PROGRAM}: no exception run-time")
