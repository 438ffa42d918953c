# Link options that make the programs start quickly.
#
# A run of a program is a short dialogue, so the time to load it matters as
# much as anything it computes. Linked the usual way, the dynamic loader maps
# and relocates libstdc++, libgcc_s and libm at every start before main runs:
# about 70 extra page faults. The programs use little of the C++ run-time
# (strings, new/delete, exception support), so that part is linked into each
# program instead, and only libc and the loader remain shared. A fully
# static program is not an option: glibc's iconv, which shows the output on a
# terminal, loads its converters as shared modules at run time.
#
#   -static-libstdc++ -static-libgcc   the C++ run-time inside the program
#   -Wl,--as-needed                    no DT_NEEDED entry for an unused library
#   -Wl,-O1                            an optimised symbol hash table
#   -Wl,--gc-sections                  drop unreferenced run-time sections
#
# Measured and left out: -Wl,-z,now resolves every symbol at start and costs
# one more page fault than lazy binding; -Wl,-z,noseparate-code saves two
# page faults but maps the headers and read-only data executable.
#
# Sanitizer builds keep the shared run-time: a static libstdc++ would put its
# own operator new and delete into the program, ahead of the sanitizer's.
#
# A system whose linker has no shared libraries to leave out (WebAssembly's)
# links everything statically already and takes none of these.
function(console_program_link_options)
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR NOT CONSOLE_LINK_AS_NEEDED)
    return()
  endif()
  foreach(program ${ARGN})
    target_link_options(${program} PRIVATE
      -static-libstdc++ -static-libgcc
      LINKER:--as-needed LINKER:-O1 LINKER:--gc-sections)
  endforeach()
endfunction()
