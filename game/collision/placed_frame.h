// Placed frames: an actor's current sprite frame put into the world with its flips, quarter
// turn and the positions of its ancestors; and quads, the four corners of a box scaled and
// turned by any angle, with their corner-containment test.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

#pragma pack(push, 1)
// One hitbox of sprite data, relative to the actor; the low 16 bits of x0 carry its kind.
struct hitbox_rect {
  i32 x0, y0, x1, y1;
};
struct placed_frame {
  u32 frame;     // frame record, 0 none
  u32 quadrant;  // 0, 0x400000, 0x800000 or 0xC00000
  i32 world_x, world_y;
  u32 flip_x, flip_y;                  // 0 or 1
  i32 box_x0, box_x1, box_y0, box_y1;  // world lines after flips, quarter turn and translation
};
struct quad_point {
  i32 x, y;
};
struct collision_quad {
  u32 frame;
  quad_point in[4];   // (x0, y0), (x1, y0), (x1, y1), (x0, y1)
  quad_point out[4];  // the same corners transformed
};
#pragma pack(pop)
static_assert(sizeof(hitbox_rect) == 16);
static_assert(sizeof(placed_frame) == 40 && offsetof(placed_frame, world_x) == 8 &&
              offsetof(placed_frame, flip_x) == 16 && offsetof(placed_frame, box_x0) == 24 &&
              offsetof(placed_frame, box_y1) == 36);
static_assert(sizeof(collision_quad) == 68 && offsetof(collision_quad, out) == 36);

inline constexpr u32 kHitboxListEnd = 0x80000000;
// The most records a frame's hitbox list may hold before its end word. A frame holds a handful
// of boxes; every test walks pairs of two lists, so a longer list is refused, not walked.
inline constexpr u32 kMaxHitboxes = 256;
inline constexpr u32 kQuarterTurn = 0x400000;
inline constexpr u32 kQuadrantMask = 0xC00000;
inline constexpr u32 kHalfQuarter = 0x200000;

// The box and hitbox list of a frame record: its first five words (x0 shares its word with the
// frame's flags, whose bit 1 says that the frame has a top profile).
struct frame_box {
  i32 x0, y0, x1, y1;
  u32 hitboxes;  // 0 none
};
frame_box frame_box_of(u32 frame);
inline constexpr u32 kFrameHasProfile = 2;

// 8.8 sine and cosine of an angle byte from the game's quarter wave.
i32 collision_sin8(u32 angle_byte);
inline i32 collision_cos8(u32 angle_byte) { return collision_sin8((angle_byte + 64) & 255); }
inline u32 angle_byte(i32 angle) { return (static_cast<u32>(angle) >> 16) & 255; }

// The actor's position plus those of all its ancestors; a chain longer than the actor pool
// (a cycle) is refused.
void actor_world_position(u32 actor, i32& x, i32& y);
// Number of records of a hitbox list before its end word; a list that leaves guest memory
// before its end, or holds more than kMaxHitboxes records, is refused, naming the frame.
u32 hitbox_count(u32 frame, u32 list);

u32 placed_frame_build(u32 actor, placed_frame* placed);
u32 placed_frame_rotate(placed_frame* placed);
void collision_transform_quad(collision_quad* quad, i32 world_x, i32 world_y, i32 centre_x, i32 centre_y,
                              i32 angle, i32 scale_x, i32 scale_y);
u32 collision_frame_quad(u32 actor, i32 centre_x, i32 centre_y, i32 angle, collision_quad* quad);
void collision_hitbox_quad(u32 actor, u32 rect, i32 centre_x, i32 centre_y, i32 angle, collision_quad* quad);
u32 collision_quad_overlap(const collision_quad* a, const collision_quad* b);

// A box turned by a quadrant as a placed frame's box is (bounds x0, x1, y0, y1 in place).
void quadrant_turn(u32 quadrant, i32& x0, i32& x1, i32& y0, i32& y1);
