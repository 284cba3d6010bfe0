// Routines of the platform layer that later work builds: named stand-ins, each saying so
// once. Those whose caller needs a result answer what lets the run go on.
#include <cstdio>
#include <cstdlib>

#include "game/platform/app.h"
#include "game/platform/crt.h"
#include "game/platform/display.h"
#include "game/platform/input.h"
#include "game/platform/stand_in.h"
#include "game/routine_addresses.h"
#include "runtime/recomp.h"
#include "runtime/win32_records.h"

// The host's save menu is not built: no close request is ever noted.
int tov_save_take_close_request() { return 0; }
