// The tile probes and the cull test beside plain baselines: both edge probes for 100 actors
// beside the same cell lookups in a plain loop, and camera_cull_actor over 100 actors beside
// the plain comparisons.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_world.h"
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/collision/camera.h"
#include "game/collision/placed_frame.h"
#include "game/collision/tile_map.h"
#include "game/flow/sprite_set.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x100000;

// A 4 x 4-block map with a floor of full tiles along row 7 (blocking bottom edges) and 100
// actors of 16 x 48 px standing on it, spread along x; given back afterwards.
class probe_world {
 public:
  probe_world() : guest_(kData, kDataBytes) {
    bench_fill_sine();
    level_ = take(36);
    const u32 map = take(44 + 64), groups = take(4), records = take(32);
    wr32(level_ + 4, map), wr32(level_ + 20, groups), wr32(level_ + 12, take(16));
    wr32(map + 4, 1024u << 16), wr32(map + 8, 1024u << 16), wr32(map + 12, 4), wr32(map + 16, 4);
    wr32(groups, records);
    wr16(records + 16 + 6, 1);  // record 1: attribute 1, a full floor
    guest_write(tile_attribute_entry_at(1),
                tile_attribute_entry{0x80000000u, 0, 0, 0, 0, 0, routine_address::tile_block_bottom_edge, 0});
    for (u32 b = 0; b < 16; ++b) {
      const u32 block = take(8 + 128);
      wr32(map + 44 + 4 * b, block);
      if (b / 4 == 1)
        for (u32 c = 0; c < 8; ++c) wr16(block + 8 + 7 * 16 + 2 * c, 1);
    }
    const u32 frame = take(36), slots = take(8), anims = take(8), set = take(sizeof(sprite_set));
    wr32(frame, static_cast<u32>(-8 << 16)), wr32(frame + 4, static_cast<u32>(-48 << 16)),
        wr32(frame + 8, 8u << 16);
    wr32(slots, frame), wr32(anims, slots);
    guest_write(set, sprite_set{anims, 0, 0, 1, 0});
    guest_write(actor_type_table, actor_type_entry{0, 0, 0, 0, 0, 0});
    level_record = level_;
    for (u32 i = 0; i < kActorPoolSize; ++i) {
      const u32 a = actor_spawn(0, static_cast<i32>((10 + 10 * i) << 16), static_cast<i32>(480u << 16), set);
      actor_at(a)->anim = 0, actor_at(a)->frame = 0;
      actors_.push_back(a);
    }
  }
  u32 take(u32 bytes) {
    const u32 at = next_;
    next_ += (bytes + 15) & ~15u;
    return at;
  }
  u32 level() const { return level_; }
  const std::vector<u32>& actors() const { return actors_; }
  // Puts every actor back where it stood (the floor pushes them up a unit per probe).
  void reset() {
    for (u32 i = 0; i < actors_.size(); ++i) {
      actor* r = actor_at(actors_[i]);
      r->y = r->prev_y = static_cast<i32>(480u << 16);
    }
  }

 private:
  bench_guest guest_;
  u32 next_ = kData;
  u32 level_ = 0;
  std::vector<u32> actors_;
};

void BM_TileProbes100(benchmark::State& state) {
  probe_world w;
  for (auto _ : state) {
    for (const u32 a : w.actors()) {
      tile_probe_horizontal(w.level(), a, 0);
      tile_probe_vertical(w.level(), a, 0);
    }
    w.reset();
  }
}
BENCHMARK(BM_TileProbes100);

// The same lookups: per actor two horizontal points on each vertical edge and one vertical
// point on each horizontal edge, read plainly.
void BM_TileLookupsPlain100(benchmark::State& state) {
  probe_world w;
  const u32 map = rd32(w.level() + 4), groups = rd32(w.level() + 20);
  for (auto _ : state) {
    u32 sum = 0;
    for (const u32 a : w.actors()) {
      const i32 x = actor_at(a)->x, y = actor_at(a)->y;
      for (const i32 ex : {x - (8 << 16), x + (8 << 16)})
        for (const i32 py : {y - (40 << 16), y - (8 << 16)})
          sum += rd16(map_cell_checked(map, groups, ex, py) + 6);
      for (const i32 ey : {y - (48 << 16), y}) sum += rd16(map_cell_checked(map, groups, x, ey) + 6);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_TileLookupsPlain100);

void BM_CameraCull100(benchmark::State& state) {
  probe_world w;
  camera_position_x = 0, camera_position_y = static_cast<i32>(300u << 16);
  for (const u32 a : w.actors()) actor_at(a)->cull_margin = 0x4000000;  // every actor stays
  for (auto _ : state)
    for (const u32 a : w.actors()) benchmark::DoNotOptimize(camera_cull_actor(a));
}
BENCHMARK(BM_CameraCull100);

void BM_CullPlainCompare100(benchmark::State& state) {
  probe_world w;
  const i32 cx = 0, cy = static_cast<i32>(300u << 16);
  for (const u32 a : w.actors()) actor_at(a)->cull_margin = 0x4000000;
  for (auto _ : state)
    for (const u32 a : w.actors()) {
      const actor* r = actor_at(a);
      const i32 m = r->cull_margin;
      benchmark::DoNotOptimize((r->flags & kActorRemoved) == 0 && cx - m <= r->x &&
                               r->x <= cx + (320 << 16) + m && cy - m <= r->y &&
                               r->y <= cy + (240 << 16) + m);
    }
}
BENCHMARK(BM_CullPlainCompare100);

}  // namespace
