// The player drawing with every effect beside the thirteen sprite draws it makes, called one
// after the other; the shot tint's blend of 256 colours beside a plain loop over the same 128
// words.
#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/flow/sprite_set.h"
#include "game/movement/movement.h"
#include "game/movement/powerups.h"
#include "game/player/player.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x20000;
constexpr u32 kShotRecord = 0x47F000;

// The player in a sprite set whose every animation shows one frame with a 256-colour palette
// and no pieces (the sprite drawing finds nothing to put out), with every power-up on.
class draw_world {
 public:
  draw_world() : guest_(kData, kDataBytes) {
    const u32 colours = kData + 0x1000, record = kData + 0x1400, ref = kData + 0x1410, frame = kData + 0x1420;
    wr32(colours - 4, 1);
    for (u32 i = 0; i < 256; ++i) wr16(colours + 2 * i, static_cast<u16>(i * 0x0421));
    wr32(record + 12, colours), wr32(ref, record), wr32(frame + 24, ref);
    const u32 slots = kData + 0x1500, anims = kData + 0x1600, set = kData + 0x1800;
    wr32(slots, frame);
    for (u32 a = 0; a < 40; ++a) wr32(anims + 4 * a, slots);
    guest_write(set, sprite_set{anims, 0, 0, 40, 0});
    player_common_set = set;
    guest_write(actor_type_table + 24 * 10, actor_type_entry{0, 0, 0, 0, 0, 3});
    guest_write(actor_type_table + 24 * 92, actor_type_entry{0, 0, 0, 0, 0, 3});
    player = actor_spawn(10, 100 << 16, 200 << 16, set);
    actor* p = actor_at(player);
    p->anim = 3, p->frame = 0, p->scale_x = p->scale_y = 0x10000;
    player_actor = player;
    for (u32 i = 0; i < 4; ++i) wr32(player_blink_colours + 4 * i, 0x808080);
    for (u32 i = 0; i < 64; ++i) wr32(halo_colour_list + 4 * i, 0x808080);
    wr32(halo_mode_table, 0x10000), wr32(halo_mode_table + 4, 0x10000);
    wr32(shot_palette_table, kShotRecord);
    wr16(kShotRecord + 6, 0x7C00), wr16(kShotRecord + 8, 0xFFFF);
    wr32(shot_tint_case_table, kTintBlend);
    wr32(trail_push_interval, 2);
    player_alt_draw_request = 1;
    player_halo_powerup = 1;
    player_shot_powerup = 1;
    player_shot_mode = 0;
    player_trail_powerup = 1;
    player_jump_powerup = 1;
    trail_count = 8;
  }
  // The counters that would end the effects, put back.
  void refresh() const {
    halo_colour_index = 0;
    halo_timer = 8;
    trail_frames_left = 600;
    shot_colour_index = 0;
    jump_spark_countdown = 1000;  // no sparks: the pool stays as it is
  }
  u32 player = 0;

 private:
  bench_guest guest_;
};

void BM_PlayerDrawEveryEffect(benchmark::State& state) {
  draw_world w;
  for (auto _ : state) {
    w.refresh();
    player_draw(w.player);
  }
}
BENCHMARK(BM_PlayerDrawEveryEffect);

// The same thirteen sprites: low copy, two halo halves, tinted, plain and eight after-images.
void BM_PlayerDrawEveryEffect_Plain(benchmark::State& state) {
  draw_world w;
  for (auto _ : state)
    for (u32 n = 0; n < 13; ++n) tov_graphics_draw_player_sprite(w.player);
}
BENCHMARK(BM_PlayerDrawEveryEffect_Plain);

void BM_ShotTintBlend(benchmark::State& state) {
  draw_world w;
  for (auto _ : state) {
    shot_colour_index = 0;
    player_recolour_palette(w.player);
  }
}
BENCHMARK(BM_ShotTintBlend);

// A read, a shift and a write of each of 128 guest words.
void BM_ShotTintBlend_Plain(benchmark::State& state) {
  draw_world w;
  const u32 src = kData + 0x1000;
  for (auto _ : state) {
    for (u32 n = 0; n < 128; ++n)
      wr32(player_recolour_colours + 4 * n, (rd32(src + 4 * n) >> 1) + 0x80008000u);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ShotTintBlend_Plain);

}  // namespace
