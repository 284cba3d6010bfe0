// The player's frame beside a plain baseline: 10,000 walking frames through player_update (the
// snapshot, the table dispatch, the shared checks, the hot spots and the support links) beside
// a loop calling the walking UPDATE directly. Neither allocates per frame.
#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/flow/loader.h"
#include "game/platform/pad.h"
#include "game/player/player.h"
#include "game/player/states.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x10000;
constexpr u32 kFrames = 10000;

// A fake image with the player's tables, a small level and a walking player, for the
// benchmark's lifetime; both ranges are given back afterwards.
class walking_world {
 public:
  walking_world() : guest_(kData, kDataBytes) {
    for (const u32 t : {10u, kHotSpotTypeA, kHotSpotTypeB})
      guest_write(actor_type_table + 24 * t, actor_type_entry{0, 0, 0, 0, 0, 3});
    wr32(kData + 4, kData + 0x100);  // the level record's map header: 1024 x 512 px
    wr32(kData + 0x104, 1024u << 16);
    wr32(kData + 0x108, 512u << 16);
    wr32(kData + 20, kData + 0x200);  // the cell groups: word 0, the default cell record
    wr32(kData + 0x200, kData + 0x300);
    // Shape 0 (every cell's) has its surface 8 px into each row: the floor the player walks on.
    wr32(kData + 12, kData + 0x400);
    wr32(kData + 0x400, kData + 0x500);
    for (u32 c = 0; c < 32; ++c) wr8(kData + 0x500 + c, 9);
    level_record = kData;
    level_id = 9;
    player_health = 3;
    wr32(player_state_enter_table + 4 * 21, 0x4248E0);
    wr32(player_state_update_table + 4 * 21, 0x4247B0);
    for (u32 i = 0; i < 3; ++i) wr32(0x4594A0 + 4 * i, 0xFFFFFFFF);
    for (const u32 w : {exit_request_case.addr, exit_case.addr, exit_level.addr, player_item_resume.addr})
      wr32(w, 0xFFFFFFFF);
    player = actor_spawn(10, 100 << 16, 200 << 16, 0);
    player_create(player);
    wr8(button_bytes + 1, 1);  // right held
    actor_at(player)->flags |= kActorFlipX;
    actor_at(player)->pending_state = 21;
  }
  // Back to the left before the walk leaves the level's floor.
  void wrap_round() const {
    if (actor_at(player)->x > (900 << 16)) actor_at(player)->x = 100 << 16;
  }
  u32 player = 0;

 private:
  bench_guest guest_;
};

void BM_PlayerWalk10000(benchmark::State& state) {
  walking_world w;
  for (auto _ : state)
    for (u32 f = 0; f < kFrames; ++f) {
      w.wrap_round();
      player_update(w.player);
    }
  benchmark::DoNotOptimize(actor_at(w.player)->frame);
}
BENCHMARK(BM_PlayerWalk10000);

void BM_PlayerWalk10000_Plain(benchmark::State& state) {
  walking_world w;
  player_update(w.player);
  for (auto _ : state)
    for (u32 f = 0; f < kFrames; ++f) {
      w.wrap_round();
      player_ground_step_done = 0;
      player_update_state21(w.player);
    }
  benchmark::DoNotOptimize(actor_at(w.player)->frame);
}
BENCHMARK(BM_PlayerWalk10000_Plain);

}  // namespace
