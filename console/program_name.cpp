// The program's built-in name, compiled into each program with its own
// CONSOLE_PROGRAM_NAME: the failure report's last resort when the program
// can learn its file name neither from the system nor from how it was started.
extern "C" const char console_program_name[] = CONSOLE_PROGRAM_NAME;
