// The start-up baseline of scripts/startup-bench-windows: a program that does
// nothing, built and linked as the five programs are.
int main() { return 0; }
