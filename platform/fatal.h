// Fatal errors of the platform layer. The layer does not know how the program reports them: the
// runtime installs its handler, which prints the message its own way and ends the process.
#pragma once

// Receives the formatted message (without a line end); must not return.
using tov_fatal_handler = void (*)(const char* message);

void tov_platform_set_fatal(tov_fatal_handler handler);

// Formats the message and hands it to the installed handler; without one, prints
// "[host] FATAL: " and the message, then aborts.
[[noreturn]] void tov_platform_fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
