// Frame pacing: one frame per 33 ms of the multimedia clock.
#include "game/platform/display.h"
#include "runtime/recomp.h"

u32 display_pace_frame() {
  u32 now = win32_call<"timeGetTime">();
  if (frame_deadline == 0) {
    frame_deadline = now;
    return 1;
  }
  frame_deadline = frame_deadline + kFramePeriodMs;
  const i32 late = static_cast<i32>(now - frame_deadline);
  if (late >= kCatchUpLimitMs) {
    // Far behind: restart the schedule from the present instead of racing to catch up.
    frame_deadline = now;
    return 1;
  }
  if (late < 0) {
    while (static_cast<i32>(now) < static_cast<i32>(frame_deadline.get())) {
      win32_call<"Sleep">(frame_deadline - now);
      now = win32_call<"timeGetTime">();
    }
    return 1;
  }
  // Behind but catching up: the deadline stays, so the next frames gain 33 ms each.
  return late < kDrawLimitMs ? 1 : 0;
}

u32 timer_get_ticks() { return tick_count; }
