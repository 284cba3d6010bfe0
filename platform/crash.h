// Crash signals: a segmentation or bus fault, an abort or a floating-point fault runs the report
// the caller installed, on a stack of its own (so a host stack overflow is reported too), then
// ends the process with the status the report returns.
#pragma once

// What the report learns of the fault.
struct tov_crash_fault {
  // The signal's number as the crash report and the exit status name it: 11 for a
  // segmentation fault, 7 for a bus fault, 8 for a floating-point fault, 22 for an abort.
  int signal_number;
  // The host address a segmentation or bus fault touched; null for the other signals.
  const void* address;
  // 1 when the faulting access was a write, 0 a read, -1 when the host does not say.
  int write;
};

// The report runs inside the signal handler and may interrupt anything: it formats into its own
// buffers and writes descriptors directly, never through a locked stream or the heap. It
// returns the process's exit status.
using tov_crash_report = int (*)(const tov_crash_fault& fault);

void tov_crash_install(tov_crash_report report);
