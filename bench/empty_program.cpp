// The start-up baseline of the benchmarks that time whole runs (under wine,
// scripts/startup-bench-windows; as a WebAssembly module, scripts/node-wasi-bench
// and scripts/web-bench): a program that does nothing, built and linked as the
// five programs are.
int main() { return 0; }
