// The chain boss: eight actors (head, six segments, tail) that lunge between points of the
// level, the body following the head's trail, a shadow that draws widened and displaced copies
// of them, an arena actor that holds the scroll, and the controller's encounter states up to
// the exit of the level. One encounter at a time: its state is one block of the game's data.
#pragma once

#include <cstddef>

#include "game/switch_cases.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 kBossAType = 315;
inline constexpr u32 kBossAMembers = 8;  // 0 head .. 7 tail
inline constexpr u32 kBossATail = 7;
inline constexpr u32 kBossACandidates = 5;
inline constexpr u32 kBossAPoses = 10;
inline constexpr i32 kBossABuildKind = 3;  // the controller's per-type word +172

#pragma pack(push, 1)
struct boss_a_block {
  i32 tick;                         // controller updates since the build
  i32 length;                       // L, 16.16 px
  i32 positions[kBossAMembers][4];  // P[k]: two previous positions {x1, y1, x2, y2}, newer first
  i32 lunge_angle;                  // 256 steps per turn
  i32 end_timer;
  i32 poses[kBossAMembers][3];          // H[k]: the last three poses, newest first
  u32 chain[kBossAMembers];             // boss_a_chain: member k, 0 the head
  i32 candidates[kBossACandidates][2];  // {column, row}
  i32 speed;
  i32 acceleration;
  i32 heights[kBossAMembers][4];  // A[k]: the last four heights, newest first
  u8 unused[16];
  i32 phase;  // boss_a_phase
  i32 origin_x;
  i32 reach;  // boss_a_reach
  i32 origin_y;
  i32 hit_flag;  // boss_a_hit_flag
  u32 head;
};
#pragma pack(pop)
static_assert(sizeof(boss_a_block) == 0x1E8);
static_assert(offsetof(boss_a_block, lunge_angle) == 0x88);
static_assert(offsetof(boss_a_block, poses) == 0x90);
static_assert(offsetof(boss_a_block, chain) == 0xF0);
static_assert(offsetof(boss_a_block, candidates) == 0x110);
static_assert(offsetof(boss_a_block, speed) == 0x138);
static_assert(offsetof(boss_a_block, heights) == 0x140);
static_assert(offsetof(boss_a_block, phase) == 0x1D0);
static_assert(offsetof(boss_a_block, hit_flag) == 0x1E0);

inline constexpr u32 boss_a_state = 0x464520;
inline boss_a_block* boss_a_state_block() { return guest_rec<boss_a_block>(boss_a_state); }
inline constexpr guest_array<u32, kBossAMembers> boss_a_chain{boss_a_state + offsetof(boss_a_block, chain)};
inline constexpr guest_word<i32> boss_a_phase{boss_a_state + offsetof(boss_a_block, phase)};
inline constexpr guest_word<i32> boss_a_reach{boss_a_state + offsetof(boss_a_block, reach)};
inline constexpr guest_word<i32> boss_a_hit_flag{boss_a_state + offsetof(boss_a_block, hit_flag)};

// Encounter states.
inline constexpr i32 kBossAPhasePick = 0, kBossAPhaseLunge = 1, kBossAPhasePause = 2, kBossAPhaseFirst = 3,
                     kBossAPhaseFinalSetUp = 4, kBossAPhaseFinal = 5, kBossAPhaseHold = 6,
                     kBossAPhaseDone = 7;

// Fields of the boss's actors, over the actor record's per-type words.
struct boss_a_fields {
  static constexpr u32 member = 156, pose = 160, build_kind = 172;
};

// Game data: the lunge points ({column, row} words, ascending by row), the frames by pose, the
// arena's tick and the pause countdown (their first values are the game's), and the selection
// of member animations (labels of the game's code, one per member).
inline constexpr u32 boss_a_point_table = 0x45FB10;
inline constexpr u32 kBossAPoints = 100;
inline constexpr u32 boss_a_head_frames = 0x45FF10;
inline constexpr u32 boss_a_body_frames = 0x45FF38;
inline constexpr u32 boss_a_tail_frames = 0x45FF60;
inline constexpr u32 boss_a_member2_frames = 0x45FF88;
inline constexpr guest_word<i32> boss_a_arena_tick{0x45FFB0};
inline constexpr guest_word<i32> boss_a_pause_countdown{0x45FFB4};
inline constexpr u32 boss_a_member_selection =
    switch_cases::words_of(switch_cases::case_switch::boss_a_member_selection);

// Handlers the boss writes into its actors.
inline constexpr u32 kBossAShadowDrawEntry = 0x43A160;
inline constexpr u32 kBossAArenaUpdateEntry = 0x43A1F0;
inline constexpr u32 kBossAParticleUpdateEntry = 0x439460;

// Member k of the chain while its record is live (not removed, of the boss's type, its index
// k), else 0; a word that fails is cleared.
u32 boss_a_member(u32 k);
// Some member of the chain is live: it was built and not lost with an earlier level.
bool boss_a_chain_live();
// The build of the encounter by its controller: the chain whole or not at all (then the chain
// words are 0), the shadow and the arena actor when records are left for them.
void boss_a_build(u32 controller);
// The sine of t steps of 256 per turn, t within -256 .. 256, from the quarter-wave table.
i32 boss_a_sine(i32 t);

void boss_a_controller_notify(u32 actor, u32 code);
void boss_a_chain_reset(i32 x, i32 y);
void boss_a_motion_reset();
i32 sine_arc(i32 a, i32 b, i32 c);

u32 boss_a_lunge_update();
void boss_a_chain_step(u32 member);
void boss_a_particle_spawn(u32 actor);
void boss_a_particle_update(u32 particle);

void boss_a_controller_update(u32 actor);
// Four guest words take column 1, row 1, column 2, row 2 (all -1 without two candidates).
void boss_a_pick_points(u32 column1, u32 row1, u32 column2, u32 row2);
void boss_a_arena_update(u32 actor);

void boss_a_segment_draw(u32 actor);
void boss_a_shadow_draw(u32 shadow);
void boss_a_segment_contact(u32 actor, u32 contact);
