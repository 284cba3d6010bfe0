// Screen-lock barriers, which stop the player camera at lines of the map, and the scroll-lock
// triggers that start or stop forced scrolling while they are in view.
#pragma once

#include <cstddef>

#include "runtime/types.h"

#pragma pack(push, 1)
// The per-type words of a barrier actor, from +152.
struct barrier_words {
  i32 side;  // 0 left line, 1 right, 2 top, 3 bottom
  i32 unused156[3];
  i32 screen_x;  // x - camera x before the step (after an x clamp: x - camera_previous x)
  i32 screen_y;
  i32 camera_x;  // the camera after the step
  i32 camera_y;
};
// The per-type words of a trigger, from +152: its values for camera_scroll_lock.
struct trigger_words {
  i32 scroll_x, scroll_y;
};
#pragma pack(pop)
static_assert(sizeof(barrier_words) == 32 && offsetof(barrier_words, screen_x) == 168 - 152 &&
              offsetof(barrier_words, camera_y) == 180 - 152);
static_assert(sizeof(trigger_words) == 8);
inline constexpr u32 kBarrierWords = 152;

inline constexpr u32 kCreepingBarrierLevel = 0x3C;  // its hard left barriers advance 1 px a frame

void screen_lock_barrier_step(u32 barrier, u32 hard);
void screen_lock_barrier_hard_update(u32 barrier);
void screen_lock_barrier_soft_update(u32 barrier);
void screen_lock_barrier_notify(u32 barrier, u32 code);
void scroll_lock_trigger_update(u32 trigger);
