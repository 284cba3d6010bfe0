// Routines of the platform layer that are not built yet: named stand-ins.
#include "game/platform/crt.h"
#include "game/platform/display.h"
#include "game/stand_in.h"
#include "runtime/recomp.h"

void app_present_frame() { GAME_STAND_IN("the game's frame present (app_present_frame)"); }
RECOMP_CDECL(app_present_frame_address, app_present_frame);

void crt_printf(u32, std::initializer_list<u32>) {
  GAME_STAND_IN("the C runtime's formatted print (crt_printf)");
}
