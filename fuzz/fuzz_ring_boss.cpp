// The ring boss and the spinning anchor on fuzzed words: the three controllers of fuzzed roles
// spawned in a fuzzed order (some records taken first, so spawns may fail), the encounter's and
// the ring's words, speeds, the command switch, ring and track frames, then up to 160 frames
// (while the input lasts and 64 after) of controller, arena and ring updates, part and body
// draws, posted commands and contacts. Every handler ends, inside guest memory.
// Rate: the ring's parts are drawn scaled every frame, up to 160 frames, each followed by the pool's
//   removal walk.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/flow/sprite_set.h"
#include "game/objects/anchor.h"
#include "game/objects/burning.h"
#include "game/objects/progress.h"
#include "game/objects/ring_boss.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x40000;
constexpr u32 kControllerType = 257, kAnchorType = 45;
constexpr u32 kLabels[5] = {kBossActionStartDrive, kBossActionRaiseRing, kBossActionDropRing,
                            kBossActionDefeat, kBossActionSetTopSpeed};
constexpr u32 kNotify[3] = {0x43B3C0, 0x43BBA0, 0x43B920};
constexpr i32 kRoles[4] = {kBossRoleBody, kBossRoleRing, kBossRoleArena, 7};

}  // namespace

extern "C" {
// The scripts and the player are not part of this world.
void __wrap__Z19actor_script_updatej(u32) {}
void __wrap__Z20actor_script_contactjj(u32, u32) {}
void __wrap__Z29actor_script_start_or_triggerjj(u32, u32) {}
void __wrap__Z11player_hurtv() {}
void __wrap__Z23sfx_play_at_actor_fixedjj(u32, u32) {}
void __wrap__Z8sfx_playji(u32, i32) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_world_begin(kData, kDataBytes);
  fuzz_world_actors();
  fuzz_reader in{data, size};
  fuzz_arena arena{kData};
  const auto take = [&](u32 bytes) { return arena.take(bytes); };

  // One animation of a few plain frames, a ramp for the defeated body's burn.
  const u32 slots = take(4 * 12), anims = take(8), set = take(sizeof(sprite_set));
  for (u32 f = 0; f < 11; ++f) wr32(slots + 4 * f, take(36));
  wr32(anims, slots);
  guest_write(set, sprite_set{anims, 0, 0, 1, 0});
  player_common_set = set;
  const u32 ramp = take(4 + 2 * 40);
  for (u32 i = 0; i < 39; ++i) wr16(ramp + 4 + 2 * i, static_cast<u16>(i));
  wr16(ramp + 4 + 2 * 39, kBurnRampEnd);
  burn_ramp_table.set(0, ramp);
  for (const u32 t : {kControllerType, 258u, 259u, 261u, 114u, kAnchorType, 40u})
    guest_write(actor_type_table + 24 * t, actor_type_entry{0, 0, 0, 0, 0, 2});
  pending_collectible_clear();
  // The command switch: each entry one of the five labels.
  for (u32 v = 1; v <= kBossCommands; ++v) wr32(boss_b_command_table + 4 * v, kLabels[in.byte() % 5]);
  for (u32 w = 0; w < 2 * kAnchorRows; ++w) wr32(anchor_offset_table.addr + 4 * w, in.word());
  anchor_spinner_step_forward = static_cast<i32>(in.word());
  anchor_spinner_step_backward = static_cast<i32>(in.word());
  // Records taken before the set-up, so that some spawns may fail.
  const u32 filler = in.byte() % 100;
  for (u32 i = 0; i < filler; ++i) actor_spawn(40, 0, 0, set);

  std::vector<u32> controllers;
  for (u32 n = 0; n < 3; ++n) {
    const i32 x = static_cast<i32>(in.word() & 0x3FFFFFF);
    const i32 y = static_cast<i32>(in.word() & 0x3FFFFFF);
    const u32 c = actor_spawn(kControllerType, x, y, set);
    if (c == 0) continue;
    wr32(c + boss_b_fields::role, static_cast<u32>(kRoles[in.byte() % 4]));
    wr32(c + boss_b_fields::reward_definition, in.byte());
    recomp_icall(kNotify[in.byte() % 3], {c, 0});
    controllers.push_back(c);
  }
  const u32 anchor = actor_spawn(kAnchorType, 0, 0, set);
  // The encounter's words, fuzzed after the set-up.
  arena_top_speed = static_cast<i32>(in.word());
  arena_acceleration = static_cast<i32>(in.word());
  arena_speed = static_cast<i32>(in.word());
  ring_tilt = static_cast<i32>(in.byte()) - 128;
  ring_radius = static_cast<i32>(in.word() & 0x3FFFFFF);
  ring_drop = static_cast<i32>(in.word() & 0x3FFFFFF);
  arena_track_timer = static_cast<i32>(in.byte());
  for (u32 i = 0; i < kRingParts; ++i)
    if ((in.byte() & 7) == 0) ring_parts.set(i, in.word());  // a stale word now and then
  const u32 contact = take(96), own = take(16), other = take(16);
  wr32(contact, 1);

  for (fuzz_frames frames{160, 64}; frames.more(in);) {
    const u32 f = frames.frame - 1;
    frame_counter = static_cast<i32>(f);
    camera_position_x = static_cast<i32>(in.word() & 0x7FFFFFF);
    const u8 op = in.byte();
    if (op < 32 && boss_b_body != 0 && (actor_at(boss_b_body)->flags & kActorRemoved) == 0)
      wr32(boss_b_body + boss_b_fields::command, op % 8);
    for (const u32 c : controllers)
      if ((actor_at(c)->flags & kActorRemoved) == 0) boss_b_controller_update(c);
    boss_b_arena_update(0);
    boss_b_ring_update(0);
    for (u32 i = 0; i < kRingParts; ++i) {
      const u32 p = ring_parts.get(i);
      if (p == 0 || p < actor_pool || p >= actor_pool + kActorPoolBytes ||
          (actor_at(p)->flags & kActorRemoved) != 0 || actor_at(p)->type != 261)
        continue;
      boss_b_ring_part_draw(p);
      if ((op & 3) == 0) {
        wr32(own, in.byte() % 4), wr32(other, in.byte() % 4);
        actor_at(p)->contact_kind = own, actor_at(p)->contact_info = other;
        actor_at(p)->partner = controllers.empty() ? 0 : controllers[0];
        boss_b_ring_part_contact(p, contact);
      }
    }
    for (const u32 b : {boss_b_body.get(), boss_b_track.get()})
      if (b != 0 && (actor_at(b)->flags & kActorRemoved) == 0 && actor_at(b)->draw != 0)
        recomp_icall(actor_at(b)->draw, {b});
    if (anchor != 0) {
      wr32(anchor + kAnchorFlags, in.byte());
      wr32(anchor + kAnchorIndex, in.byte() % kAnchorRows);
      wr32(own, in.byte() % 10);
      actor_at(anchor)->contact_kind = own;
      anchor_spinner_draw(anchor);
      anchor_spinner_contact(anchor, contact);
    }
    // The defeat burst and reward run their own handlers.
    for (const u32 e : {boss_b_reward.get()})
      if (e != 0 && (actor_at(e)->flags & kActorRemoved) == 0 && (in.byte() & 63) == 0) actor_remove(e);
    for (u32 n = 0; n < kActorLists; ++n) {
      const u32 end = actor_list_header(n) + 4;
      for (u32 e = actor_lists.get(n).head, k = 0; e != end && e != 0 && k < kActorPoolSize; ++k) {
        const u32 following = actor_at(e)->next;
        if ((actor_at(e)->flags & kActorRemoved) == 0 && actor_at(e)->update == kBossBurstUpdateEntry)
          boss_b_burst_update(e);
        e = following;
      }
    }
    actor_free_removed();
  }
  mach_leave();
  return 0;
}
