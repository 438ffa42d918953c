# The layer and the programs are built without C++ exceptions.
#
# Nothing in them throws or catches, but a file compiled with exceptions
# still needs clean-up paths wherever a call that is not noexcept (a C
# library function such as iconv, say) stands beside a destructor, and those
# paths reference the personality routine. Static linking of the C++
# run-time then pulls in the unwinder, the name demangler and the exception
# allocator, whose emergency pool is allocated with malloc before main:
# three times the code and extra system calls in every run. -fno-exceptions
# on every file of these targets keeps that out, whatever file is added to
# them later; tests/CMakeLists.txt checks each built program's symbols.
#
# Tests, fuzzers and benchmarks keep exceptions: they link the layer, and
# GoogleTest and Google Benchmark use them.
function(console_without_exceptions)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE -fno-exceptions)
  endforeach()
endfunction()
