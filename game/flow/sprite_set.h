// Sprite sets: the animations, frames, sprite pieces and animation scripts of one object kind,
// linked in place once their item has arrived (packed references turned into addresses, the
// pieces' graphics relocated, script labels made absolute), and their video-memory slots given
// back before their blocks are.
#pragma once

#include "runtime/types.h"

#pragma pack(push, 1)
struct sprite_set {
  u32 animations;  // list of animations; each a list of frames
  u32 scripts;     // list of scripts
  u32 has_table;   // non-zero when `table` holds a reference
  u32 reserved;
  u32 table;
};
struct sprite_frame {
  u32 flags;  // bit 0: `link_a` holds a reference; bit 1: `link_b` does
  u32 words[3];
  u32 extra;
  u32 boxes;   // box list record {last index, table of last index + 1 references}
  u32 pieces;  // list of pieces
  u32 link_a;
  u32 link_b;
};
struct sprite_piece {
  u32 words[2];
  u32 picture;  // sprite-graphics block
  u32 palette;  // after building: the palette's address + 4 (its handle)
};
#pragma pack(pop)
static_assert(sizeof(sprite_set) == 20 && sizeof(sprite_frame) == 36 && sizeof(sprite_piece) == 16);

inline constexpr u32 kScriptLabelMax = 65535;

// Links the set named by `set_ref` inside the item of block table `table`; gives the set's
// address. A second build leaves the set as it is.
u32 sprite_set_build(u32 table, u32 set_ref);
// Gives back the video-memory slots of a built set's pieces (picture, then palette).
void sprite_set_release(u32 set);
