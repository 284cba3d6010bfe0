// The one writer of the program's diagnostic lines on standard error. A counted line (the
// game's lines on data it refuses or skips, which a script can repeat a million times a frame)
// that is the same as the counted line before it is not written again but counted; the count,
// "[tag] the line above came N more times" with the repeated line's tag, is written before any
// other text reaches standard error, from any component or library, and at every end of the
// process: the process exit, a return from main and the crash handler.
#pragma once

// Routes the standard error stream through the writer (the C stream object is replaced by one
// that ends a pending count before it writes). Once; call it before other threads start. The
// first counted line installs it too.
void tov_diag_install();

// Writes "line\n" (the whole line, "[tag] text" without its newline) unless it is the same as
// the last counted line and nothing was written since, in which case it is counted.
void tov_diag_counted_line(const char* tag, const char* line);

// Writes the pending count, if any, and forgets the last counted line.
void tov_diag_end_repeats();

// The same for a signal handler: no lock, no stream, no formatter that is not safe there.
void tov_diag_end_repeats_in_signal();

// Forgets the last counted line and its count without writing it (the reset of tests and fuzz
// inputs).
void tov_diag_forget();
