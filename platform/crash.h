// Crash signals: a segmentation fault, an abort or a floating-point fault runs the report the
// caller installed, on a stack of its own (so a host stack overflow is reported too), then ends
// the process with 128 + the signal's number.
#pragma once

// The signal's number as the crash report and the exit status name it: 11 for a segmentation
// fault, 8 for a floating-point fault, 22 for an abort. The report runs inside the signal
// handler and may interrupt anything: it formats into its own buffers and writes descriptors
// directly, never through a locked stream or the heap.
using tov_crash_report = void (*)(int signal_number);

void tov_crash_install(tov_crash_report report);
