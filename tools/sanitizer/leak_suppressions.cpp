// Linked into every program of the sanitizer build (WB_SANITIZE): the leaks
// the leak checker leaves out, wherever the program is started from.
//
// With an X display at hand (DISPLAY set), SDL's start-up connects to the
// session's message bus through libdbus, which keeps one 1,032-byte buffer
// to the end on purpose; reported, it made every game, runner and test
// process exit 1 on a developer's desktop. That library's own allocations
// are left out, and nothing of ours; the checker does not list what it left
// out at each exit (LSAN_OPTIONS=print_suppressions=1 does).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
