// Small helpers the player's state families share: the pad, the level map and units.
#pragma once

#include "game/actors/actor.h"
#include "game/collision/collision.h"
#include "game/collision/tile_map.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/platform/pad.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

namespace player_detail {

constexpr i32 px(i32 n) { return n * 0x10000; }

// Pad bytes by number: 0-14 held, 15 + n pressed this frame.
enum : u32 {
  kLeft = 0,
  kRight = 1,
  kUp = 2,
  kDown = 3,
  kJumpHeld = 5,
  kTongueHeld = 6,
  kRunHeld = 8,
  kWhipPressed = 19,
  kJumpPressed = 20,
  kTonguePressed = 21,
};
inline bool pad(u32 n) { return guest_read<u8>(button_bytes + n) != 0; }
inline void pad_clear(u32 n) { wr8(button_bytes + n, 0); }

inline u32 level_map() { return level_record; }
inline bool facing_right(const actor* p) { return (p->flags & kActorFlipX) != 0; }

inline void toggle_facing(actor* p) { p->flags += kActorFlipX; }
// The pad direction the player faces, and the other one.
inline u32 facing_pad(const actor* p) { return facing_right(p) ? kRight : kLeft; }
inline u32 other_pad(const actor* p) { return facing_right(p) ? kLeft : kRight; }

// Move: the speed step, then the horizontal tile probe.
inline void move_and_collide(u32 a) {
  player_move_horizontal(a);
  player_collide_horizontal(level_map(), a);
}
inline bool no_ground(u32 a) { return player_step_to_ground(level_map(), a) == 0; }

// The wall test: a blocking cell at the leading edge 24 px above the feet.
inline bool wall_ahead(u32 a) {
  player_probe_touched = 0;
  tile_probe_ahead(level_map(), a, routine_address::player_touch_callback, px(-24));
  return player_probe_touched != 0;
}

// Flag word 0 of the tile attribute entry for an attribute number; 0 past the table.
inline u32 tile_flags(u32 attribute) { return tile_flags_of_attribute(attribute); }

}  // namespace player_detail
