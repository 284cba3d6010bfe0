// The program entry's start-up sequence, the option parser and the import-shim tables' order.
#pragma once

#include "runtime/startup.h"
#include "runtime/types.h"

// Returned by the option parser and by start-up steps when the run goes on.
inline constexpr int kStartupContinue = -1;

// Parses and validates the arguments into *s (which must hold the defaults). Returns
// kStartupContinue, or the exit status after the usage text or a message.
int tov_startup_parse(int argc, char** argv, tov_startup_settings* s);

// The renderer and render size stored in the options (-1 and width 0 when none is stored)
// replace the defaults unless the command line chose them.
void tov_startup_apply_stored(tov_startup_settings* s, int stored_kind, int stored_width, int stored_height);

int tov_main(int argc, char** argv);

int recomp_host_main(int argc, char** argv);
