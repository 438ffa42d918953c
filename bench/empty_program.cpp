// The start-up baseline of scripts/bench: a program that does nothing,
// built and linked as the five programs are, in every build.
int main() { return 0; }
