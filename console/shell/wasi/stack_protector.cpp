// Debian's WebAssembly compiler run-time was built with the stack
// protector, so its routines refer to the guard and the failure routine
// that a C library usually provides and WASI's does not. The guard value is
// fixed: a module has no source of randomness before it starts, and its
// stack is not executable memory anyway. A smashed stack traps.
extern "C" {
unsigned long __stack_chk_guard = 0x94fda766UL;
[[noreturn]] void __stack_chk_fail() { __builtin_trap(); }
}
