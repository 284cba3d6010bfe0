// The player on the surfaces of solid actors and of the map: riding its carrier, clinging to a
// solid's sides and underside, the contact lines of its orientation and the per-frame test
// that it still holds its surface.
#pragma once

#include "game/switch_cases.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<i32> player_ride_frame{0x463AC8};  // frame_counter of the last ride
// Game data by the 16-way orientation index.
inline constexpr u32 surface_mark_table = 0x45A790;  // 16 words: the contact words to mark
inline constexpr u32 surface_rule_table = 0x45A7D0;  // 16 rows of {dx, dy, expected flags}

#pragma pack(push, 1)
struct surface_rule {
  i32 dx, dy;
  u32 expected;  // masked tile flags of a held surface
};
#pragma pack(pop)
static_assert(sizeof(surface_rule) == 12);

// The game's compiled switches: a byte per case index selects one of the case words, guest
// code addresses of the actions (game/switch_cases.h lists their cases).
struct surface_switch {
  u32 bytes;
  u32 count;  // case indices
  switch_cases::case_switch id;
  u32 words;
  u32 word_count;
};
constexpr surface_switch surface_switch_of(u32 bytes, u32 count, switch_cases::case_switch id) {
  return {bytes, count, id, switch_cases::words_of(id), switch_cases::info(id).entries};
}
inline constexpr surface_switch stick_attribute_cases =
    surface_switch_of(0x42230C, 35, switch_cases::case_switch::stick_attribute_cases);  // attributes 45-79
inline constexpr surface_switch stick_carrier_cases =
    surface_switch_of(0x4222E8, 15, switch_cases::case_switch::stick_carrier_cases);  // k 0-14
inline constexpr surface_switch stick_orientation_cases =
    surface_switch_of(0x42234C, 15, switch_cases::case_switch::stick_orientation_cases);
inline constexpr surface_switch cling_state_cases =
    surface_switch_of(0x421EEC, 22, switch_cases::case_switch::cling_state_cases);  // states 61-82
inline constexpr i32 kStickFirstAttribute = 45;
inline constexpr i32 kClingFirstState = 61;

// What a case word of those switches does: the three stick switches' cases are the first twelve
// in this order, the cling switch's the last two.
enum class surface_action : u8 {
  right_hold,
  underside_hold,
  left_hold,
  lost,
  step_left,
  step_right,
  step_up,
  step_down,
  orientation_step,
  pull_vertical,
  pull_horizontal,
  held,
  cling_go_on,
  cling_stop,
};
// The case of switch `sw` that does `action`.
switch_cases::switch_case surface_case(const surface_switch& sw, surface_action action);

// 8 x flip + eighths of a turn.
u32 orientation_index(u32 actor);

void player_ride_platform(u32 actor);
// side: 1 the solid's left side, 0 its right side, 2 its underside.
void player_cling_to_solid(u32 solid, u32 record, u32 side);
u32 player_mark_surface(u32 actor);
u32 player_stick_to_surface(u32 actor);
// The empty reaction the solids name where they want none.
void player_contact_noop(u32 solid, u32 record, u32 side, i32 top);
