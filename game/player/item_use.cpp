// Using the held item: in a tube (48) and on a wall or ceiling (60). Four frames of three
// updates, then the crawl goes on; the item's power-up starts on every way out.
#include "game/actors/actor.h"
#include "game/movement/movement.h"
#include "game/movement/surface.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

constexpr i32 kAnimTube = 71, kAnimSurface = 87;

void item_start(u32 a, i32 state, i32 anim) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->state = state;
  p->anim = anim;
}

// Button 5 or 6 without 4: the power-up starts and true (the caller hands over).
bool item_interrupted(u32 a) {
  if (!(pad(kTonguePressed) || pad(kJumpPressed)) || pad(kWhipPressed)) return false;
  player_start_powerup(a);
  return true;
}

// True when the last frame has run its three updates.
bool item_tick(actor* p) {
  p->local0 += 1;
  if (p->local0 <= 2) return false;
  p->local0 = 0;
  p->frame += 1;
  return p->frame > 3;
}

}  // namespace

void player_enter_state48(u32 a) {
  item_start(a, 48, kAnimTube);
  player_use_item(a);  // does nothing without an item
  player_update_state48(a);
}
RECOMP_CDECL(0x415040, player_enter_state48);

void player_update_state48(u32 a) {
  if (item_interrupted(a)) return pad(kJumpPressed) ? player_enter_state57(a) : player_enter_state33(a);
  player_surface_contact(a);
  if (!item_tick(actor_at(a))) return;
  player_start_powerup(a);
  player_enter_state46(a);
}
RECOMP_CDECL(0x414FA0, player_update_state48);

void player_enter_state60(u32 a) {
  item_start(a, 60, kAnimSurface);
  if (player_held_item != 0) player_use_item(a);
  player_update_state60(a);
}
RECOMP_CDECL(0x415120, player_enter_state60);

void player_update_state60(u32 a) {
  if (item_interrupted(a)) return pad(kJumpPressed) ? player_enter_state77(a) : player_enter_state72(a);
  player_mark_surface(a);
  player_ride_platform(a);
  if (!item_tick(actor_at(a))) return;
  player_start_powerup(a);
  player_enter_state61(a);
}
RECOMP_CDECL(0x415080, player_update_state60);
