// The hub on fuzzed level and password data: fuzzed progress bytes, icon groups and the
// fresh-game flag, entrances, path nodes and signs with fuzzed words, fuzzed pending words and
// controller words, then up to 80 frames (while the input lasts and 32 after) of fuzzed
// buttons and keys through the controller, its drawing, the walker, the entrances and the
// signs. Every frame ends, and the host's per-level arrays are never indexed past their 144
// entries (ASan).
// Rate: the hub's icon row steps through the 144 levels' progress to each listed level, every frame.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/flow/hub.h"
#include "game/flow/level_start.h"
#include "game/flow/progress.h"
#include "game/objects/progress.h"
#include "game/platform/app_words.h"
#include "game/platform/input.h"
#include "game/platform/pad.h"
#include "graphics/game_words.h"
#include "runtime/guest_mem.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x10000;
constexpr u32 kEntrances = 6, kNodes = 5, kSigns = 2, kFrames = 80;

}  // namespace

// The drawing, sound and voice layers stay quiet: the target exercises the hub's own logic.
extern "C" void __wrap__Z17sprite_draw_actorj(u32) {}
extern "C" void __wrap__Z24sprite_draw_actor_simplej(u32) {}
extern "C" void __wrap__Z24sprite_draw_actor_warpedjjjjjjjjjj(u32, u32, u32, u32, u32, u32, u32, u32, u32,
                                                              u32) {}
extern "C" void __wrap__Z16packet_fill_rectjjjjjjj(u32, u32, u32, u32, u32, u32, u32) {}
extern "C" void __wrap__Z10text_printjjjSt16initializer_listIjE(u32, u32, u32, std::initializer_list<u32>) {}
extern "C" u32 __wrap__Z10text_widthj(u32) { return 40 << 16; }
extern "C" void __wrap__Z8sfx_playji(u32, i32) {}
extern "C" void __wrap__Z17voice_queue_groupj(u32) {}
extern "C" u32 __wrap__Z10voice_playj(u32) { return 0; }
extern "C" void __wrap__Z23actor_start_static_drawj(u32) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_world_begin(kData, kDataBytes);
  fuzz_world_actors();
  fuzz_reader in{data, size};
  for (u32 t : {0u, 1u, kTypeEntrance, kTypePathNode, kTypeItemOrigin, kTypeSign, kTypeMessageBox})
    guest_write(actor_type_table + 24 * t, actor_type_entry{0, 0, 0, 0, 0, t == 0 ? 8u : 1u});
  pending_collectible_clear();
  typed_word = kNoTypedWord;

  // Progress bytes, mostly empty; icon groups and the tables the hub reads.
  for (u32 l = 0; l < kHubLevels; ++l) {
    const u8 b = in.byte();
    if ((b & 3) == 0) {
      level_progress_values.set(l, in.byte());
      level_progress.set(l, in.byte());
      wr8(level_attr + kLevelAttrBytes * l, in.byte());  // the icon group
    }
  }
  for (u32 i = 0; i < hub_icon_anims.size(); i += 5) hub_icon_anims.set(i, in.byte());
  for (u32 i = 0; i < hub_direction_angles.size(); ++i) hub_direction_angles.set(i, in.word());
  hub_beam_flags.set(0, in.word());
  hub_beam_flags.set(1, in.word() & 0xFF);
  hub_transition_frames = static_cast<i32>(in.byte() % 12);
  for (u32 i = 0; i < 9; ++i) wr32(hub_state_cases + 4 * i, 0x42A000 + 16 * (in.byte() % 9));
  level_id = in.byte() % 2 ? kHubLevel : in.byte();
  new_game_flag = in.byte() & 1;
  hub_no_password = in.byte() & 1;

  // The map: entrances, nodes linking them, signs and the item origin.
  for (u32 i = 0; i < kEntrances; ++i) {
    const i32 x = static_cast<i32>(in.word());
    const i32 y = static_cast<i32>(in.word());
    const u32 e = actor_spawn(kTypeEntrance, x, y, 0);
    if (e == 0) std::abort();
    wr32(e + 152, in.byte() % 8);
    wr32(e + kEntranceLevel, in.byte() % 4 == 0 ? in.word() : in.byte());
    wr32(e + kEntranceTarget, in.byte() % 8);
    wr32(e + kEntranceFlags, in.word());
  }
  for (u32 i = 0; i < kNodes; ++i) {
    const i32 x = static_cast<i32>(in.word() >> 8);
    const i32 y = static_cast<i32>(in.word() >> 8);
    const u32 n = actor_spawn(kTypePathNode, x, y, 0);
    if (n == 0) std::abort();
    wr32(n + 152, 1 + i);
    wr32(n + 156, in.byte() % 8);
    for (u32 k = 0; k < 4; ++k) wr32(n + 168 + 4 * k, in.byte() % 7);
  }
  for (u32 i = 0; i < kSigns; ++i) {
    const u32 s = actor_spawn(kTypeSign, 0, 0, 0);
    if (s == 0) std::abort();
    for (u32 off = 152; off <= 172; off += 4) wr32(s + off, in.word());
    hub_sign_init(s);
  }
  if (in.byte() & 1) {
    const i32 x = static_cast<i32>(in.word());
    const i32 y = static_cast<i32>(in.word());
    actor_spawn(kTypeItemOrigin, x, y, 0);
  }

  const i32 player_x = static_cast<i32>(in.word() >> 8);
  const i32 player_y = static_cast<i32>(in.word() >> 8);
  const u32 player = actor_spawn(1, player_x, player_y, 0);
  if (player == 0) std::abort();
  wr32(player + 156, in.byte() % 8);
  wr32(player + 180, in.word());
  for (u32 i = 0; i < kPendingSlots; ++i) {
    const u32 w = in.word();
    if (w & 1) pending_collectible_add(w >> 1);
  }
  hub_setup(player);
  const u32 c = hub_find_type(0);
  if (c == 0) std::abort();
  if (in.byte() & 1) {  // stale controller words
    wr32(c + kHubCount, in.byte());
    wr32(c + kHubCursor, in.byte());
    wr32(c + kHubListBase, in.byte());
  }

  for (fuzz_frames frames{kFrames, 32}; frames.more(in);) {
    const u8 buttons = in.byte(), key = in.byte();
    for (u32 b = 0; b < kButtonBytes; ++b) wr8(button_bytes + kButtonPressed + b, 0);
    const u32 slots[8] = {0, 1, 2, 3, 5, 6, 8, 9};
    for (u32 b = 0; b < 8; ++b) {
      wr8(button_bytes + kButtonPressed + slots[b], (buttons >> b) & 1);
      wr8(button_bytes + kButtonHeld + slots[b], (buttons >> b) & 1);
    }
    menu_key = key % 4 == 0 ? key : 0;
    typed_word = key == 0xF0 ? 0 : key == 0xF1 ? 1 : kNoTypedWord;
    if (key == 0xF2) pending_collectible_add(in.word());
    hub_controller_update(c);
    hub_controller_draw(c);
    hub_mode_step(player);
    hub_find_actor([](u32 a) {
      const i32 type = actor_at(a)->type;
      if (type == static_cast<i32>(kTypeEntrance)) {
        hub_entrance_refresh(a);
        hub_entrance_check(a);
      } else if (type == static_cast<i32>(kTypeSign)) {
        if (frame_counter & 1) hub_sign_request(a);
        hub_sign_update(a);
        hub_sign_draw(a);
      } else if (type == static_cast<i32>(kTypeMessageBox)) {
        menu_box_update(a);
        menu_box_draw(a);
      }
      return false;
    });
    actor_free_removed();
    frame_counter = frame_counter + 1;
    level_id = level_id & 0xFF;  // a walk into a level ends the visit; keep the map going
  }
  mach_leave();
  return 0;
}
