// The storm's objects: lightning that flashes the screen and claps thunder a second later, pulse
// objects that swing the screen tint while in view, rain of up to 64 drops across the view, and
// a few small handlers.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Lightning.
inline constexpr u32 kThunderSlots = 4;
inline constexpr guest_word<i32> lightning_frame{0x464798};
inline constexpr guest_word<i32> lightning_next_slot{0x464790};  // 0-3
inline constexpr guest_array<i32, kThunderSlots> thunder_frames{0x4647A0};
inline constexpr guest_word<i32> lightning_flash_on{0x45FFD4};
inline constexpr i32 kLightningChanceRange = 900;
inline constexpr i32 kThunderDelay = 30;
inline constexpr u32 kSoundThunder = 181, kSoundStrike = 180;

// Pulses.
inline constexpr guest_word<i32> pulse_in_view_count{0x464788};
inline constexpr guest_word<u32> pulse_singleton{0x464794};
inline constexpr guest_word<u32> pulse_second_singleton{0x4647B0};
inline constexpr guest_word<i32> pulse_second_word{0x46478C};
inline constexpr guest_word<i32> pulse_phase{0x45FFD8};
inline constexpr i32 kPulseFrames = 18;

// Rain: drop k at index k of each array.
inline constexpr u32 kRainDrops = 64;
inline constexpr guest_array<i32, kRainDrops> rain_variant{0x4647B8};
inline constexpr guest_array<i32, kRainDrops> rain_speed_y{0x4648B8};
inline constexpr guest_array<i32, kRainDrops> rain_x{0x4649B8};
inline constexpr guest_array<i32, kRainDrops> rain_speed_x{0x464AB8};
inline constexpr guest_array<i32, kRainDrops> rain_y{0x464BB8};
inline constexpr guest_array<i32, kRainDrops> rain_active{0x464CB8};
inline constexpr guest_word<i32> rain_density{0x45FFDC};

// Game data: the angles turn_flag_apply picks from.
inline constexpr u32 kTurnAngles = 8;
inline constexpr guest_array<i32, kTurnAngles> turn_angle_table{0x45FFE8};
inline constexpr u32 kTurnVoiceGroup = 73;

void lightning_init(u32 actor);
void lightning_update(u32 actor);
void pulse_singleton_notify(u32 actor, u32 code);
void pulse_notify(u32 actor, u32 code);
void pulse_update(u32 actor);
void rain_init(u32 actor);
void rain_update(u32 actor);
void rain_draw(u32 actor);
void turn_flag_apply(u32 actor);
void cull_only_update(u32 actor);
void weather_empty_handler();
