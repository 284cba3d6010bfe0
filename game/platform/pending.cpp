// Routines of the platform layer that are not built yet: named stand-ins.
#include "game/platform/display.h"
#include "game/stand_in.h"
#include "runtime/recomp.h"

void app_present_frame() { GAME_STAND_IN("the game's frame present (app_present_frame)"); }
RECOMP_CDECL(app_present_frame_address, app_present_frame);
