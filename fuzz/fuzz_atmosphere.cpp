// The scripted attacks and the weather on fuzzed owners and definitions: two volley owners with
// fuzzed frames, hot spots and facings, fuzzed speed tables, a player, lightning, pulses, rain,
// a countdown, a depth block and a turn flag with fuzzed definition words, and the link-slot
// conditions on them, for up to 160 frames (while the input lasts and 64 after). Every handler
// ends, inside guest memory.
// Rate: the rain walks its 64 drops twice a frame (update and draw), up to 160 frames.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/actors/sequence.h"
#include "game/flow/flow.h"
#include "game/flow/sprite_set.h"
#include "game/objects/countdown.h"
#include "game/objects/volley.h"
#include "game/objects/weather.h"
#include "game/platform/crt.h"
#include "game/player/player.h"
#include "game/render/fade.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"

// The renderer, the sound and voice layers and the player stay out of this target.
extern "C" {
// The names are the linker's --wrap form of the mangled C++ names, and extern "C" keeps them from
// being mangled again. If a wrapped function's parameters change, its mangled name changes too,
// and the stub here must be renamed to match.
void __wrap__Z11player_hurtv() {}
void __wrap__Z24sprite_draw_actor_simplej(u32) {}
void __wrap__Z24sprite_draw_actor_warpedjjjjjjjjjj(u32, u32, u32, u32, u32, u32, u32, u32, u32, u32) {}
void __wrap__Z10fade_startjjjjjjj(u32, u32, u32, u32, u32, u32, u32) {}
void __wrap__Z8sfx_playji(u32, i32) {}
void __wrap__Z17voice_queue_groupj(u32) {}
// Gives the same answer on every poll, so no caller here ever sees 0.
u32 __wrap__Z18voice_poll_playingv() { return 1; }
void __wrap__Z18solid_contact_stepjj(u32, u32) {}
}

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x40000;
constexpr u32 kOwnerType = 50, kObjectType = 60;
// The conditions' entries.
constexpr u32 kConditions[] = {0x438980, 0x4389B0, 0x438A00, 0x438C80, 0x438D70, 0x438DC0, 0x438E40,
                               0x438EA0, 0x438F00, 0x438F60, 0x438FE0, 0x439020, 0x438CD0, 0x438D20};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_world_begin(kData, kDataBytes);
  fuzz_world_actors();
  fuzz_reader in{data, size};
  fuzz_arena arena{kData};
  const auto take = [&](u32 bytes) { return arena.take(bytes); };
  // Entries are 24 bytes apart. The zero words leave these types without handlers, so the frame
  // loop below calls the object handlers directly.
  for (const u32 t : {0u, kOwnerType, kObjectType, static_cast<u32>(kVolleyPieceType)})
    guest_write(actor_type_table + 24 * t, actor_type_entry{0, 0, 0, 0, 0, 2});
  for (u32 m = 0; m < 5; ++m) {
    // Gives -16 to 47, so zero and negative values are covered as well.
    volley_speed_x_table.set(m, static_cast<i32>(in.word() % 64) - 16);
    volley_speed_second_table.set(m, (in.byte() & 1) != 0 ? 100 : static_cast<i32>(in.word()));
  }
  volley_cycle_mode = static_cast<i32>(in.word());
  volley_count = static_cast<i32>(in.word());
  volley_step = static_cast<i32>(in.byte() % 16) - 8;
  // Seeded from the input, so that a failing input can be replayed.
  crt_srand(in.word());

  // Owner sets: frames with fuzzed hot-spot tables, some without, some frames missing.
  u32 sets[2];
  for (u32& set : sets) {
    const u32 slots = take(4 * 4);
    // Only slots 0 to 2 are written, while the owners' frame numbers run from 0 to 3, so the
    // fourth slot is reached too.
    for (u32 f = 0; f < 3; ++f) {
      const u32 frame = take(36);
      for (u32 w = 0; w < 4; ++w) wr32(frame + 4 * w, in.word() & 0x00FFFFFF);
      if ((in.byte() & 3) != 0) {
        // The chain is frame + 20 to table, table + 4 to list, list to spots. About a quarter of
        // the frames skip it and get no table.
        const u32 table = take(8), list = take(4), spots = take(4 + 8 * 2);
        wr32(table, in.byte() % 2), wr32(table + 4, list), wr32(list, spots);
        // 0 to 2, never more than the two 8-byte records that take reserved after this word.
        wr32(spots, in.byte() % 3);
        for (u32 w = 0; w < 4; ++w) wr32(spots + 4 + 4 * w, in.word());
        wr32(frame + 20, table);
      }
      // One byte value in eight stores 0 in place of the frame, which makes it a missing frame.
      wr32(slots + 4 * f, (in.byte() & 7) == 0 ? 0 : frame);
    }
    const u32 anims = take(8);
    wr32(anims, slots);
    set = take(sizeof(sprite_set));
    guest_write(set, sprite_set{anims, 0, 0, 1, 0});
  }
  camera_position_x = static_cast<i32>(in.word() & 0x03FFFFFF);
  camera_position_y = static_cast<i32>(in.word() & 0x03FFFFFF);
  // Adds 0 to 0x01FFFFFF, just under 512 whole units when the low 16 bits are the fraction.
  const auto near_camera = [&] {
    return static_cast<i32>(static_cast<u32>(camera_position_x) + (in.word() & 0x01FFFFFF));
  };
  const u32 player = actor_spawn(kObjectType, near_camera(), near_camera(), 0);
  actor_at(player)->flags |= (in.byte() & 0xF) << 8;
  // For one byte value in eight the handlers find no player, though the actor still exists and is
  // used below through the local variable.
  player_actor = (in.byte() & 7) != 0 ? player : 0;

  u32 owners[2];
  for (u32 i = 0; i < 2; ++i) {
    owners[i] = actor_spawn(kOwnerType, near_camera(), near_camera(), sets[i]);
    actor* r = actor_at(owners[i]);
    r->anim = 0, r->frame = static_cast<i32>(in.byte() % 4);
    r->flags |= in.word() & 0xC0000000u;
    // Half the time the scale is 0x10000; otherwise it is any word, zero and negative ones
    // included.
    r->scale_x = (in.byte() & 1) != 0 ? 0x10000 : static_cast<i32>(in.word());
    r->angle = (in.byte() & 1) != 0 ? 0 : static_cast<i32>(in.word());
    r->cull_margin = static_cast<i32>(in.word() & 0x7FFFFFFF);
  }

  // Weather and small objects with fuzzed definition words.
  const auto object = [&](i32 field0) {
    const u32 a = actor_spawn(kObjectType, near_camera(), near_camera(), sets[0]);
    // The handlers below use these addresses without a test, so a failed spawn stops the run here.
    if (a == 0) std::abort();
    actor_at(a)->local0 = field0;
    return a;
  };
  // The field, -100 to 1099, is stored by object before lightning_init runs on the actor.
  const u32 lightning = object(static_cast<i32>(in.word() % 1200) - 100);
  lightning_init(lightning);
  u32 pulses[3];
  for (u32& p : pulses) {
    p = object(0);
    pulse_notify(p, 0);
  }
  const u32 rain = object(static_cast<i32>(in.word()));
  rain_init(rain);
  const u32 countdown = object(static_cast<i32>(in.word() % 400) - 100);
  countdown_notify(countdown, 0);
  const u32 block = object(0);
  depth_block_create(block);
  const u32 turn = object(0);
  actor_at(turn)->local1 = static_cast<i32>(in.byte());
  actor_at(turn)->local2 = static_cast<i32>(in.byte() % 4);
  const u32 contact = take(16);
  wr32(contact, 1);

  for (fuzz_frames frames{160, 64}; frames.more(in);) {
    const u32 f = frames.frame - 1;
    frame_counter = static_cast<i32>(f);
    // One byte steers the whole frame, and some bits serve twice. For example, 0xC5 sets
    // fade_active, clears warp_active, sets the countdown running, leaves the camera alone, steps
    // the second owner with a new frame number, applies the turn flag and tests the condition on
    // that owner.
    const u8 op = in.byte();
    fade_active = (op & 1) != 0 ? 1 : 0;
    warp_active = (op & 2) != 0 ? 1 : 0;
    // With the bit clear the current value is written back, so the countdown keeps the state its
    // handlers gave it.
    countdown_state = (op & 4) != 0 ? kCountdownRunning : countdown_state.get();
    if ((op & 8) != 0) sequence_timer_a = 1;
    // Moves only when both bits are set, by 0 to 255 whole units. The sum is unsigned because 160
    // such steps can pass the signed range, where signed overflow would be undefined.
    if ((op & 0x30) == 0x30)
      camera_position_x =
          static_cast<i32>(static_cast<u32>(camera_position_x) + (static_cast<u32>(in.byte()) << 16));
    const u32 owner = owners[(op >> 6) & 1];
    if ((actor_at(owner)->flags & kActorRemoved) == 0) {
      if ((op & 0x80) != 0) actor_at(owner)->frame = static_cast<i32>(in.byte() % 4);
      arc_volley_step(owner);
    }
    for (u32 i = 0; i < kVolleyTrailPieces; ++i) {
      const u32 p = volley_trail.get(i);
      // The order of the tests matters to the input: an empty slot uses up no byte, so the bytes
      // that follow shift with the number of live pieces.
      if (p != 0 && (in.byte() & 3) == 0 && (actor_at(p)->flags & kActorRemoved) == 0) {
        actor_at(p)->partner = player;
        arc_piece_contact(p, contact);
      }
    }
    lightning_update(lightning);
    for (const u32 p : pulses) pulse_update(p);
    rain_update(rain);
    rain_draw(rain);
    countdown_update(countdown);
    if ((actor_at(block)->flags & kActorRemoved) == 0) {
      depth_block_update(block);
      // Tested again because the update may have removed the block, and a removed block must not
      // be drawn.
      if ((actor_at(block)->flags & kActorRemoved) == 0) depth_block_draw(block);
    }
    if ((op & 0x40) != 0) turn_flag_apply(turn);
    const u32 who = (op & 1) != 0 ? owner : player;
    // The bits are ORed in, so they build up over the frames unless a handler clears them.
    actor_at(who)->flags2 |= in.word() & 0x00809828u;
    // The conditions are called by guest address with the actor as the one argument. The index is
    // taken modulo the table's length, so entries can be added to kConditions without a change
    // here.
    recomp_icall(kConditions[in.byte() % (sizeof(kConditions) / sizeof(kConditions[0]))], {who});
    // Runs after all the frame's handlers, so the kActorRemoved tests above look at records that
    // were not yet freed in this frame.
    actor_free_removed();
  }
  mach_leave();
  return 0;
}
