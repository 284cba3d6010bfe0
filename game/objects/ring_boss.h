// The ring boss: a body led by its own script, a track strip held at the screen's centre, a
// tilted ring of six parts circling the body, and an arena that scrolls itself. Three placed
// controllers build it; all its state lives in fixed words of the game's data.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Actor types.
inline constexpr i32 kBossBodyType = 258;  // also the defeat burst
inline constexpr i32 kBossTrackType = 259;
inline constexpr i32 kBossRingPartType = 261;
inline constexpr i32 kBossRewardType = 114;

// Controller roles (+152).
inline constexpr i32 kBossRoleBody = 64;
inline constexpr i32 kBossRoleRing = 128;
inline constexpr i32 kBossRoleArena = 256;

// The encounter's words.
inline constexpr guest_word<i32> boss_b_defeat_countdown{0x464DB8};
inline constexpr guest_word<i32> arena_acceleration{0x464DD0};
inline constexpr guest_word<u32> boss_b_defeated{0x464DE0};
inline constexpr guest_word<i32> arena_top_speed{0x464E00};
inline constexpr guest_word<u32> boss_b_track{0x464E08};
inline constexpr guest_word<i32> arena_speed{0x464E0C};
inline constexpr guest_word<u32> boss_b_reward{0x464E10};
inline constexpr guest_word<u32> boss_b_body{0x464E14};
inline constexpr guest_word<u32> arena_drive{0x464E18};
inline constexpr guest_word<i32> arena_track_timer{0x460034};
// The ring's words.
inline constexpr u32 kRingParts = 6;
inline constexpr guest_array<u32, kRingParts> ring_parts{0x464DE8};
inline constexpr guest_word<u32> ring_rising{0x464DC0};
inline constexpr guest_word<u32> ring_dropping{0x464DDC};
inline constexpr guest_word<i32> ring_drop_velocity{0x464DD4};
inline constexpr guest_word<i32> ring_drop_acceleration{0x464DD8};
inline constexpr guest_word<i32> ring_drop{0x464E1C};
inline constexpr guest_word<u32> ring_spinning{0x464DCC};
inline constexpr guest_word<u32> ring_tilt_swing{0x464E04};
inline constexpr guest_word<u32> ring_tilt_direction{0x46002C};
inline constexpr guest_word<i32> ring_tilt{0x460030};
inline constexpr guest_word<u32> ring_ready{0x464E20};
inline constexpr guest_word<u32> ring_lunge{0x464DC8};
inline constexpr guest_word<i32> ring_lunge_velocity{0x464DBC};
inline constexpr guest_word<i32> ring_lunge_acceleration{0x464DC4};
inline constexpr guest_word<i32> ring_radius{0x460028};

inline constexpr i32 kRingRestRadius = 0x180000;  // 24 px
inline constexpr i32 kRingDropped = 0xDC0000;     // 220 px
inline constexpr i32 kRingLungeEnd = 0xC80000;    // 200 px
inline constexpr i32 kRingTiltLimit = 52;
inline constexpr i32 kRingAngleStep = 43;
inline constexpr i32 kRingFlash = 100;
inline constexpr i32 kArenaSpeedStopped = 1;
inline constexpr i32 kArenaAcceleration = 0x8000;
inline constexpr i32 kArenaTurnLeft = 0x1400000;   // 320 px
inline constexpr i32 kArenaTurnRight = 0x6400000;  // 1,600 px
inline constexpr i32 kScreenCentreX = 0xA00000;    // 160 px
inline constexpr i32 kTrackY = 0xE10000;           // 225 px
inline constexpr i32 kNeverCulled = 0x30000000;

// Signals read back by the body's script.
inline constexpr i32 kBossSignalDone = 201;
inline constexpr i32 kBossSignalLunge = 200;

// Effect values drawn in place of the palette position words.
inline constexpr u32 kBossFlashEffect = 0x1D001D00;
inline constexpr u32 kRingFrontEffect = 0x1F801C80;

// Sounds.
inline constexpr u32 kSoundRingRise = 274, kSoundRingSpin = 275, kSoundRingHit = 277;

// The command switch: the executable's jump table (entry v at +4v, v = 1..5) names one of the
// five action labels.
inline constexpr u32 boss_b_command_table = 0x43B86C;
inline constexpr u32 kBossCommands = 5;
inline constexpr u32 kBossActionStartDrive = 0x43B6C0;
inline constexpr u32 kBossActionRaiseRing = 0x43B6DE;
inline constexpr u32 kBossActionDropRing = 0x43B792;
inline constexpr u32 kBossActionDefeat = 0x43B7D6;
inline constexpr u32 kBossActionSetTopSpeed = 0x43B830;

inline constexpr u32 kBossBurstUpdateEntry = 0x43B510;
inline constexpr u32 kBossBodyDefeatDrawEntry = 0x43B550;

// Fields.
struct boss_b_fields {
  static constexpr u32 role = 152, command = 156, operand = 160, signal = 164, ticks = 176, screen_x = 172,
                       reward_definition = 180, flash = 184;
};
struct ring_part_fields {
  static constexpr u32 index = 152, angle = 156, previous_angle = 160;
};

void boss_b_body_controller_notify(u32 actor, u32 code);
void boss_b_controller_update(u32 actor);
void boss_b_defeat_spawn(u32 controller);
void boss_b_burst_update(u32 actor);
void boss_b_body_defeat_draw(u32 actor);
void boss_b_pinned_flash_draw(u32 actor);
void boss_b_script_contact(u32 actor, u32 other);
void boss_b_arena_controller_notify(u32 actor, u32 code);
void boss_b_arena_update(u32 actor);
void boss_b_track_draw(u32 actor);

void boss_b_ring_controller_notify(u32 actor, u32 code);
void boss_b_ring_update(u32 actor);
void boss_b_ring_part_draw(u32 part);
void boss_b_ring_part_contact(u32 part, u32 contact);
// The spin step of a frame at the arena's speed.
i32 ring_spin_step(i32 speed);
// The perspective scale of a ring part at depth z (16.16 px, towards the viewer positive).
i32 ring_depth_scale(i32 z);
