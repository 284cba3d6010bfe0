// The hub's set-up and its controller: the item strip that opens levels, the items that fly in
// when the player comes back, the marker of a newly opened entrance; the queries over the actor
// lists and the progress bytes; the entrances' handlers.
#include "game/flow/hub.h"

#include <algorithm>
#include <cstdio>

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/actors/sfx.h"
#include "game/collision/fixed.h"
#include "game/collision/player_camera.h"
#include "game/flow/cycle.h"
#include "game/flow/flow.h"
#include "game/flow/frame.h"
#include "game/flow/progress.h"
#include "game/objects/progress.h"
#include "game/objects/static_noise.h"
#include "game/platform/app_words.h"
#include "game/platform/input.h"
#include "game/platform/pad.h"
#include "game/platform/switch_cases.h"
#include "game/platform/ui_strings.h"
#include "game/platform/voice.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

// Runs the hub's item strip as a state machine kept in the words of a controller actor, which
// hub_setup spawns and hub_controller_update steps. Idle state 0 looks at one pending word per
// frame and leads to three loops back to itself: the strip opened by the user (1, 2, 3, or 4 and 5
// after a choice), the entrance marker (6), and an item flying in (7, 8). The strip lists the
// levels whose value byte is non-zero, so code that changes those bytes must also recount.
// Entrances and signs are found by walking the actor lists, and an entrance's look follows its
// level's kLevelOpen bit.
u32 g_hub_menu_active = 0;
u32 g_hub_hint_32_shown = 0, g_hub_hint_33_shown = 0, g_hub_hint_34_shown = 0;
u32 g_hub_hint_frame = 0;
// hub_entrance_refresh writes 0 for an open level and -1 for one that is not, and
// hub_entrance_check writes 1 when the level has opened since. Entrances without
// kEntranceMirrorState leave it alone.
i32 g_hub_entrance_state = 0;
u32 g_hub_mode = 0;
u32 g_hub_teleport_target = 0;
i32 g_hub_transition_counter = 0;
i32 g_hub_walk_step = 0;
hub_walk_segment g_hub_walk = {};
u8 g_hub_icon_frames[kHubLevels] = {};
u8 g_hub_icon_countdown[kHubLevels] = {};
u32 g_hub_beam_index = 0;

namespace {

// Returns the hub's host words to their start values on a runtime reset. hub_setup leaves the
// three hint flags alone, so a hint already given is not repeated on the next visit to the hub;
// this is where they are cleared. A new host word of the hub needs a line here too.
void hub_reset() {
  g_hub_menu_active = 0;
  g_hub_hint_32_shown = g_hub_hint_33_shown = g_hub_hint_34_shown = 0;
  g_hub_hint_frame = 0;
  g_hub_entrance_state = 0;
  g_hub_mode = 0;
  g_hub_teleport_target = 0;
  g_hub_transition_counter = 0;
  g_hub_walk_step = 0;
  g_hub_walk = {};
  std::fill(std::begin(g_hub_icon_frames), std::end(g_hub_icon_frames), u8{0});
  std::fill(std::begin(g_hub_icon_countdown), std::end(g_hub_icon_countdown), u8{0});
  g_hub_beam_index = 0;
}
TOV_ON_RESET(hub_reset);

constexpr i32 kOne = 0x10000;
// The 19 units above 54.0 are the same rounding term that take_item adds to the X target before
// dividing by 20.
constexpr i32 kIconY = 0x360013;  // where an arriving icon lands (just below 54.0)
constexpr u32 kEffectStrip = 72, kEffectChosen = 99, kEffectShown = 100, kEffectEntranceOpens = 101;
constexpr u32 kSfxLevel = 255;
constexpr u32 kKindFree = 4, kKindEntrance = 3;
constexpr u8 kKeyTab = 9, kKeyEnter = 13, kKeyEscape = 27;
constexpr u32 kSlotLeft = 0, kSlotRight = 1, kSlotConfirm = 5, kSlotStrip = 6, kSlotRestartA = 8,
              kSlotRestartB = 9;
// Indexed by the case that hub_setup gets from the arrival table, hence its check that the case is
// below 5.
constexpr u32 kArrivalGroups[5] = {8, 46, 30, 39, 57};

// Signed reads, so that -1 markers and positions left of or above the screen compare as negative
// numbers.
i32 word(u32 a, u32 off) { return static_cast<i32>(rd32(a + off)); }
void set_word(u32 a, u32 off, i32 v) { wr32(a + off, static_cast<u32>(v)); }

bool pressed(u32 slot) { return rd8(button_bytes + kButtonPressed + slot) != 0; }
bool held(u32 slot) { return rd8(button_bytes + kButtonHeld + slot) != 0; }
void effect(u32 n) { sfx_play(n, kSfxLevel); }

// Words the hub cannot take are dropped with a line whatever the debug switch says.
void hub_drop_line(const char* what, i32 value) { std::fprintf(stderr, "[tov] hub: %s %d\n", what, value); }

// The range guard for the per-level progress arrays. An entrance without a level holds -1 and
// fails it.
bool is_level(i32 level) { return level >= 0 && level < static_cast<i32>(kHubLevels); }
bool is_slot_level(i32 level) {
  return level >= static_cast<i32>(kSlotLevelFirst) && level <= static_cast<i32>(kSlotLevelLast);
}
// ORs the bit in, so the level's other progress bits survive and opening twice changes nothing.
void open_level(i32 level) {
  if (is_level(level)) level_progress.set(level, static_cast<u8>(level_progress.get(level) | kLevelOpen));
}

i32 type_of(u32 a) { return actor_at(a)->type; }

void recount(u32 c) { set_word(c, kHubCount, static_cast<i32>(hub_count_listed())); }

// A chosen slot entrance leads to the chosen level from now on, and its sign shows it.
void retarget_slot_entrance(u32 entrance, i32 level) {
  // The sign is looked up by the entrance's old level, so this must come before that word is
  // overwritten.
  const u32 sign = hub_find_sign(static_cast<u32>(word(entrance, kEntranceLevel)));
  set_word(entrance, kEntranceLevel, level);
  if (sign == 0) return;
  // The level goes into the high half, where hub_find_sign compares it; the low half is kept.
  set_word(sign, kSignLevel, (word(sign, kSignLevel) & 0xFFFF) | level << 16);
  set_word(sign, kSignNibble, (word(sign, kSignNibble) & ~0xF) | (level & 15));
  // Slot levels 49 to 54 have low nibbles 1 to 6, which index these tables.
  const i32 t1 = hub_sign_first_frames.get(level & 15), t2 = hub_sign_frame_counts.get(level & 15);
  // Packs t1 into the low half and t1 - 1 + t2 into the high half: with t1 = 10 and t2 = 4 the
  // word holds 13 above 10, the two ends of a run of four.
  set_word(sign, kSignLook, static_cast<i32>(static_cast<u32>(wadd(wsub(t1, 1), t2)) << 16 | (t1 & 0xFFFF)));
  actor_at(sign)->frame = t1;
  set_word(sign, kSignStep, static_cast<i32>(static_cast<u32>(t1) << 16));
}

// --- state 0: one pending word
void take_item(u32 c, u32 w) {
  const i32 level = static_cast<i32>(pending_level(w));
  // The stored value is 1 to 16, so the level counts as listed from here on. For the word
  // 0x01003500 the top byte is 1 and the value becomes 2. This must come before recount and
  // hub_item_row, which look for non-zero values.
  level_progress_values.set(level, static_cast<u8>(((w >> 24) & 15) + 1));
  level_progress.set(level,
                     static_cast<u8>(level_progress.get(level) | hub_item_kind_bits.get(pending_kind(w))));
  set_word(c, kHubItemLevel, level);
  set_word(c, kHubStripTarget, kStripShown);
  recount(c);
  g_hub_menu_active = 1;
  set_word(c, kHubState, 7);
  // An item taken while the strip is still fully out from the one before makes no second opening
  // sound.
  if (word(c, kHubStripY) != kStripShown) effect(kEffectStrip);
  // The cursor goes to the item's own row before hub_item_x is asked. For a listed row r that
  // gives (4 - r + r) * 40, so the icon flies to x = 160.0.
  set_word(c, kHubCursor, static_cast<i32>(hub_item_row(c, level)));
  if (const u32 origin = hub_find_type(kTypeItemOrigin); origin != 0) {
    set_word(c, kHubItemX, actor_at(origin)->x);
    set_word(c, kHubItemY, actor_at(origin)->y);
  } else {
    hub_debug("no item origin (type 223) for level", level);
  }
  const i32 target = hub_item_x(c, level);
  set_word(c, kHubItemTargetX, target);
  // One twentieth of the way per frame. For a target to the right of the start, the added 19
  // rounds the step up, so twenty steps do not stop short of it.
  set_word(c, kHubItemStepX, wsub(wadd(target, 19), word(c, kHubItemX)) / 20);
  set_word(c, kHubItemStepY, wsub(kIconY, word(c, kHubItemY)) / 20);
  set_word(c, kHubItemCountdown, 20);
  set_word(c, kHubItemScale, 0x4000);
}

void take_entrance_marker(u32 c) {
  // The controller stays in state 0, and the pending word is used up without a marker.
  if (hub_no_password != 0) return;
  set_word(c, kHubStripTarget, kStripHidden);
  set_word(c, kHubState, 6);
  effect(kEffectStrip);
  set_word(c, kHubMarkerX, 160 * kOne);
  set_word(c, kHubMarkerY, 80 * kOne);
  set_word(c, kHubMarkerScale, kOne);
  set_word(c, kHubMarkerCountdown, 50);
  if (const u32 marked = hub_find_marked_entrance(); marked != 0) {
    // 0x9FFFED is 160.0 less 19 units and 0x4FFFED is 80.0 less 19, so this is the distance from
    // the marker's start to the entrance, plus 19 for rounding, over 20.
    set_word(c, kHubMarkerStepX, wsub(actor_at(marked)->x, 0x9FFFED) / 20);
    set_word(c, kHubMarkerStepY, wsub(actor_at(marked)->y, 0x4FFFED) / 20);
  } else {
    // With no marked entrance the marker drops straight down, two pixels per frame.
    set_word(c, kHubMarkerStepX, 0);
    set_word(c, kHubMarkerStepY, 2 * kOne);
  }
}

void idle_frame(u32 c) {
  if (pressed(kSlotStrip) || menu_key == kKeyTab) {
    g_hub_menu_active = 1;
    set_word(c, kHubStripTarget, kStripShown);
    set_word(c, kHubState, 1);
    effect(kEffectStrip);
    return;
  }
  // States 6 and 8 can return here with the strip still on its way out, so idling goes on sliding
  // it. Clearing the menu flag below also ends an item's arrival, since state_item_flight does not
  // clear it.
  hub_strip_slide(c);
  g_hub_menu_active = 0;
  if (word(c, kHubCount) > 0 && word(c, kHubStripY) == kStripHidden && g_hub_hint_32_shown == 0 &&
      new_game_flag != 0) {
    g_hub_hint_32_shown = 1;
    menu_box_spawn(hub_text_32, 160 * kOne, 110 * kOne, 1);
  }
  if (level_id == kHubLevel && collectible_status(21) != 0) open_level(52);
}

// Pending words come before user input: idle_frame, and with it the strip key, runs only when the
// word is of the free kind. The level is checked before the kind, so an entrance word with a level
// of 144 or more is dropped as well.
void state_idle(u32 c) {
  const u32 w = pending_collectible_drop();
  const u32 kind = pending_kind(w);
  if (kind == kKindFree) {
    idle_frame(c);
  } else if (pending_level(w) >= kHubLevels) {
    hub_drop_line("pending item for no level dropped, level", static_cast<i32>(pending_level(w)));
  } else if (kind == kKindEntrance) {
    take_entrance_marker(c);
  } else if (kind < hub_item_kind_bits.size()) {
    take_item(c, w);
  } else {
    hub_drop_line("pending word of unknown kind dropped, kind", static_cast<i32>(kind));
  }
}

// --- state 2: the open strip
void confirm(u32 c) {
  const i32 cursor = word(c, kHubCursor);
  // Row 0 lies before the first listed level; confirming there shows the hint again instead of
  // travelling.
  if (cursor == 0) {
    menu_box_spawn(hub_text_33, 160 * kOne, 110 * kOne, 2);
    return;
  }
  if (cursor < 1 || word(c, kHubCount) <= 0) return;
  // The cursor counts listed levels from the list base, in the same order as hub_item_row: with
  // base 0 and cursor 2 this is the second listed level after level 0.
  const i32 level = hub_nth_listed(0, static_cast<u32>(wadd(word(c, kHubListBase), cursor)));
  if (level < 0) {
    hub_debug("no listed level at cursor", cursor);
    return;
  }
  if (level == static_cast<i32>(level_id.get())) return;
  if (held(kSlotRestartA) && held(kSlotRestartB)) restart_points.set(level, 0);
  u32 entrance = hub_find_entrance(static_cast<u32>(level));
  // Away from level 55, a slot level without an entrance of its own borrows that of another slot
  // level. state_travel later points that entrance at the chosen level.
  if (entrance == 0 && level_id != kHubLevel && is_slot_level(level))
    entrance = hub_find_other_slot_entrance();
  if (entrance == 0) {
    hub_debug("no entrance for level", level);
    return;
  }
  effect(kEffectChosen);
  set_word(c, kHubChosenLevel, level);
  set_word(c, kHubStripTarget, kStripHidden);
  set_word(c, kHubChosenEntrance, static_cast<i32>(entrance));
  set_word(c, kHubState, 4);
  effect(kEffectStrip);
}

// One action per frame, with closing taking precedence over moving and moving over confirming. The
// cursor stops at 0 and at the number of listed levels. The typed code is handled afterwards, so
// it can replace the state just set.
void state_open(u32 c) {
  const u8 key = menu_key;
  if (pressed(kSlotStrip) || key == kKeyTab || key == kKeyEscape) {
    set_word(c, kHubStripTarget, kStripHidden);
    effect(kEffectStrip);
    set_word(c, kHubState, 3);
  } else if (pressed(kSlotLeft)) {
    set_word(c, kHubCursor, std::max(wsub(word(c, kHubCursor), 1), 0));
  } else if (pressed(kSlotRight)) {
    set_word(c, kHubCursor, std::min(wadd(word(c, kHubCursor), 1), word(c, kHubCount)));
  } else if (pressed(kSlotConfirm) || key == kKeyEnter) {
    confirm(c);
  }

  // The secret codes typed at the title.
  const u8 code = typed_word;
  if (code == 0) {
    // The match function answers false throughout, so the search visits the whole of the lists and
    // opens the level of each entrance on the map.
    hub_find_actor([](u32 a) {
      if (type_of(a) == static_cast<i32>(kTypeEntrance)) open_level(word(a, kEntranceLevel));
      return false;
    });
    set_word(c, kHubStripTarget, kStripHidden);
    set_word(c, kHubState, 3);
    effect(kEffectStrip);
    hub_no_password = 1;
    // Puts the word back to its neutral value, so the code acts once and not again on the next
    // frame with the strip open.
    typed_word = kNoTypedWord;
  } else if (code == 1) {
    level_change_kind = 1;
    hub_no_password = 1;
    typed_word = kNoTypedWord;
    // game_run_frame compares this word with its value at the level's start and answers 0 when
    // they differ, which is how the change ends play of the level.
    play_substate = 0;
  }
}

// Waits for the timer that state 4 set to 30; it only tests the word and does not count it down.
// After that an ordinary level loses its value byte and so leaves the strip, while a slot level
// stays listed and has its entrance retargeted.
void state_travel(u32 c) {
  if (word(c, kHubTravelTimer) != 0) return;
  const i32 level = word(c, kHubChosenLevel);
  if (is_level(level)) {
    open_level(level);
    if (!is_slot_level(level)) {
      level_progress_values.set(level, 0);
    } else if (const u32 entrance = static_cast<u32>(word(c, kHubChosenEntrance)); entrance != 0) {
      retarget_slot_entrance(entrance, level);
    }
  }
  set_word(c, kHubChosenEntrance, 0);
  // Needed because clearing the value byte above may have shortened the list. The cursor then goes
  // back to row 0, since its old row may be gone.
  recount(c);
  set_word(c, kHubCursor, 0);
  set_word(c, kHubState, 0);
  g_hub_menu_active = 0;
}

// The countdown starts at 50. The marker stands still while it falls to 21, then moves on the
// frames that bring it to 20 down to 0. Those 21 moves shrink the scale from 0x10000 to 0x14BC.
void state_marker(u32 c) {
  hub_strip_slide(c);
  i32 countdown = word(c, kHubMarkerCountdown);
  if (countdown == 0) {
    set_word(c, kHubState, 0);
    return;
  }
  // Shown above the marker, which is still at its start then.
  if (countdown == 25)
    menu_box_spawn(hub_text_35, word(c, kHubMarkerX), wsub(word(c, kHubMarkerY), 24 * kOne), 0);
  countdown = wsub(countdown, 1);
  set_word(c, kHubMarkerCountdown, countdown);
  if (countdown < 21) {
    set_word(c, kHubMarkerX, wadd(word(c, kHubMarkerX), word(c, kHubMarkerStepX)));
    set_word(c, kHubMarkerY, wadd(word(c, kHubMarkerY), word(c, kHubMarkerStepY)));
    set_word(c, kHubMarkerScale, wsub(word(c, kHubMarkerScale), 0xB34));
  }
}

// Twenty moving frames bring the scale from 0x4000 to 0x10008, just over full size. The frame
// after them sends the strip away, and -1 marks that no item is in flight.
void state_item_flight(u32 c) {
  const i32 countdown = word(c, kHubItemCountdown);
  if (countdown > 0) {
    set_word(c, kHubItemCountdown, countdown - 1);
    set_word(c, kHubItemX, wadd(word(c, kHubItemX), word(c, kHubItemStepX)));
    set_word(c, kHubItemY, wadd(word(c, kHubItemY), word(c, kHubItemStepY)));
    set_word(c, kHubItemScale, wadd(word(c, kHubItemScale), 0x99A));
    return;
  }
  set_word(c, kHubStripTarget, kStripHidden);
  set_word(c, kHubItemLevel, -1);
  set_word(c, kHubState, 0);
}

}  // namespace

// Sorts the distinct targets and returns the position of this entry's own: for targets 0x30, 0x10,
// 0x30, 0x20, index 2 ranks 2, and so does index 0. At most 16 entries are read. The index wraps,
// so `entries` must not be 0.
u32 hub_case_rank(u32 table, u32 entries, u32 index) {
  u32 targets[16] = {};
  entries = std::min<u32>(entries, 16);
  for (u32 i = 0; i < entries; ++i) targets[i] = rd32(table + 4 * i);
  const u32 mine = targets[index % entries];
  std::sort(targets, targets + entries);
  u32* end = std::unique(targets, targets + entries);
  return static_cast<u32>(std::lower_bound(targets, end, mine) - targets);
}

// An index past the table's end wraps to its start, so callers check their range first if they
// want such values ignored.
u32 hub_case(switch_cases::case_switch table, u32 index) {
  const switch_cases::switch_info& t = switch_cases::info(table);
  const u32 named = switch_cases::case_of(table, rd32(t.words + 4 * (index % t.entries)));
  return named != switch_cases::kNoCase ? named : hub_case_rank(t.words, t.entries, index);
}

void hub_debug(const char* what, i32 value) {
  if (debug_print_enabled != 0) std::fprintf(stderr, "[tov] hub: %s %d\n", what, value);
}

void hub_setup(u32 player) {
  g_hub_mode = 0;
  g_hub_walk_step = 4;
  g_hub_walk = {};

  actor* p = actor_at(player);
  p->local0 = 0;
  p->local5 = 4;  // facing and wanted facing: down
  p->local6 = 4;
  // Clears the top byte here and bits 4 to 15 further down; the low four bits survive for the
  // arrival voice.
  p->local7 = static_cast<i32>(static_cast<u32>(p->local7) & 0x00FFFFFF);
  p->anim = 25;
  p->local2 = 8;
  p->update = routine_address::hub_mode_step;
  // game_run_frame runs player_actor after the other actors of lists 0 to 8, and list 9 after
  // that. The controller, put on list 9 below, therefore updates after the player and is drawn in
  // the last pass.
  actor_move_to_list(player, 4);
  player_actor = player;
  // While this is set, game_run_frame skips both the player's frame hook and the pause screen.
  hub_active = 1;
  camera_follow_enabled = 0;

  if (const u32 c = actor_spawn(0, 0, 0, p->sprite_set); c != 0) {
    actor* r = actor_at(c);
    r->notify = 0;
    r->update = routine_address::hub_controller_update;
    r->draw = routine_address::hub_controller_draw;
    actor_move_to_list(c, 9);
    set_word(c, kHubStripY, kStripHidden);
    set_word(c, kHubStripTarget, kStripHidden);
    recount(c);
    set_word(c, kHubItemLevel, -1);
  } else {
    hub_debug("no free actor for the controller, actors", actor_count);
  }

  // Random starts from 0 to 31 keep the icons from running in step.
  for (u8& f : g_hub_icon_frames) f = static_cast<u8>(random_bit() & 31);

  // The level just left: the one the last level end recorded.
  if (g_last_ordinary_level == 31 && collectible_status(53) == 0) pending_collectible_add(0x01003500);
  // 0x31 is 49, the level whose status was just tested, as 0x35 is 53 in the line before. The
  // controller takes these words up one at a time in state 0.
  if (collectible_status(50) != 0 && collectible_status(49) == 0) pending_collectible_add(0x01003100);

  g_hub_hint_frame = 0;
  p = actor_at(player);
  p->local7 = static_cast<i32>(static_cast<u32>(p->local7) & ~0xFFF0u);
  voice_queue_group(7);
  // 1 to 7 pick a voice through the arrival table; 0 and 8 to 15 stay silent apart from group 7.
  const u32 arrival = static_cast<u32>(p->local7) & 15;
  if (arrival >= 1 && arrival <= 7) {
    const u32 body = hub_case(switch_cases::case_switch::hub_arrival_cases, arrival - 1);
    if (body < 5) {
      voice_queue_group(kArrivalGroups[body]);
      voice_play(kArrivalGroups[body]);
    }
  }

  if (level_id == kHubLevel && g_hub_hint_34_shown == 0 && new_game_flag != 0) {
    g_hub_hint_34_shown = 1;
    menu_box_spawn(hub_text_34, 160 * kOne, 100 * kOne, 3);
  }
  menu_buttons_identity();
}
RECOMP_CDECL(routine_address::hub_setup, hub_setup);

// Runs one step of the current state and ignores a state outside 0 to 8. The sliding states wait
// for hub_strip_slide to answer 1 and leave on that same frame, so their sounds and hints come
// once per slide.
void hub_controller_update(u32 c) {
  const i32 state = word(c, kHubState);
  if (state < 0 || state > 8) return;
  switch (hub_case(switch_cases::case_switch::hub_state_cases, static_cast<u32>(state))) {
    case 0:
      state_idle(c);
      break;
    case 1:
      if (hub_strip_slide(c)) {
        if (word(c, kHubCount) > 0 && g_hub_hint_33_shown == 0 && new_game_flag != 0) {
          g_hub_hint_33_shown = 1;
          menu_box_spawn(hub_text_33, 160 * kOne, 110 * kOne, 2);
        }
        set_word(c, kHubState, 2);
      }
      break;
    case 2:
      state_open(c);
      break;
    case 3:
      if (hub_strip_slide(c)) {
        set_word(c, kHubState, 0);
        g_hub_menu_active = 0;
      }
      break;
    case 4:
      if (hub_strip_slide(c)) {
        effect(kEffectShown);
        // The delay that state_travel waits out before it changes the level's progress.
        set_word(c, kHubTravelTimer, 30);
        set_word(c, kHubState, 5);
      }
      break;
    case 5:
      state_travel(c);
      break;
    case 6:
      state_marker(c);
      break;
    case 7:
      if (hub_strip_slide(c)) {
        effect(kEffectShown);
        set_word(c, kHubState, 8);
      }
      break;
    default:
      state_item_flight(c);
      break;
  }
}
RECOMP_CDECL(routine_address::hub_controller_update, hub_controller_update);

// --- queries
u32 hub_find_entrance(u32 level) {
  return hub_find_actor([&](u32 a) {
    return type_of(a) == static_cast<i32>(kTypeEntrance) && rd32(a + kEntranceLevel) == level;
  });
}

u32 hub_find_other_slot_entrance() {
  return hub_find_actor([](u32 a) {
    const i32 level = word(a, kEntranceLevel);
    return type_of(a) == static_cast<i32>(kTypeEntrance) && is_slot_level(level) &&
           level != static_cast<i32>(level_id.get());
  });
}

u32 hub_find_marked_entrance() {
  return hub_find_actor([](u32 a) {
    return type_of(a) == static_cast<i32>(kTypeEntrance) && (rd32(a + kEntranceFlags) & kEntranceMarked) != 0;
  });
}

// The sign's half word is compared unsigned, giving 0 to 0xFFFF, so a level of -1 matches no sign.
u32 hub_find_sign(u32 level) {
  return hub_find_actor([&](u32 a) {
    return type_of(a) == static_cast<i32>(kTypeSign) && (rd32(a + kSignLevel) >> 16) == level;
  });
}

u32 hub_find_type(u32 type) {
  return hub_find_actor([&](u32 a) { return type_of(a) == static_cast<i32>(type); });
}

u32 hub_count_listed() {
  u32 n = 0;
  for (u32 i = 0; i < kHubLevels; ++i) n += level_progress_values.get(i) != 0;
  return n;
}

// Steps before it tests, so `start` itself is looked at last. With levels 3 and 10 listed, start 0
// gives 3 for n = 1, 10 for n = 2 and -1 for n = 3. A negative start wraps, -1 becoming 143, so
// that level 0 is tested first. An n of 0 also ends in -1.
i32 hub_nth_listed(i32 start, u32 n) {
  u32 i = static_cast<u32>((start % static_cast<i32>(kHubLevels) + static_cast<i32>(kHubLevels)) %
                           static_cast<i32>(kHubLevels));
  for (u32 steps = 0; steps < kHubLevels; ++steps) {
    i = i + 1 == kHubLevels ? 0 : i + 1;
    if (level_progress_values.get(i) != 0 && --n == 0) return static_cast<i32>(i);
  }
  return -1;
}

// Rows count from 1, beginning with the listed level just past the list base and wrapping after
// level 143. The answer is 0 for a level that is not listed.
u32 hub_item_row(u32 c, i32 level) {
  // No more than 144 levels are listed: a level's first row is among the first 144.
  const i32 count = std::min(word(c, kHubCount), static_cast<i32>(kHubLevels));
  i32 l = hub_nth_listed(0, static_cast<u32>(wadd(word(c, kHubListBase), 1)));
  for (i32 row = 1; row <= count && l >= 0; ++row) {
    if (l == level) return static_cast<u32>(row);
    l = hub_nth_listed(l, 1);
  }
  return 0;
}

// Rows stand 40 pixels apart, with the cursor's row at 160: cursor 2 puts row 3 at (4 - 2 + 3) *
// 40 = 200.0. An unlisted level gives 0, which callers cannot tell from a real position at the
// left edge.
i32 hub_item_x(u32 c, i32 level) {
  const u32 row = hub_item_row(c, level);
  if (row == 0) return 0;
  return static_cast<i32>(static_cast<u32>(wadd(wsub(4, word(c, kHubCursor)), static_cast<i32>(row))) * 40u
                          << 16);
}

// Moves at most four pixels per call and lands exactly on the target. From -64 to 24 takes 22
// calls, and the 22nd already answers 1. The difference is taken in 64 bits so that it cannot
// overflow.
u32 hub_strip_slide(u32 c) {
  const i32 y = word(c, kHubStripY), target = word(c, kHubStripTarget);
  constexpr i64 kStep = 4 * kOne;
  const i64 d = i64{target} - y;
  const i64 next = d > kStep ? y + kStep : d < -kStep ? y - kStep : target;
  set_word(c, kHubStripY, static_cast<i32>(next));
  return next == target ? 1 : 0;
}

// --- entrances
namespace {
bool level_open(i32 level) { return is_level(level) && (level_progress.get(level) & kLevelOpen) != 0; }
}  // namespace

// A closable entrance with no valid level counts as closed, because level_open answers false for
// it.
bool hub_entrance_closed(u32 e) {
  const u32 flags = rd32(e + kEntranceFlags);
  return (flags & kEntranceClosable) != 0 && !level_open(word(e, kEntranceLevel));
}

// Sets the look from the progress byte and records in kEntranceShownClosed whether the level was
// still shut. hub_entrance_check relies on that bit to notice a later opening. An entrance without
// a valid level keeps its flags as they were.
void hub_entrance_refresh(u32 e) {
  actor* r = actor_at(e);
  const i32 level = word(e, kEntranceLevel);
  u32 flags = rd32(e + kEntranceFlags);
  const bool open = level_open(level);
  if (!is_level(level)) {
    r->frame = -1;
  } else if ((flags & kEntranceAlwaysClosedLook) != 0) {
    r->frame = -1;
    flags = open ? flags & ~kEntranceShownClosed : flags | kEntranceShownClosed;
  } else if ((flags & kEntranceClosable) != 0) {
    r->frame = open ? 0 : -1;
    flags = open ? flags & ~kEntranceShownClosed : flags | kEntranceShownClosed;
  } else {
    r->frame = 0;
  }
  wr32(e + kEntranceFlags, flags);
  if ((flags & kEntranceMirrorState) != 0) g_hub_entrance_state = open ? 0 : -1;
}
RECOMP_CDECL(routine_address::hub_entrance_refresh, hub_entrance_refresh);

// Acts when a closable entrance last recorded as shut finds its level open. Clearing
// kEntranceShownClosed at the end keeps the sound and the change from repeating on the next call.
void hub_entrance_check(u32 e) {
  const u32 flags = rd32(e + kEntranceFlags);
  if ((flags & kEntranceClosable) == 0 || (flags & kEntranceShownClosed) == 0) return;
  if (!level_open(word(e, kEntranceLevel))) return;
  effect(kEffectEntranceOpens);
  // An entrance that keeps its closed look still plays the sound and updates its flags; its frame
  // stays as it is.
  if ((flags & kEntranceAlwaysClosedLook) == 0) {
    actor_at(e)->frame = 0;
    actor_start_static_draw(e);
  }
  if ((flags & kEntranceMirrorState) != 0) g_hub_entrance_state = 1;
  wr32(e + kEntranceFlags, flags & ~kEntranceShownClosed);
}
RECOMP_CDECL(routine_address::hub_entrance_check, hub_entrance_check);

// Builds a table index from the signs and the steepness: bit 0 for dx > 0, bit 1 for dy > 0, then
// 12 for nearly horizontal, 4 for leaning horizontal, 8 for nearly vertical and 0 otherwise. A
// move of (100, 30) gives 3 | 12 = 15, and (10, -40) gives 1 | 8 = 9. Equal points give index 0.
u32 hub_direction_to_point(i32 x1, i32 y1, i32 x2, i32 y2) {
  const i32 dx = wsub(x2, x1), dy = wsub(y2, y1);
  u32 index = (dx > 0 ? 1u : 0u) | (dy > 0 ? 2u : 0u);
  // Negated as unsigned, so that the most negative difference still has a magnitude.
  const u32 ax = dx < 0 ? 0u - static_cast<u32>(dx) : static_cast<u32>(dx);
  const u32 ay = dy < 0 ? 0u - static_cast<u32>(dy) : static_cast<u32>(dy);
  if (ay < ax) {
    index |= ay < (ax >> 1) ? 12u : 4u;
  } else if (ax < (ay >> 1)) {
    index |= 8u;
  }
  return hub_direction_angles.get(index);
}
