// The movers and the player's movement beside plain baselines: 100 script actors through
// map_move_step_x/_y over a floor beside the same integrate-and-clamp loop with no map; one
// player UPDATE sequence (move, probes, landing, ground following, push-out) beside the map
// lookups it makes, done in a plain loop; the enclosed test of the sensors beside the tile
// lookups of its points.
#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/map.h"
#include "game/actors/pool.h"
#include "game/collision/map_move.h"
#include "game/collision/solid.h"
#include "game/collision/tile_map.h"
#include "game/flow/sprite_set.h"
#include "game/movement/movement.h"
#include "game/player/player.h"
#include "game/render/tiles.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x20000;
constexpr u32 kActors = 100;

// A level of 2 x 2 blocks whose row 12 (384 px) is solid floor, one frame of a 16 x 16 box, and
// actors walking on the floor; both ranges are given back afterwards.
class floor_world {
 public:
  floor_world() : guest_(kData, kDataBytes) {
    const u32 level = kData, map = kData + 0x100, groups = kData + 0x200, records = kData + 0x300;
    wr32(level + 4, map), wr32(level + 20, groups);
    wr32(map + 4, 512u << 16), wr32(map + 8, 512u << 16), wr32(map + 12, 2), wr32(map + 16, 2);
    wr32(groups, records);
    wr16(records + 16 + 6, 1);  // record 1: attribute 1, solid and blocking
    wr32(tile_attribute_entry_at(1), 0x80800000u);
    for (u32 b = 0; b < 4; ++b) {
      const u32 block = kData + 0x1000 + 0x100 * b;
      wr32(map + 44 + 4 * b, block);
      if (b >= 2)
        for (u32 c = 0; c < 8; ++c) wr16(block + 8 + 2 * (4 * 8 + c), 1);  // row 4 of the lower blocks
    }
    level_record = level;
    const u32 frame = kData + 0x2000, slots = kData + 0x2100, anims = kData + 0x2110, set = kData + 0x2120;
    wr32(frame, static_cast<u32>(-8 << 16)), wr32(frame + 4, static_cast<u32>(-16 << 16));
    wr32(frame + 8, 8u << 16), wr32(frame + 12, 0);
    wr32(slots, frame), wr32(anims, slots);
    guest_write(set, sprite_set{anims, 0, 0, 1, 0});
    guest_write(actor_type_table, actor_type_entry{0, 0, 0, 0, 0, 0});
    for (u32 i = 0; i < kActors; ++i) {
      const u32 a = actor_spawn(0, static_cast<i32>((16 + 4 * i) << 16), 383 << 16, set);
      actor* r = actor_at(a);
      r->anim = 0, r->frame = 0;
      r->flags |= kMoveTestX | kMoveTestY;
      r->vx_limit = r->vy_limit = 2 << 16;
      r->ax = (i & 1) != 0 ? 0x1000 : -0x1000;
      actors[i] = a;
    }
  }
  // Turns the walkers round at the level's sides so that they stay on the floor.
  void turn() {
    for (const u32 a : actors) {
      actor* r = actor_at(a);
      if (r->x < (32 << 16) || r->x > (480 << 16)) r->ax = -r->ax, r->vx = 0;
      r->flags &= ~kActorContactClassBits;
    }
  }
  // Every cell solid in all four quadrants.
  void solid_everywhere() const {
    wr32(tile_attribute_entry_at(1), 0x808F0000u);
    const u32 groups = rd32(level_record + 20);
    wr32(groups, rd32(groups) + 0x10);  // every empty cell's record: attribute 1
  }
  u32 actors[kActors] = {};

 private:
  bench_guest guest_;
};

void BM_MapMove100(benchmark::State& state) {
  floor_world w;
  for (auto _ : state) {
    w.turn();
    for (const u32 a : w.actors) {
      map_move_step_x(a);
      map_move_step_y(a);
    }
  }
  benchmark::DoNotOptimize(actor_at(w.actors[0])->x);
}
BENCHMARK(BM_MapMove100);

void BM_MapMove100_Plain(benchmark::State& state) {
  floor_world w;
  for (auto _ : state) {
    w.turn();
    for (const u32 a : w.actors) {
      actor_integrate_x(a);
      actor_integrate_y(a);
    }
  }
  benchmark::DoNotOptimize(actor_at(w.actors[0])->x);
}
BENCHMARK(BM_MapMove100_Plain);

void BM_PlayerMoveSequence(benchmark::State& state) {
  floor_world w;
  const u32 p = w.actors[0];
  actor_at(p)->ax = 0, actor_at(p)->vx = 0x8000, actor_at(p)->ay = 0x4000, actor_at(p)->vx_limit = 4 << 16;
  for (auto _ : state) {
    actor* r = actor_at(p);
    if (r->x > (480 << 16)) r->x = 32 << 16;
    r->prev_x = r->x, r->prev_y = r->y;
    player_move_horizontal(p);
    player_collide_horizontal(level_record, p);
    player_move_vertical(p);
    tile_probe_vertical(level_record, p, kPlayerLandCallbackEntry);
    player_edge_nudge(p);
    player_follow_ground(p);
    player_push_out(p);
  }
  benchmark::DoNotOptimize(actor_at(p)->y);
}
BENCHMARK(BM_PlayerMoveSequence);

// The cell and attribute lookups of one such sequence (about 24), done directly.
void BM_PlayerMoveSequence_Plain(benchmark::State& state) {
  floor_world w;
  const u32 p = w.actors[0];
  for (auto _ : state) {
    const actor* r = actor_at(p);
    u32 sum = 0;
    for (i32 k = 0; k < 12; ++k) {
      sum += map_cell_attribute(level_record, r->x + (k << 16), r->y - (k << 18));
      sum += map_cell(level_record, r->x - (k << 16), r->y + (k << 17));
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlayerMoveSequence_Plain);

// The sensor ring enclosed in solid tiles between two solids: four refreshes of 14 points
// against the map and both solids.
void BM_SensorEnclosed(benchmark::State& state) {
  floor_world w;
  w.solid_everywhere();
  const u32 p = w.actors[0];
  player_sensor_solid = w.actors[1], player_sensor_solid2 = w.actors[2];
  actor_at(p)->y = actor_at(w.actors[1])->y = actor_at(w.actors[2])->y = 300 << 16;
  u32 enclosed = 0;
  for (auto _ : state) benchmark::DoNotOptimize(enclosed = player_sensor_enclosed(p));
  state.counters["enclosed"] = enclosed;
  player_sensor_solid = player_sensor_solid2 = 0;
}
BENCHMARK(BM_SensorEnclosed);

// The same 56 points looked up directly.
void BM_SensorEnclosed_Plain(benchmark::State& state) {
  floor_world w;
  w.solid_everywhere();
  const u32 map = rd32(level_record + 4), groups = rd32(level_record + 20);
  const i32 cx = actor_at(w.actors[0])->x, cy = (300 - 24) << 16;
  for (auto _ : state) {
    u32 sum = 0;
    for (u32 pass = 0; pass < 4; ++pass)
      for (i32 k = 0; k < 14; ++k)
        sum += tile_attribute_at(map, groups, cx + ((k % 3) << 20), cy + ((k / 3) << 20));
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SensorEnclosed_Plain);

}  // namespace
