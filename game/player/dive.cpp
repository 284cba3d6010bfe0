// The dive and the bounce: a fall with down held, the impact on what it hit, the rise, and the
// release that hands a dive over to the ordinary fall.
#include "game/actors/actor.h"
#include "game/collision/tile_map.h"
#include "game/objects/objects.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

// Turns a fall with Down held into a dive, and a dive that triggers something among the map items
// into a bounce. State 4 dives, state 3 plays the impact, state 5 launches upward and ends in a
// new dive, a fall or standing; letting go of Down leaves through state 89. Positive vy is
// downward. local0 changes meaning between the states, a fraction in the impact and a countdown in
// the rise, so each of them sets it on entry.
constexpr i32 kAnimDive = 46;
constexpr i32 kImpactFirstFrame = 3, kRiseFrame = 9, kRiseHighFrame = 10;
constexpr i32 kGravity = 0x14000;
constexpr i32 kFallLimit = px(14);
constexpr i32 kRiseHigh = px(-14), kRiseLow = px(-10);
constexpr i32 kRiseHeld = 5;
constexpr u32 kImpactVoice = 20;
constexpr i32 kImpactSound = 105;

// The tests run in rising order and the later one wins: 3 px per update gives frame 1, 6 px gives
// frame 2. At 2 px or less the frame stays as it was.
void dive_frame_by_speed(actor* p) {
  if (p->vy > px(2)) p->frame = 1;
  if (p->vy > px(5)) p->frame = 2;
}

void horizontal_air_move(u32 a) {
  player_air_steer(a, px(1));
  player_move_horizontal(a);
  probe_blocked_points = 0;
  player_collide_horizontal(level_map(), a);
}

}  // namespace

// --- state 4, the dive
void player_enter_state4(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->state = 4;
  p->anim = kAnimDive;
  p->angle = 0;
  // The falling speed is kept on entry, so a dive begun at high speed starts directly on the
  // matching frame.
  dive_frame_by_speed(p);
  player_reset_pose(a);
  player_push_out(a);
  player_update_state4(a);
}
RECOMP_CDECL(0x413E60, player_enter_state4);

void player_update_state4(u32 a) {
  player_pair_b_request = 1;
  if (!pad(kDown)) return player_enter_state89(a);
  dive_frame_by_speed(actor_at(a));
  if (player_air_checks(a) != 0) return;
  horizontal_air_move(a);
  if (player_try_wall_grab(a) != 0) return;
  player_move_vertical(a);
  // Touched after the vertical move, but the result is acted on only once the tile probe has run.
  // The bounce then takes precedence over the water and landing tests.
  const u32 triggered = player_touch_map_items(a);
  tile_probe_vertical(level_map(), a, kPlayerLandCallbackEntry);
  if (triggered != 0) return player_enter_state3(a);
  player_water_transition(a);
  if (player_bump_react(a) != 0) return;
  if (player_follow_ground(a) != 0) player_enter_state42(a);
}
RECOMP_CDECL(0x413D60, player_update_state4);

// --- state 3, the bounce impact
void player_enter_state3(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 3;
  p->frame = kImpactFirstFrame;
  p->anim = kAnimDive;
  p->local0 = 0;
  p->vx = 0;
  p->ax = 0;
  p->angle = 0;
  player_landed_flag = 1;
  player_step_to_ground(level_map(), a);
  // Two puffs drifting apart.
  p = actor_at(a);
  const u32 flip = p->flags & kActorFlipX, list = p->flags & kActorListMask;
  effect_spawn_puff(p->x, p->y, flip, p->angle, list);
  effect_spawn_puff(p->x, p->y, flip ^ kActorFlipX, p->angle, list);
  if (player_play_voice(kImpactVoice) == 0) player_pending_sound = kImpactSound;
  player_push_out(a);
  player_update_state3(a);
}
RECOMP_CDECL(0x413C80, player_enter_state3);

void player_update_state3(u32 a) {
  player_pair_b_request = 1;
  actor* p = actor_at(a);
  p->local0 += 0x8000;
  if (p->local0 >= 0x10000) {
    p->local0 -= 0x10000;
    p->frame += 1;
    // Frames 3 to 8 last two updates each, so frame 9 is reached on the twelfth update and starts
    // the rise.
    if (p->frame == kRiseFrame) {
      // Cleared only on leaving, because the ground step at the end of each impact update still
      // depends on it.
      player_bounce_flag = 0;
      return player_enter_state5(a);
    }
    player_push_out(a);
    player_touch_map_items(a);
  }
  move_and_collide(a);
  // Off an actor the bounce keeps its height.
  if (player_bounce_flag == 0) player_step_to_ground(level_map(), a);
}
RECOMP_CDECL(0x413BE0, player_update_state3);

// --- state 5, the bounce rise
void player_enter_state5(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 5;
  p->local0 = kRiseHeld;
  p->anim = kAnimDive;
  p->frame = kRiseFrame;
  // Up together with a held jump launches at 14 px per update, anything else at 10 px.
  p->vy = pad(kUp) && pad(kJumpHeld) ? kRiseHigh : kRiseLow;
  p->ay = kGravity;
  p->vy_limit = kFallLimit;
  // Keeps the launch speed so the first updates of the rise can write it back.
  p->local1 = p->vy;
  if (p->support != 0) {
    // Adds the distance the support moved in its last step: one that went from x 100 px to 103 px
    // gives 3 px per update to the right. The link must be read before it is cleared.
    if (const actor* s = player_support(p)) p->vx += s->x - s->prev_x;
    p->support = 0;
  }
  player_push_out(a);
  player_update_state5(a);
}
RECOMP_CDECL(0x414030, player_enter_state5);

void player_update_state5(u32 a) {
  actor* p = actor_at(a);
  // A high launch at -14 px does not pass this test and keeps frame 9 until it slows down. A low
  // launch at -10 px takes frame 10 at once, and above -9 px the frame returns to 0.
  if (p->vy > kRiseHigh) {
    p->frame = kRiseHighFrame;
    player_push_out(a);
    p = actor_at(a);
    if (p->vy > px(-9)) {
      p->frame = 0;
      player_push_out(a);
    }
  }
  p = actor_at(a);
  if (p->local0 != 0) {
    p->local0 -= 1;
    // For five updates, the first of them inside the enter routine, the launch speed replaces
    // whatever gravity made of vy; after that the rise slows normally.
    p->vy = p->local1;
  }
  if (player_air_checks(a) != 0) return;
  // Past 2 px per update downward the rise is over. Down held at that moment starts another dive,
  // so bounces can be chained.
  if (actor_at(a)->vy > px(2)) {
    if (pad(kDown)) return player_enter_state4(a);
    return player_fall_start(a);
  }
  horizontal_air_move(a);
  if (player_try_wall_grab(a) != 0) return;
  player_move_vertical(a);
  tile_probe_vertical(level_map(), a, kPlayerLandCallbackEntry);
  player_water_transition(a);
  if (player_follow_ground(a) != 0) player_enter_state0(a);
}
RECOMP_CDECL(0x413F10, player_update_state5);

// --- state 89, the dive released
void player_enter_state89(u32 a) {
  player_enter_state(a);
  actor_at(a)->state = 89;
  player_push_out(a);
  player_update_state89(a);
}
RECOMP_CDECL(0x413EE0, player_enter_state89);

// State 89 lasts no time: its enter routine runs this update, which begins the fall in the same
// call.
void player_update_state89(u32 a) { player_fall_start(a); }
RECOMP_CDECL(0x413ED0, player_update_state89);

RECOMP_CDECL(0x412B30, player_state_empty);
RECOMP_CDECL(0x412B40, player_state_empty);
