// The spinning anchor: a level object turning on the spot that the player can latch onto.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Game data: per anchor index its point's offset from the anchor (16.16 px), and the frame
// steps forwards and backwards.
struct __attribute__((packed)) anchor_offset {
  i32 x, y;
};
static_assert(sizeof(anchor_offset) == 8);
inline constexpr u32 kAnchorRows = 4;  // the table ends where the ring's radius word begins
inline constexpr guest_array<anchor_offset, kAnchorRows> anchor_offset_table{0x460008};
inline constexpr guest_word<i32> anchor_spinner_step_forward{0x45FFE0};
inline constexpr guest_word<i32> anchor_spinner_step_backward{0x45FFE4};
inline constexpr i32 kAnchorFrames = 29;
inline constexpr u32 kAnchorGrabKind = 8;

// Fields (+156 flags, +160 anchor index).
inline constexpr u32 kAnchorFlags = 156, kAnchorIndex = 160;
inline constexpr u32 kAnchorTurnsForward = 1, kAnchorHidden = 2;

void anchor_spinner_contact(u32 anchor, u32 contact);
void anchor_spinner_draw(u32 anchor);
