// The game's compiled switches whose case bodies no description places. Each switch's table in
// the executable holds, per entry, the code address of a case body; the behaviour of every case
// is known, but not which address is whose. A packager who knows the bodies' addresses for the
// supported release gives them to the build beside the routine addresses (TOV_ROUTINE_ADDRESSES,
// lines "case_name 0xADDRESS"); `tov --check` lists those still missing. The run-time table of
// the addresses and its lookup are game/platform/switch_cases.h.
//
// A table word the file names is answered by that case. Otherwise a switch answers as it can
// without the file: one answered by rank takes the table's distinct targets in ascending address
// order as its cases in the order listed here ("stated" where the game's description says so,
// "assumed" where that is a guess); any other answers its fallback and says so once.
#pragma once

#include "runtime/types.h"

namespace switch_cases {

enum class order : u8 { none, assumed, stated };

// S(name, words, entries, order, fallback): the switch `name` whose `entries` case words lie at
// guest address `words` in the executable's code, answered by `order`; `fallback` says what a
// word no case names does when no rank answers it.
// clang-format off
#define TOV_CASE_SWITCHES(S) \
  S(orientation_mode_table, 0x420750, 6, none, "the camera mode answers 6") \
  S(conveyor_case_table, 0x4210DC, 5, none, "the conveyor moves nothing") \
  S(stick_attribute_cases, 0x4222F8, 5, none, "the orientation step follows") \
  S(stick_carrier_cases, 0x4222CC, 7, none, "the hold is lost") \
  S(stick_orientation_cases, 0x422330, 7, none, "the hold is kept") \
  S(cling_state_cases, 0x421EDC, 4, none, "the cling goes on") \
  S(pause_command_cases, 0x409FB8, 7, assumed, "") \
  S(hub_arrival_cases, 0x42B73C, 7, assumed, "") \
  S(hub_walk_cases, 0x42CB7C, 8, assumed, "") \
  S(hub_state_cases, 0x42A534, 9, stated, "") \
  S(text_kind_cases, 0x40C4B4, 6, assumed, "") \
  S(boss_a_member_selection, 0x43A3F0, 8, assumed, "")

// C(switch, name): the cases of each switch, together and in the order the code numbers them
// (for a switch answered by rank, the order of their bodies' addresses that the rank takes).
#define TOV_SWITCH_CASES(C) \
  C(orientation_mode_table, orientation_facing) \
  C(orientation_mode_table, orientation_index16) \
  C(orientation_mode_table, orientation_quadrant) \
  C(conveyor_case_table, conveyor_none) \
  C(conveyor_case_table, conveyor_fast_left) \
  C(conveyor_case_table, conveyor_fast_right) \
  C(conveyor_case_table, conveyor_slow_left) \
  C(conveyor_case_table, conveyor_slow_right) \
  C(stick_attribute_cases, stick_attribute_right_hold) \
  C(stick_attribute_cases, stick_attribute_underside_hold) \
  C(stick_attribute_cases, stick_attribute_left_hold) \
  C(stick_attribute_cases, stick_attribute_lost) \
  C(stick_attribute_cases, stick_attribute_step_left) \
  C(stick_attribute_cases, stick_attribute_step_right) \
  C(stick_attribute_cases, stick_attribute_step_up) \
  C(stick_attribute_cases, stick_attribute_step_down) \
  C(stick_attribute_cases, stick_attribute_orientation_step) \
  C(stick_attribute_cases, stick_attribute_pull_vertical) \
  C(stick_attribute_cases, stick_attribute_pull_horizontal) \
  C(stick_attribute_cases, stick_attribute_held) \
  C(stick_carrier_cases, stick_carrier_right_hold) \
  C(stick_carrier_cases, stick_carrier_underside_hold) \
  C(stick_carrier_cases, stick_carrier_left_hold) \
  C(stick_carrier_cases, stick_carrier_lost) \
  C(stick_carrier_cases, stick_carrier_step_left) \
  C(stick_carrier_cases, stick_carrier_step_right) \
  C(stick_carrier_cases, stick_carrier_step_up) \
  C(stick_carrier_cases, stick_carrier_step_down) \
  C(stick_carrier_cases, stick_carrier_orientation_step) \
  C(stick_carrier_cases, stick_carrier_pull_vertical) \
  C(stick_carrier_cases, stick_carrier_pull_horizontal) \
  C(stick_carrier_cases, stick_carrier_held) \
  C(stick_orientation_cases, stick_orientation_right_hold) \
  C(stick_orientation_cases, stick_orientation_underside_hold) \
  C(stick_orientation_cases, stick_orientation_left_hold) \
  C(stick_orientation_cases, stick_orientation_lost) \
  C(stick_orientation_cases, stick_orientation_step_left) \
  C(stick_orientation_cases, stick_orientation_step_right) \
  C(stick_orientation_cases, stick_orientation_step_up) \
  C(stick_orientation_cases, stick_orientation_step_down) \
  C(stick_orientation_cases, stick_orientation_orientation_step) \
  C(stick_orientation_cases, stick_orientation_pull_vertical) \
  C(stick_orientation_cases, stick_orientation_pull_horizontal) \
  C(stick_orientation_cases, stick_orientation_held) \
  C(cling_state_cases, cling_go_on) \
  C(cling_state_cases, cling_stop) \
  C(pause_command_cases, pause_lives) \
  C(pause_command_cases, pause_item_5) \
  C(pause_command_cases, pause_item_4) \
  C(pause_command_cases, pause_item_6) \
  C(pause_command_cases, pause_item_2) \
  C(pause_command_cases, pause_item_8) \
  C(pause_command_cases, pause_no_hurt) \
  C(hub_arrival_cases, hub_arrival_voice_8) \
  C(hub_arrival_cases, hub_arrival_voice_46) \
  C(hub_arrival_cases, hub_arrival_voice_30) \
  C(hub_arrival_cases, hub_arrival_voice_39) \
  C(hub_arrival_cases, hub_arrival_voice_57) \
  C(hub_arrival_cases, hub_arrival_silent) \
  C(hub_walk_cases, hub_walk_animation_26) \
  C(hub_walk_cases, hub_walk_animation_23) \
  C(hub_walk_cases, hub_walk_animation_28) \
  C(hub_walk_cases, hub_walk_animation_22) \
  C(hub_walk_cases, hub_walk_animation_27) \
  C(hub_state_cases, hub_state_idle) \
  C(hub_state_cases, hub_state_opening) \
  C(hub_state_cases, hub_state_open) \
  C(hub_state_cases, hub_state_closing) \
  C(hub_state_cases, hub_state_closing_to_travel) \
  C(hub_state_cases, hub_state_travel) \
  C(hub_state_cases, hub_state_marker) \
  C(hub_state_cases, hub_state_item_opening) \
  C(hub_state_cases, hub_state_item_flying) \
  C(text_kind_cases, text_kind_own_small) \
  C(text_kind_cases, text_kind_string_table) \
  C(text_kind_cases, text_kind_record_table) \
  C(text_kind_cases, text_kind_own_picture) \
  C(text_kind_cases, text_kind_own_large) \
  C(boss_a_member_selection, chain_member_animation_2) \
  C(boss_a_member_selection, chain_member_animation_6) \
  C(boss_a_member_selection, chain_member_animation_1) \
  C(boss_a_member_selection, chain_member_animation_0) \
  C(boss_a_member_selection, chain_member_animation_5) \
  C(boss_a_member_selection, chain_member_head)
// clang-format on

#define TOV_SWITCH_ENUM(name, words, entries, order, fallback) name,
enum class case_switch : u8 { TOV_CASE_SWITCHES(TOV_SWITCH_ENUM) };
#undef TOV_SWITCH_ENUM
#define TOV_SWITCH_COUNT(name, words, entries, order, fallback) +1
inline constexpr u32 kSwitches = 0 TOV_CASE_SWITCHES(TOV_SWITCH_COUNT);
#undef TOV_SWITCH_COUNT

#define TOV_CASE_ENUM(sw, name) name,
enum switch_case : u16 { TOV_SWITCH_CASES(TOV_CASE_ENUM) kCases };
#undef TOV_CASE_ENUM

struct switch_info {
  const char* name;
  u32 words;    // guest address of the case words
  u32 entries;  // case words in the table
  order answer;
  const char* fallback;  // what a word no case names does, for a switch answered by no rank
  u32 first;             // its first case
  u32 cases;             // its number of cases
};
struct case_info {
  const char* name;
  case_switch of;
};

#define TOV_CASE_ROW(sw, name) case_info{#name, case_switch::sw},
inline constexpr case_info kCaseInfo[] = {TOV_SWITCH_CASES(TOV_CASE_ROW)};
#undef TOV_CASE_ROW

constexpr u32 first_case(case_switch s) {
  for (u32 c = 0; c < kCases; ++c)
    if (kCaseInfo[c].of == s) return c;
  return kCases;
}
constexpr u32 case_count(case_switch s) {
  u32 n = 0;
  for (const case_info& c : kCaseInfo) n += c.of == s ? 1 : 0;
  return n;
}
// Every switch's cases lie together, so a switch is a run of the case table.
constexpr bool cases_together() {
  for (u32 s = 0; s < kSwitches; ++s) {
    const u32 first = first_case(static_cast<case_switch>(s)), n = case_count(static_cast<case_switch>(s));
    if (n == 0) return false;
    for (u32 c = first; c < first + n; ++c)
      if (kCaseInfo[c].of != static_cast<case_switch>(s)) return false;
  }
  return true;
}
static_assert(cases_together(), "the cases of a switch are listed together");
inline constexpr u32 kMostEntries = 16;

#define TOV_SWITCH_ROW(name, words, entries, how, fallback) \
  switch_info{#name,                                        \
              words,                                        \
              entries,                                      \
              order::how,                                   \
              fallback,                                     \
              first_case(case_switch::name),                \
              case_count(case_switch::name)},
inline constexpr switch_info kSwitchInfo[] = {TOV_CASE_SWITCHES(TOV_SWITCH_ROW)};
#undef TOV_SWITCH_ROW

constexpr const switch_info& info(case_switch s) { return kSwitchInfo[static_cast<u32>(s)]; }
constexpr u32 words_of(case_switch s) { return info(s).words; }
// Case `position` (in the order listed) of switch `s`.
constexpr switch_case case_at(case_switch s, u32 position) {
  return static_cast<switch_case>(info(s).first + position);
}
// The position of case `c` among its switch's cases.
constexpr u32 position_of(switch_case c) { return c - info(kCaseInfo[c].of).first; }

}  // namespace switch_cases
