// The game's user settings: 26 values of one registry key, read once at start and written
// back at start, when the main window goes and at shutdown.
#pragma once

#include <cstddef>

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<u32> option_effects{0x455000};
inline constexpr guest_word<u32> option_voice{0x455004};
inline constexpr guest_word<u32> option_music{0x455008};
inline constexpr guest_word<u32> effects_volume{0x45500C};
inline constexpr guest_word<u32> voice_volume{0x455010};
inline constexpr guest_word<u32> music_volume{0x455014};
inline constexpr guest_word<u32> joystick_id{0x455018};  // 0 the first joystick, -1 none
inline constexpr guest_word<u32> fullscreen_at_exit{0x45501C};
inline constexpr guest_word<i32> window_left{0x487F80};
inline constexpr guest_word<i32> window_top{0x487F84};
inline constexpr guest_word<i32> window_width{0x487A04};
inline constexpr guest_word<i32> window_height{0x487A08};
inline constexpr guest_word<i32> window_border_width{0x487768};
inline constexpr guest_word<double> settings_version{0x4879F8};
inline constexpr u32 dialog_info_text = 0x487750;  // 24 bytes

#pragma pack(push, 1)
struct key_binding {
  char text[20];  // display name
  u32 code;       // keyboard: virtual key in bits 0-7, key-message scan word in 16-31
  u32 control_id;
  char value_name[32];
};
#pragma pack(pop)
static_assert(sizeof(key_binding) == 60);
static_assert(offsetof(key_binding, code) == 20 && offsetof(key_binding, value_name) == 28);

inline constexpr u32 key_binding_table = 0x455490;  // 12 records: 0-7 keyboard, 8-11 joystick
inline constexpr u32 kKeyBindings = 12;
inline constexpr u32 kKeyboardBindings = 8;
inline constexpr u32 key_binding_at(u32 i) { return key_binding_table + 60 * i; }

void settings_load();
void settings_save();
