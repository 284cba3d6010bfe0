// The multimedia-timer tick and control reading: the game's 17 ms heartbeat, and the player's
// keys and joystick read into a control mask.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<u32> joystick_page_window{0x488004};  // the settings page while open
inline constexpr guest_word<u32> capture_joystick_id{0x47F050};   // -1: none
inline constexpr guest_word<u32> capture_tick_count{0x4626B4};
inline constexpr guest_word<u32> window_focused{0x454FC0};
inline constexpr guest_word<u8> typed_char{0x48800C};
inline constexpr guest_word<u8> menu_key{0x487FD4};
inline constexpr guest_word<u32> bindings_suspended{0x487FF8};

inline constexpr u32 kMsgJoystickButton = 0x590;

// The joystick found at start-up and its ranges.
inline constexpr guest_word<u32> joystick_present{0x454FC4};
inline constexpr guest_word<u32> joystick_half_range_x{0x487BC4};
inline constexpr guest_word<u32> joystick_half_range_y{0x487BC8};
inline constexpr guest_word<u32> joystick_dead_zone_x{0x487C58};
inline constexpr guest_word<u32> joystick_dead_zone_y{0x487C54};
// Sets the four range words above from the joystick's capabilities (a guest JOYCAPSA).
void app_set_joystick_ranges(u32 caps);

// control_mask bits.
enum : u32 {
  kControlUp = 0x1000,
  kControlDown = 0x4000,
  kControlLeft = 0x8000,
  kControlRight = 0x2000,
};

// The periodic timer's callback (five stdcall arguments, all ignored).
void timer_tick(u32 timer_id, u32 message, u32 user, u32 reserved1, u32 reserved2);
// The controls now, as a control mask; 0 while the main window lacks the focus.
u32 input_read_controls(u32 unused = 0);
