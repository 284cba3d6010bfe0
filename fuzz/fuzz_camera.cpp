// The cameras on fuzzed data: the player camera over fuzzed state tables, bands, histories
// (their index words included), player motion and scroll locks; barriers and triggers at fuzzed
// places and sides; the scripted follow with fuzzed modes, bounds, targets and depths. Every
// step ends inside guest memory.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/collision/barrier.h"
#include "game/collision/camera.h"
#include "game/collision/pending.h"
#include "game/collision/player_camera.h"
#include "game/collision/projection.h"
#include "game/collision/script_camera.h"
#include "game/flow/sprite_set.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/reset.h"

namespace {

// The range at kData backs the arena; its 256 KiB hold the level, the map and one shared sprite
// set.
constexpr u32 kData = 0x20000000, kDataBytes = 0x40000;

// Past the end of the input each read gives zero bytes, so a short input still fills every table
// and needs no length checks. Words are assembled low byte first.
struct reader {
  const u8* p;
  size_t n, at = 0;
  u32 word() {
    u32 w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<u32>(at < n ? p[at++] : 0) << (8 * i);
    return w;
  }
  u8 byte() { return at < n ? p[at++] : 0; }
  // A signed 16.16 value from five bytes: the low half of a word gives whole pixels, one more byte
  // the upper eight bits of the fraction. Whole part 0xFFFF with byte 0x80 gives 0xFFFF8000, which
  // is -0.5.
  i32 pixels() {
    return static_cast<i32>(static_cast<u32>(static_cast<int16_t>(word())) << 16 | (byte() << 8));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_world_begin(kData, kDataBytes);
  fuzz_world_actors();
  reader in{data, size};
  fuzz_arena arena{kData};
  const auto take = [&](u32 bytes) { return arena.take(bytes); };
  const u32 level = take(36), map = take(44 + 16);
  wr32(level + 4, map), wr32(map + 4, in.word()), wr32(map + 8, in.word());
  level_record = level;

  // The camera's words and tables, as the executable's image might hold them.
  for (const u32 at : {camera_band_left, camera_band_right, camera_band_vertical, camera_band_x,
                       camera_band_y, camera_next_left, camera_next_right, camera_next_up, camera_next_down})
    set_band(at, {in.pixels(), in.pixels()});
  // The index is written unreduced, so values far outside a history's length occur.
  for (const camera_history& h :
       {camera_dx_history, camera_dy_history, camera_xlimit_history, camera_ylimit_history})
    wr32(h.index, in.word()), wr32(h.sum, in.word());
  camera_settle = in.byte() % 4;
  camera_bands_immediate = in.byte() & 1;
  // Four rows match the player states 0 to 3 that the frame loop picks.
  for (u32 s = 0; s < 4; ++s) {
    wr32(player_state_flags + 4 * s, in.word());
    wr32(player_state_camera_x + 4 * s, in.word() & 0xFFFFF);
    wr32(player_state_camera_y + 4 * s, in.word() & 0xFFFFF);
    wr32(player_state_camera_param + 4 * s, static_cast<u32>(in.pixels()));
    wr32(player_state_body_offset + 4 * s, static_cast<u32>(in.pixels()));
  }
  for (u32 k = 0; k < 16; ++k) wr32(camera_orientation_lines_table + 4 * k, in.word());
  player_trail_powerup = in.byte() & 1;

  // The set leads to one animation, that to one slot and that to one frame, so anim and frame must
  // both be 0 for these actors.
  const u32 frame = take(36), slots = take(8), anims = take(8), set = take(sizeof(sprite_set));
  wr32(frame + 8, 1u << 16), wr32(frame + 12, 1u << 16);
  wr32(slots, frame), wr32(anims, slots);
  guest_write(set, sprite_set{anims, 0, 0, 1, 0});
  guest_write(actor_type_table, actor_type_entry{0, 0, 0, 0, 0, 0});
  u32 actors[6];
  for (u32& a : actors) {
    a = actor_spawn(0, in.pixels(), in.pixels(), set);
    // Stop here, because the next line dereferences the actor.
    if (a == 0) std::abort();
    actor* r = actor_at(a);
    r->anim = 0, r->frame = 0;
    // Changed only after the spawn, which used type 0, the one table entry written here.
    r->type = in.byte() & 1 ? 1 : 7;
    r->local0 = static_cast<i32>(in.word());  // barrier side, trigger values
    r->local1 = static_cast<i32>(in.word());
    r->local2 = static_cast<i32>(in.word());  // projection depth
    r->cull_margin = static_cast<i32>(in.word());
  }
  player_actor = actors[0];
  camera_follow_enabled = in.byte() & 1 ? 1 : 0;
  camera_position_x = in.pixels(), camera_position_y = in.pixels();
  // Starting from the player's own place, the first follow sees just the step made in the loop and
  // no jump from a stale position.
  camera_player_previous_x = actor_at(actors[0])->x, camera_player_previous_y = actor_at(actors[0])->y;
  camera_scroll_lock_x = in.byte() & 1 ? static_cast<i32>(in.word()) : 0;
  camera_scroll_lock_y = in.byte() & 1 ? static_cast<i32>(in.word()) : 0;
  camera_mode = static_cast<i32>(100 + in.byte() % 8);
  camera_zoom_min = static_cast<i32>(in.word()), camera_zoom_max = static_cast<i32>(in.word());
  // Target b is always a live actor; c and the chosen one may be 0.
  camera_target_b = actors[1], camera_target_c = in.byte() & 1 ? actors[2] : 0;
  camera_target_chosen = in.byte() & 1 ? actors[3] : 0;
  projection_centre_x = in.pixels(), projection_centre_y = in.pixels();
  level_id = in.byte() & 1 ? 0x3C : 0;

  // Setup takes at least 482 bytes, plus 4 for each scroll lock in use, so an input no longer than
  // that runs no frame. The end is tested only between frames: one that has begun finishes on
  // zeros.
  for (int f = 0; f < 24 && in.at < in.n; ++f) {
    actor* p = actor_at(actors[0]);
    p->state = in.byte() % 4;
    // A step of -128 to 127 pixels, added as unsigned so that passing the range wraps instead of
    // being signed overflow. Byte 0xFF adds 0xFFFF0000, one pixel back.
    p->x =
        static_cast<i32>(static_cast<u32>(p->x) + (static_cast<u32>(static_cast<int8_t>(in.byte())) << 16));
    p->y =
        static_cast<i32>(static_cast<u32>(p->y) + (static_cast<u32>(static_cast<int8_t>(in.byte())) << 16));
    p->support = in.byte() & 1 ? actors[1] : 0;
    // The state, place and support are set before this, so the mode and the follow work on the
    // same frame's player.
    camera_set_state_mode(actors[0]);
    camera_follow();
    screen_lock_barrier_hard_update(actors[3]);
    screen_lock_barrier_soft_update(actors[4]);
    scroll_lock_trigger_update(actors[5]);
    // A reset can land between any two frames' mode steps, not just before the first.
    if (in.byte() & 1) camera_script_reset();
    camera_mode_step();
    camera_apply_projection(actors[2]);
    // Read in its own statement because the order of evaluating arguments is unspecified; this
    // fixes which input word becomes which argument.
    const i32 x = static_cast<i32>(in.word());
    camera_unproject_x(x, static_cast<i32>(in.word()));
  }
  mach_leave();
  return 0;
}
