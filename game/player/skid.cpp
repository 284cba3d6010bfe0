// Skids, stops and turns on the ground: a running player who lets go skids to a stop or turns,
// a walking one turns on the spot.
#include "game/actors/actor.h"
#include "game/objects/objects.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

constexpr i32 kAnimSkid = 50, kAnimSkidTurn = 62, kAnimWalkTurn = 42;
// In px units these are 3 px and 2.5 px, so a skid that becomes a turn brakes a little more
// gently.
constexpr i32 kSkidBrake = 0x30000, kTurnBrake = 0x28000;
constexpr i32 kTurnCountdown = 6;

i32 sign_of(i32 v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// False at vx 0 whichever way the player faces, so a dead stop is left for sign_holds to catch.
bool against_facing(const actor* p) { return facing_right(p) ? p->vx < 0 : p->vx > 0; }

void feet_puff(const actor* p) {
  effect_spawn_puff(p->x, p->y, p->flags & kActorFlipX, p->angle, p->flags & kActorListMask);
}

// The skid goes on while |vx| >= 1 px and its sign is still the one it began with.
bool sign_holds(const actor* p) { return (p->vx >= px(1) || p->vx <= px(-1)) && sign_of(p->vx) == p->local1; }

}  // namespace

// --- state 24, skid start
void player_enter_state24(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 24;
  p->anim = kAnimSkid;
  p->frame = 0;
  p->local0 = 0;
  // No brake is applied yet; state 25 sets it.
  p->ax = 0;
  // States 25 and 7 test this sign through sign_holds but do not set it on entry, so it has to be
  // stored before either is reached.
  p->local1 = sign_of(p->vx);
  // The update runs at once and may itself enter another state, so every field must be set before
  // this call and nothing written after it.
  player_update_state24(a);
}
RECOMP_CDECL(0x4270B0, player_enter_state24);

// Two updates per frame, counting the one made on entry: frame 1 comes on the second update and
// state 25 on the fourth. Holding the pad the player faces cancels the skid into state 22.
void player_update_state24(u32 a) {
  actor* p = actor_at(a);
  if (pad(facing_pad(p))) return player_enter_state22(a);
  if (player_try_ground_action(a) != 0) return;
  p->local0 += 1;
  if (p->local0 > 1) {
    p->local0 = 0;
    p->frame += 1;
    if (p->frame == 2) return player_enter_state25(a);
  }
  move_and_collide(a);
  if (no_ground(a)) return player_tumble_start(a);
  if (wall_ahead(a)) player_enter_state0(a);
}
RECOMP_CDECL(0x426FC0, player_update_state24);

// --- state 25, skid
void player_enter_state25(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 25;
  p->anim = kAnimSkid;
  p->frame = 2;
  p->local0 = 0;
  // The brake opposes the motion, not the facing: vx of 5 px gets -3 px, vx of -5 px gets +3 px.
  p->ax = p->vx < 0 ? kSkidBrake : -kSkidBrake;
  player_update_state25(a);
}
RECOMP_CDECL(0x426F60, player_enter_state25);

void player_update_state25(u32 a) {
  actor* p = actor_at(a);
  // The facing pad is tested first, so it wins when both directions are held.
  if (pad(facing_pad(p))) return player_enter_state22(a);
  if (pad(other_pad(p))) return player_enter_state7(a);
  if (against_facing(p)) return player_enter_state26(a);
  if (player_try_ground_action(a) != 0) return;
  move_and_collide(a);
  if (no_ground(a)) return player_tumble_start(a);
  if (wall_ahead(a)) return player_enter_state0(a);
  feet_puff(actor_at(a));
  // Were the brake to take vx from 2 px to -1 px, the size test alone would still pass; the
  // changed sign is what ends the skid.
  if (!sign_holds(actor_at(a))) player_enter_state26(a);
}
RECOMP_CDECL(0x426DF0, player_update_state25);

// --- state 26, skid end
void player_enter_state26(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->local0 = 0;
  p->vx = 0;
  p->ax = 0;
  p->state = 26;
  p->anim = kAnimSkid;
  p->frame = 3;
  player_update_state26(a);
}
RECOMP_CDECL(0x426DA0, player_enter_state26);

// Frames 3, 4 and 5 last two updates each, so state 0 follows on the sixth update, the entry one
// included.
void player_update_state26(u32 a) {
  actor* p = actor_at(a);
  p->local0 += 1;
  if (p->local0 == 2) {
    p->local0 = 0;
    if (p->frame == 5) return player_enter_state0(a);
    p->frame += 1;
  }
  move_and_collide(a);
  if (player_try_ground_action(a) != 0) return;
  if (no_ground(a)) player_fall_start(a);
}
RECOMP_CDECL(0x426D20, player_update_state26);

// --- state 7, skid turn
void player_enter_state7(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->state = 7;
  p->anim = kAnimSkidTurn;
  // Unlike in state 25 the brake follows the facing: a player facing right is pushed left.
  p->ax = facing_right(p) ? -kTurnBrake : kTurnBrake;
  player_update_state7(a);
}
RECOMP_CDECL(0x427340, player_enter_state7);

void player_update_state7(u32 a) {
  actor* p = actor_at(a);
  // With this pad still held, state 25's own first update passes straight on to state 22. The two
  // states cannot bounce back and forth, since state 25 comes here only when the facing pad is up.
  if (pad(facing_pad(p))) return player_enter_state25(a);
  if (against_facing(p)) return player_enter_state26(a);
  if (player_try_ground_action(a) != 0) return;
  move_and_collide(a);
  if (no_ground(a)) {
    // The flip normally waits for the end of state 8, so a turn cut short by a fall makes it here.
    toggle_facing(actor_at(a));
    return player_tumble_start(a);
  }
  if (wall_ahead(a)) return player_enter_state8(a);
  feet_puff(actor_at(a));
  if (!sign_holds(actor_at(a))) player_enter_state8(a);
}
RECOMP_CDECL(0x4271F0, player_update_state7);

// --- state 8, turn
void player_enter_state8(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->local0 = 0;
  p->vx = 0;
  p->ax = 0;
  p->state = 8;
  p->anim = kAnimSkidTurn;
  p->frame = 1;
  player_update_state8(a);
}
RECOMP_CDECL(0x4271A0, player_enter_state8);

// Frames 1 and 2 last two updates each; the fourth update flips the facing and enters state 22.
// Leaving earlier, by a ground action or a fall, keeps the old facing.
void player_update_state8(u32 a) {
  if (player_try_ground_action(a) != 0) return;
  actor* p = actor_at(a);
  p->local0 += 1;
  if (p->local0 == 2) {
    p->local0 = 0;
    if (p->frame == 2) {
      toggle_facing(p);
      return player_enter_state22(a);
    }
    p->frame += 1;
  }
  move_and_collide(a);
  if (no_ground(a)) player_fall_start(a);
}
RECOMP_CDECL(0x427110, player_update_state8);

// --- state 27, walk turn
void player_enter_state27(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->vx = 0;
  p->ax = 0;
  p->state = 27;
  p->anim = kAnimWalkTurn;
  p->local1 = kTurnCountdown;
  player_update_state27(a);
}
RECOMP_CDECL(0x427550, player_enter_state27);

void player_update_state27(u32 a) {
  actor* p = actor_at(a);
  const bool jump = pad(kJumpPressed), down = pad(kDown);
  const bool tongue = pad(kTonguePressed), whip = pad(kWhipPressed);
  if (jump || down || tongue || whip) {
    // The facing turns back at 3 or more: it changes at 3 on the countdown's way down.
    if (p->local1 >= 3) toggle_facing(p);
    if (jump) return player_enter_state41(a);
    if (down) return player_enter_state29(a);
    if (tongue) return player_enter_state28_at_start(a);
    return player_enter_state37(a);
  }
  p->local0 += 0x10000;
  // The test is strict, so the first update only fills local0. From the second on, the countdown
  // drops by one per update: 5, 4, 3, 2, 1, then state 0 on the seventh.
  if (p->local0 > 0x10000) {
    p->local0 -= 0x10000;
    if (p->local1 == 1) return player_enter_state0(a);
    p->local1 -= 1;
    if (p->local1 == 3) toggle_facing(p);
    p->frame = player_turn_frames.get(static_cast<u32>(p->local1));
  }
  move_and_collide(a);
  p = actor_at(a);
  if (no_ground(a)) {
    // The countdown has already stepped in this update, so 4 or more means the facing has not
    // changed yet and the fall has to complete the turn.
    if (p->local1 >= 4) toggle_facing(p);
    return player_fall_start(a);
  }
  // A held direction cuts the turn short from 4 down; at exactly 4 the flip due at 3 is made
  // first.
  if (p->local1 <= 4 && (pad(kLeft) || pad(kRight))) {
    if (p->local1 == 4) toggle_facing(p);
    player_enter_state0(a);
  }
}
RECOMP_CDECL(0x427390, player_update_state27);
