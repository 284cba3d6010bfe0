// The hub map (level 55 and the other hub levels): the controller actor over the map with its
// item strip, the checkpoint password shown when a new entrance opens, the player as a walker
// between entrances with its teleports, the entrance and sign handlers, and the message box.
#pragma once

#include "game/actors/pool.h"
#include "game/switch_cases.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 kHubLevel = 55;
inline constexpr u32 kHubLevels = 144;  // entries of the per-level progress arrays
inline constexpr u32 kSlotLevelFirst = 49, kSlotLevelLast = 54;

// Actor types of the map.
inline constexpr u32 kTypeEntrance = 220, kTypePathNode = 221, kTypeItemOrigin = 223, kTypeSign = 270,
                     kTypeMessageBox = 352;

// Words of the game data.
inline constexpr guest_word<u32> hub_no_password{0x45ACC4};  // 1 after a secret code: no marker
inline constexpr guest_array<u8, 3> hub_item_kind_bits{0x45ADF8};
// Icon animations by value byte + 3 x icon group; they end where the beam pairs begin.
inline constexpr guest_array<u8, 25> hub_icon_anims{0x45ADFF};
inline constexpr guest_array<i32, 16> hub_beam_pairs{0x45AE18};  // (dx, dy) by direction 0-7
inline constexpr guest_array<u32, 8> hub_beam_flags{0x45AE58};   // zero-terminated
inline constexpr guest_word<i32> hub_transition_frames{0x45AE78};
inline constexpr guest_array<u32, 16> hub_direction_angles{0x45AB68};
inline constexpr guest_array<i32, 12> hub_sign_first_frames{0x45ACD0};
inline constexpr guest_array<i32, 12> hub_sign_frame_counts{0x45AD00};
// The game's jump tables: controller states 0-8, arrival voices, walk animations by facing.
inline constexpr u32 hub_state_cases = switch_cases::words_of(switch_cases::case_switch::hub_state_cases);
inline constexpr u32 hub_arrival_cases = switch_cases::words_of(switch_cases::case_switch::hub_arrival_cases);
inline constexpr u32 hub_walk_cases = switch_cases::words_of(switch_cases::case_switch::hub_walk_cases);
// The pointer words of UI strings 32-35.
inline constexpr guest_word<u32> hub_text_32{0x487FF4};
inline constexpr guest_word<u32> hub_text_33{0x48A020};
inline constexpr guest_word<u32> hub_text_35{0x48A024};
inline constexpr guest_word<u32> hub_text_34{0x48A028};

// The controller's words (byte offsets into its actor record).
enum : u32 {
  kHubState = 112,
  kHubItemX = 116,
  kHubMarkerStepX = 128,
  kHubMarkerCountdown = 132,
  kHubMarkerX = 136,
  kHubMarkerStepY = 140,
  kHubMarkerScale = 144,
  kHubMarkerY = 148,
  kHubStripY = 152,
  kHubListBase = 156,
  kHubCursor = 160,
  kHubStripTarget = 164,
  kHubChosenLevel = 168,
  kHubChosenEntrance = 172,
  kHubTravelTimer = 176,
  kHubCount = 180,
  kHubItemLevel = 184,
  kHubItemY = 220,
  kHubItemCountdown = 228,
  kHubItemTargetX = 256,
  kHubItemScale = 260,
  kHubItemStepX = 264,
  kHubItemStepY = 268,
};
inline constexpr i32 kStripHidden = -64 << 16, kStripShown = 24 << 16;

// Entrance words: level (-1 none), teleport target id, flags.
enum : u32 { kEntranceLevel = 156, kEntranceTarget = 160, kEntranceFlags = 164 };
enum : u32 {
  kEntranceClosable = 0x200,
  kEntranceShownClosed = 0x400,
  kEntranceMirrorState = 0x20000000,
  kEntranceAlwaysClosedLook = 0x40000000,
  kEntranceMarked = 0x80000000,
};

// Sign words: the level in word 152's high half; word 156 bits 8-15 the entrance id, bit 0 shut,
// bit 1 a refresh request, bit 24 watching the level; look bits, frame step and accumulator,
// draw bits, and the low nibble of the level.
enum : u32 {
  kSignLevel = 152,
  kSignMarks = 156,
  kSignLook = 160,
  kSignStep = 164,
  kSignAccum = 168,
  kSignBits = 172,
  kSignNibble = 176,
};

// Host words of the hub (nothing outside it reads them by address).
extern u32 g_hub_menu_active;  // 1 while the strip is opening, open or taking an item
extern u32 g_hub_hint_32_shown, g_hub_hint_33_shown, g_hub_hint_34_shown;
extern u32 g_hub_hint_frame;
extern i32 g_hub_entrance_state;
extern u32 g_hub_mode;  // 0 walking, 1 teleporting out, 2 teleporting in
extern u32 g_hub_teleport_target;
extern i32 g_hub_transition_counter;
extern i32 g_hub_walk_step;  // pixels per frame along a segment: 4 straight, 2 diagonal
// The walker's segment: the node it stands on or walks to (0 none) and its step per frame.
struct hub_walk_segment {
  u32 node;
  i32 dx, dy;  // 16.16
};
extern hub_walk_segment g_hub_walk;
extern u8 g_hub_icon_frames[kHubLevels];
extern u8 g_hub_icon_countdown[kHubLevels];
extern u32 g_hub_beam_index;

// The rank of entry `index` of one of the game's jump tables of `entries` words among its
// distinct targets: the case bodies lie in the order they are described, so the rank names the
// body.
u32 hub_case_rank(u32 table, u32 entries, u32 index);
// The case entry `index` of one of those tables names, by its position in game/switch_cases.h:
// the routine-address file's case at the entry's address, else the entry's rank (which the
// description states for the controller states and is assumed for the others).
u32 hub_case(switch_cases::case_switch table, u32 index);

// The hub's diagnostics where the game prints its own: one line while the game's debug switch
// is on.
void hub_debug(const char* what, i32 value);

// --- set-up and the controller
void hub_setup(u32 player);
void hub_controller_update(u32 controller);
void hub_controller_draw(u32 controller);

// --- queries over the ten actor lists (0 when none)
// The first actor of lists 0-9, in list order, for which `match` answers true; 0 when none. A
// list never holds more records than the pool, so a damaged link cannot hold the walk.
template <class F>
u32 hub_find_actor(F match) {
  for (u32 n = 0; n < kActorLists; ++n) {
    u32 a = rd32(actor_list_header(n));
    for (u32 steps = 0; steps <= kActorPoolSize && a != 0 && rd32(a) != 0; ++steps, a = rd32(a)) {
      if (match(a)) return a;
    }
  }
  return 0;
}
u32 hub_find_entrance(u32 level);
u32 hub_find_other_slot_entrance();
u32 hub_find_marked_entrance();
u32 hub_find_sign(u32 level);
u32 hub_find_type(u32 type);
// ... and over the value bytes.
u32 hub_count_listed();
// The n-th listed level after `start`; -1 after a full turn without it.
i32 hub_nth_listed(i32 start, u32 n);
u32 hub_item_row(u32 controller, i32 level);
i32 hub_item_x(u32 controller, i32 level);
u32 hub_strip_slide(u32 controller);

// --- entrance handlers
void hub_entrance_refresh(u32 entrance);
void hub_entrance_check(u32 entrance);
// 1 when the entrance shows its closed look (a closable entrance whose level is not open).
bool hub_entrance_closed(u32 entrance);

// The level's icon group (low four bits of its attribute record's first byte).
u32 hub_icon_group(i32 level);

// The angle word of the direction from (x1, y1) to (x2, y2).
u32 hub_direction_to_point(i32 x1, i32 y1, i32 x2, i32 y2);

// --- the walker (the player's update handler on the hub)
void hub_mode_step(u32 player);
void hub_turn_sense(u32 player);
void hub_walk_direction(u32 player);
void hub_face_toward(u32 player, i32 dx, i32 dy);
u32 hub_single_exit(u32 player, u32 node);
void hub_place_at_entrance(u32 player, u32 target);
void hub_transition_draw(u32 player);

// --- sign handlers
void hub_sign_request(u32 sign);
void hub_sign_update(u32 sign);
void hub_sign_draw(u32 sign);
void hub_sign_init(u32 sign);

// A message box of `text` (a guest string) centred at (x, y) 16.16 with an id; the box actor,
// 0 when none could be made. A new box replaces an older one of the same id.
u32 menu_box_spawn(u32 text, i32 x, i32 y, u32 id);
inline constexpr i32 kMenuBoxFrames = 150;
void menu_box_update(u32 box);
void menu_box_draw(u32 box);
