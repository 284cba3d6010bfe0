// libFuzzer target for the front end's text actors and the HUD: any fields, flags, texts and
// table entries are drawn without reading outside guest memory, the drawing actor is put back
// as it was, and the HUD's counters end inside their caps.
#include <cstdlib>

#include "fuzz_world.h"
#include "game/actors/actor.h"
#include "game/flow/hud.h"
#include "game/flow/level_start.h"
#include "game/flow/menu_text.h"
#include "game/player/player.h"
#include "graphics/game_words.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x10000;

// A text of the input's bytes in the data range; unterminated at the end of the range when the
// input says so.
u32 text_from(fuzz_arena& arena, fuzz_reader& in) {
  const u32 n = in.byte() % 48;
  const bool at_end = (in.byte() & 1) != 0;
  const u32 at = at_end ? kData + kDataBytes - n : arena.take(n + 1);
  for (u32 i = 0; i < n; ++i) wr8(at + i, in.byte());
  if (!at_end) wr8(at + n, 0);
  return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  fuzz_world_begin(kData, kDataBytes);
  fuzz_world_actors();
  fuzz_reader in{data, size};
  fuzz_arena arena{kData};
  const actor_type_entry text_type{0, 0, menu_text_actor_address, 0, 0, 2};
  guest_write(actor_type_table + sizeof(actor_type_entry) * static_cast<u32>(kTextActorType), text_type);
  // The draw handler's switch table: places inside the handler, so every kind has a behaviour.
  for (u32 i = 0; i < 6; ++i)
    wr32(text_kind_cases + 4 * i, menu_text_actor_address + 16 * (in.byte() % 0x4A));
  for (u32 i = 0; i < 8; ++i) {
    const u32 pick = in.byte();
    wr32(text_kind_strings + 4 * i, pick < 128 ? text_from(arena, in) : in.word());
    wr32(text_kind_records + 8 * i, pick & 1 ? text_from(arena, in) : in.word());
  }
  level_id = in.byte() % kLevelCount;
  wr8(level_attr_record(level_id) + kAttrFlags2, in.byte());
  const u32 phase = in.word();
  g_menu_wave_phase = (phase & 1) != 0 ? -1 : static_cast<i32>(phase >> 1);  // 31 bits or none

  const i32 x = static_cast<i32>(in.word());
  const i32 y = static_cast<i32>(in.word());
  const u32 a = actor_spawn(kTextActorType, x, y, 0);
  if (a == 0) std::abort();
  actor* r = actor_at(a);
  r->local0 = static_cast<i32>(in.byte() % 4);
  r->local1 = static_cast<i32>(text_from(arena, in));
  r->local5 = static_cast<i32>(in.byte() % 9);
  r->local6 = static_cast<i32>(in.word() % 32);
  r->path_flags = in.word();
  r->frame = static_cast<i32>(in.byte()) - 1;
  r->scale_x = static_cast<i32>(in.word());
  r->scale_y = static_cast<i32>(in.word());
  r->effect_value = static_cast<i32>(in.word());
  menu_text_actor(a);

  // Spelling with the actor given: only the host's mark and the flash counter change.
  r = actor_at(a);
  const actor before = *r;
  const i32 spell_x = static_cast<i32>(in.word());
  const i32 spell_y = static_cast<i32>(in.word());
  const u32 font = in.byte();
  const i32 spell_phase = static_cast<i32>(in.word());
  menu_spell_text(spell_x, spell_y, font, 0, 0, spell_phase, text_from(arena, in), a);
  r = actor_at(a);
  if (r->x != before.x || r->y != before.y || r->frame != before.frame || r->scale_x != before.scale_x ||
      r->scale_y != before.scale_y || r->effect_value != before.effect_value)
    std::abort();
  if (g_menu_wave_phase != -1 && g_menu_wave_phase < 0) std::abort();

  // The HUD over any counters.
  player_score = in.word();
  player_collectibles = in.word();
  player_lives = static_cast<i32>(in.word());
  player_health = static_cast<i32>(in.word());
  player_max_health = static_cast<i32>(in.word()) % 64;
  hud_draw(a);
  if (static_cast<i32>(player_score.get()) > kScoreCap || player_lives > kLivesCap ||
      player_health > kHealthCap || player_max_health > kHealthCap ||
      static_cast<i32>(player_collectibles.get()) >= kCollectiblesPerLife)
    std::abort();
  mach_leave();
  return 0;
}
