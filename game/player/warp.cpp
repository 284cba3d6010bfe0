// How the player comes into a level and leaves it: the warp-in, the arrival pose and the
// warp-out, which commits the visit's collectibles and asks the game flow for the next level.
#include "game/actors/actor.h"
#include "game/actors/sfx.h"
#include "game/flow/flow.h"
#include "game/flow/level_start.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/objects/progress.h"  // level_progress
#include "game/player/player.h"
#include "game/player/states.h"
#include "game/render/fade.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"

namespace {

constexpr u32 kWarpInSound = 137, kWarpOutSound = 138;
constexpr i32 kWarpInEntries = 13;
constexpr i32 kArrivalFrames = 42;
constexpr u32 kFrameStep = 0x5556;  // a frame every third update
constexpr i32 kShrink = 0x400;      // 1/64 of the size per update
constexpr i32 kKeepLevelA = 47, kKeepLevelB = 61;
constexpr u32 kSideLevelBit = 0x80;
constexpr u32 kCollectExit = 4;

void step_frame(i32& accumulator, i32& frame) {
  accumulator += static_cast<i32>(kFrameStep);
  if (accumulator > 0xFFFF) {
    accumulator -= 0x10000;
    frame += 1;
  }
}

// The destination leads to a side level (its attribute byte 0 has bit 7).
bool side_destination() {
  return (guest_read<u8>(level_attr + kLevelAttrBytes * player_checked_level(exit_level)) & kSideLevelBit) !=
         0;
}

void commit_collectibles() {
  const u32 id = player_checked_level(level_id);
  const u32 items = level_collectible_bits.addr + id;
  for (u32 i = 0; i < kPendingSlots; ++i) {
    const u32 kind = pending_collectibles.get(i) & 0xFF;
    if (kind <= 2) wr8(items, guest_read<u8>(items) | guest_read<u8>(collectible_bit_table + kind));
  }
  const u8 b = guest_read<u8>(items);
  if ((b >> 4) == (b & 0xF)) level_progress.set(id, level_progress.get(id) | 2);
}

}  // namespace

// --- state 1, the warp-in
void player_enter_state1(u32 a) {
  player_enter_state(a);
  const i32 k = level_start_kind;
  if (k == 0) {
    idle_at_start_flag = 0;
    actor* p = actor_at(a);
    p->state = 1;
    p->frame = 0;
    p->local1 = 0;
    p->anim = 48;
    p->local0 = kWarpInEntries;
    warp_active = 1;
    fade_in_suppressed = 1;
    sfx_play_at_actor(a, kWarpInSound, 128, 96);
    player_update_state1(a);
    fade_start(7, 0, 255, 0, 255, 0, 255);
  } else if (k == 1) {
    idle_at_start_flag = 0;
    player_enter_state85(a);
  }
  player_enter_state1_tail(a);
}
RECOMP_CDECL(0x415480, player_enter_state1);

void player_enter_state1_tail(u32) { level_start_kind = -1; }
RECOMP_CDECL(0x415589, player_enter_state1_tail);

void player_update_state1(u32 a) {
  actor* p = actor_at(a);
  p->local0 -= 1;
  if (p->local0 < 0) {
    warp_active = 0;
    player_tumble_start(a);
    return;
  }
  const i32 v = static_cast<i32>(rd32(warp_arrival_table + 4 * static_cast<u32>(p->local0)));
  p->local0 -= 1;
  spin_scale_x = v;
  spin_scale_y = v;
  step_frame(p->local1, p->frame);
}
RECOMP_CDECL(0x4153E0, player_update_state1);

// --- state 85, the arrival pose
void player_enter_state85(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 85;
  p->anim = 41;
  p->local0 = 0;
  p->flags |= kActorFlipX;
  player_update_state85(a);
}
RECOMP_CDECL(0x4155C0, player_enter_state85);

void player_update_state85(u32 a) {
  actor* p = actor_at(a);
  p->local0 += 1;
  if (p->local0 > kArrivalFrames) player_enter_state0(a);
}
RECOMP_CDECL(0x4155A0, player_update_state85);

// --- state 2, the warp-out
void player_enter_state2(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->local2 = 0;
  p->state = 2;
  p->anim = 48;
  warp_active = 1;
  // With no destination the warp-out stays in the current level.
  if ((exit_level >= 0 && side_destination()) || exit_case_taken == static_cast<i32>(kCollectExit))
    fade_start(10, 0, 0, 0, 0, 0, 0);
  else
    fade_start(10, 127, 127, 123, 123, 255, 255);
  sfx_play_at_actor(a, kWarpOutSound, 128, 96);
  player_update_state2(a);
}
RECOMP_CDECL(0x4152F0, player_enter_state2);

void player_update_state2(u32 a) {
  actor* p = actor_at(a);
  step_frame(p->local2, p->frame);
  // The table ends at its first 0 or, without one, at its last word.
  const u32 i = static_cast<u32>(p->local0);
  const i32 v = i < kWarpDepartureWords ? static_cast<i32>(rd32(warp_departure_table + 4 * i)) : 0;
  if (v != 0) {
    p->local0 += 1;
    p->scale_x -= kShrink;
    p->scale_y -= kShrink;
    spin_scale_x = v;
    spin_scale_y = v;
    return;
  }
  if (exit_case_taken == static_cast<i32>(kCollectExit)) {
    play_substate = 5;
    commit_collectibles();
  } else if (exit_level < 0) {
    // No destination: the current level, as for the kept levels.
    exit_level = static_cast<i32>(level_id.get());
    play_substate = 3;
  } else if (side_destination()) {
    play_substate = 2;
  } else {
    if (exit_level == kKeepLevelA || exit_level == kKeepLevelB) exit_level = static_cast<i32>(level_id.get());
    play_substate = 3;
  }
  if (static_cast<i32>(level_id.get()) == exit_level) {
    level_change_kind = 3;
  } else {
    level_id = static_cast<u32>(exit_level.get());
    level_change_kind = 1;
  }
}
RECOMP_CDECL(0x415170, player_update_state2);
