// Routines of the renderer front end that are not built yet: named stand-ins.
#include "game/render/hud.h"
#include "game/stand_in.h"
#include "runtime/recomp.h"

u32 hud_sprite_register(u32) {
  GAME_STAND_IN("the HUD sprites (hud_sprite_register)");
  return 0;
}
RECOMP_CDECL(hud_sprite_register_address, hud_sprite_register);
void hud_hand_draw(u32, u32, u32) { GAME_STAND_IN("the HUD sprites (hud_hand_draw)"); }
RECOMP_CDECL(hud_hand_draw_address, hud_hand_draw);
