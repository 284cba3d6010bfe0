/*
 * Counts timer ticks and turns keyboard and joystick state into the game's control mask.
 * timer_tick also samples the joystick for the settings page, while input_read_controls samples
 * the devices when called. Its joystick directions depend on the ranges that
 * app_set_joystick_ranges derives from the device's capabilities, so those have to be set first.
 */
#include "game/platform/input.h"

#include "game/platform/display.h"
#include "game/platform/movie.h"
#include "game/platform/settings.h"
#include "game/routine_addresses.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/win32_constants.h"
#include "runtime/win32_records.h"

namespace {

constexpr u32 kJoyReturnButtons = 0x80;
// X (1), Y (2) and the buttons (0x80) together.
constexpr u32 kJoyReturnXYButtons = 131;
constexpr u32 kNoJoystick = 0xFFFFFFFFu;

// The control-mask bits of the eight key bindings and the four joystick button records.
constexpr u32 kKeyBits[8] = {kControlUp, kControlDown, kControlLeft, kControlRight,
                             0x0040,     0x0020,       0x0080,       0x0004};
// The third joystick record sets two bits, 0x0100 and 0x0080, where the seventh key sets 0x0080
// alone.
constexpr u32 kJoyButtonBits[4] = {0x0040, 0x0020, 0x0180, 0x0004};

// A zeroed JOYINFOEX in scratch, filled by joyGetPosEx (its result is not looked at).
JOYINFOEX joystick_read(u32 id, u32 flags) {
  const u32 mark = hle_scratch_mark();
  const u32 rec = hle_scratch(sizeof(JOYINFOEX));
  guest_rec<JOYINFOEX>(rec)->dwSize = sizeof(JOYINFOEX);
  guest_rec<JOYINFOEX>(rec)->dwFlags = flags;
  win32_call<"joyGetPosEx">(id, rec);
  const JOYINFOEX info = guest_read<JOYINFOEX>(rec);
  hle_scratch_release(mark);
  return info;
}

bool pressed_since_last_call(u32 vk) { return (win32_call<"GetAsyncKeyState">(vk) & 1) != 0; }
// The top bit of the 16-bit answer means the key is held now, which makes the value negative.
bool down(u32 vk) { return static_cast<i16>(win32_call<"GetAsyncKeyState">(vk)) < 0; }

}  // namespace

void timer_tick(u32, u32, u32, u32, u32) {
  tick_count = tick_count + 1;
  if (joystick_page_window != 0 && capture_joystick_id != kNoJoystick) {
    capture_tick_count = capture_tick_count + 1;
    // Samples on every tenth tick, about 170 ms apart, and posts the lowest pressed button counted
    // from 1: a mask of 0x6 posts 2.
    if (capture_tick_count > 9) {
      capture_tick_count = 0;
      const u32 buttons = joystick_read(capture_joystick_id, kJoyReturnButtons).dwButtons;
      if (buttons != 0)
        win32_call<"PostMessageA">(joystick_page_window.get(), kMsgJoystickButton,
                                   static_cast<u32>(__builtin_ctz(buttons)) + 1, 0);
    }
  }
  if (movie_window != 0) movie_timeout_tick();
}
RECOMP_STDCALL(routine_address::timer_tick, timer_tick);

u32 input_read_controls(u32) {
  if (window_focused == 0) return 0;
  // A typed character is used once and outranks the arrow keys; otherwise the first arrow found
  // pressed wins.
  const u8 typed = typed_char;
  menu_key = typed;
  if (typed != 0) {
    typed_char = 0;
  } else {
    for (const u32 vk : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) {
      if (pressed_since_last_call(vk)) {
        menu_key = static_cast<u8>(vk);
        break;
      }
    }
  }
  u32 mask = 0;
  if (bindings_suspended == 0) {
    for (u32 i = 0; i < kKeyboardBindings; ++i)
      if (down(rd8(key_binding_at(i) + offsetof(key_binding, code)))) mask |= kKeyBits[i];
  }
  if (joystick_id != kNoJoystick) {
    const JOYINFOEX j = joystick_read(joystick_id, kJoyReturnXYButtons);
    for (u32 i = 0; i < 4; ++i)
      if (rd32(key_binding_at(kKeyboardBindings + i) + offsetof(key_binding, code)) & j.dwButtons)
        mask |= kJoyButtonBits[i];
    if (j.dwYpos < joystick_half_range_y - joystick_dead_zone_y) mask |= kControlUp;
    if (joystick_half_range_y + joystick_dead_zone_y < j.dwYpos) mask |= kControlDown;
    if (j.dwXpos < joystick_half_range_x - joystick_dead_zone_x) mask |= kControlLeft;
    if (joystick_half_range_x + joystick_dead_zone_x < j.dwXpos) mask |= kControlRight;
  }
  return mask;
}

void app_set_joystick_ranges(u32 caps) {
  const JOYCAPSA c = guest_read<JOYCAPSA>(caps);
  joystick_half_range_x = (c.wXmax - c.wXmin) >> 1;
  joystick_half_range_y = (c.wYmax - c.wYmin) >> 1;
  // A range of 0 to 65535 gives a half range of 32767 and a dead zone of 13107: left or up starts
  // below 19660, right or down above 45874.
  joystick_dead_zone_x = (c.wXmax - c.wXmin) / 5;
  joystick_dead_zone_y = (c.wYmax - c.wYmin) / 5;
}
