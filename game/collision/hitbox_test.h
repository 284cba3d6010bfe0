// The default actor-against-actor test: frame boxes, then hitbox pairs, measured upright, by
// quarter turns or fully turned and scaled; the contact record both contact handlers receive;
// and the top profile of a frame that solids and contact handlers stand partners on.
#pragma once

#include <cstddef>

#include "game/collision/placed_frame.h"
#include "runtime/types.h"

#pragma pack(push, 1)
struct contact_record {
  u32 touching;  // 1: a pair of hitboxes touched; 0: only the frame boxes
  u32 turned;    // 1: from the turned test, which leaves both placed frames zero
  placed_frame own;
  placed_frame partner;
};
// A frame's top profile: one height byte per pixel column follows the header.
struct frame_top_profile {
  i32 x;       // column 0, relative to the actor's x (leftwards when the actor is x-flipped)
  i32 base_y;  // relative to the actor's y
  i32 count;
};
#pragma pack(pop)
static_assert(sizeof(contact_record) == 88 && offsetof(contact_record, own) == 8 &&
              offsetof(contact_record, partner) == 48);
static_assert(sizeof(frame_top_profile) == 12);

// The frame's top profile, 0 when it has none (no flag, or no columns).
u32 frame_profile(u32 frame);
inline frame_top_profile profile_at(u32 profile) { return guest_read<frame_top_profile>(profile); }
// Height byte of a column, 0 outside the profile; a column past guest memory is refused.
u32 profile_height(u32 profile, i32 column);

u32 collision_hitbox_test(u32 a, u32 b);
u32 collision_hitbox_test_quarter(u32 a, u32 b);
u32 collision_hitbox_test_rotated(u32 a, u32 b);
// 1 when the contact partner stands on or in the actor's profiled top.
u32 collision_contact_side(u32 actor, u32 record);
