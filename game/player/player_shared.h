// Small helpers the player's state families share: the pad, the level map and units.
#pragma once

#include "game/actors/actor.h"
#include "game/collision/collision.h"
#include "game/flow/flow.h"
#include "game/platform/pad.h"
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
  kRunHeld = 8,
  kWhipPressed = 19,
  kJumpPressed = 20,
  kTonguePressed = 21,
};
inline bool pad(u32 n) { return guest_read<u8>(button_bytes + n) != 0; }
inline void pad_clear(u32 n) { wr8(button_bytes + n, 0); }

inline u32 level_map() { return level_record; }
inline bool facing_right(const actor* p) { return (p->flags & kActorFlipX) != 0; }

// Flag word 0 of the tile attribute entry for an attribute number.
inline u32 tile_flags(u32 attribute) {
  return rd32(tile_attribute_table + sizeof(tile_attribute_entry) * attribute);
}

}  // namespace player_detail
