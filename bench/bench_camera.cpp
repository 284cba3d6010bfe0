// The scripted camera's projection beside a plain baseline: 100 actors through
// camera_apply_projection (and back), beside a loop of the same shifts and multiplies on host
// arrays.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_world.h"
#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/collision/projection.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {


// Spawns kActorPoolSize actors along a diagonal, 10 px right and 5 px down per step, and keeps
// their guest addresses.
class projection_world {
 public:
  projection_world() : guest_(0, 0) {
    guest_write(actor_type_table, actor_type_entry{0, 0, 0, 0, 0, 0});
    for (u32 i = 0; i < kActorPoolSize; ++i) {
      const u32 a = actor_spawn(0, static_cast<i32>((10 * i) << 16), static_cast<i32>((5 * i) << 16), 0);
      actor_at(a)->type = 7, actor_at(a)->local2 = 0x4000;
      actors_.push_back(a);
    }
    // BM_ProjectPlain100 repeats these values, and local2 as its depth, so both places must change
    // together.
    camera_zoom = 0x18000, projection_centre_x = 400 << 16, projection_centre_y = 300 << 16;
    camera_shift_x = 3 << 16, camera_shift_y = 2 << 16;
  }
  const std::vector<u32>& actors() const { return actors_; }

 private:
  bench_guest guest_;
  std::vector<u32> actors_;
};

// Each actor projected, then its four words put back as a draw handler does.
void BM_ProjectActors100(benchmark::State& state) {
  projection_world w;
  for (auto _ : state)
    for (const u32 a : w.actors()) {
      actor* r = actor_at(a);
      // Saved because the projection overwrites the actor in place: without the restore, each pass
      // would project the last pass's result and the positions would drift.
      const i32 x = r->x, y = r->y, sx = r->scale_x, sy = r->scale_y;
      camera_apply_projection(a);
      benchmark::DoNotOptimize(r->x);
      r->x = x, r->y = y, r->scale_x = sx, r->scale_y = sy;
    }
}
BENCHMARK(BM_ProjectActors100);

void BM_ProjectPlain100(benchmark::State& state) {
  struct item {
    i32 x, y, dx, dy, sx, sy, depth;
  };
  std::vector<item> items;
  for (i32 i = 0; i < 100; ++i)
    items.push_back({(10 * i) << 16, (5 * i) << 16, 0, 0, 0x10000, 0x10000, 0x4000});
  const i32 zoom = 0x18000, cx = 400 << 16, cy = 300 << 16, shx = 3 << 16, shy = 2 << 16;
  for (auto _ : state)
    for (item& it : items) {
      // g is a scale with 8 fraction bits: 0x18000 + 0x4000 is 0x1C000, shifted to 0x1C00, and
      // 0x10000000 / 0x1C00 is 0x9249, which leaves 0x92, or 146/256. A sum from 0 to 15 would
      // divide by zero.
      const i32 g = (0x10000000 / ((zoom + it.depth) >> 4)) >> 8;
      // Dropping 8 bits before the multiply keeps the product within 32 bits and at 16 fraction
      // bits. For x = 0 the offset of -400 px becomes -228.125, so px is 174.875 px.
      const i32 px = cx + ((it.x - cx) >> 8) * g + shx, py = cy + ((it.y - cy) >> 8) * g + shy;
      const i32 dx = cx + ((it.dx - cx) >> 8) * g + shx, dy = cy + ((it.dy - cy) >> 8) * g + shy;
      benchmark::DoNotOptimize(px), benchmark::DoNotOptimize(py), benchmark::DoNotOptimize(dx),
          benchmark::DoNotOptimize(dy);
      benchmark::DoNotOptimize((it.sx >> 8) * g), benchmark::DoNotOptimize((it.sy >> 8) * g);
    }
}
BENCHMARK(BM_ProjectPlain100);

}  // namespace
