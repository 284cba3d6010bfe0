// The ring boss's ring beside a plain baseline: one ring update and six part draws a frame
// (spinning, re-linking, perspective) beside a plain loop stepping and placing six records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_world.h"
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/flow/sprite_set.h"
#include "game/objects/ring_boss.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {

// Guest range that ring_world maps for its lifetime and carves its blocks from.
constexpr u32 kData = 0x20000000, kDataBytes = 0x40000;

// A body, a track strip and six spinning ring parts.
class ring_world {
 public:
  ring_world() : guest_(kData, kDataBytes) {
    // A straight ramp rather than real sine values: entry 3 holds 3072.
    for (u32 k = 0; k < kQuarterWaveEntries; ++k) wr32(sine_quarter_wave + 4 * k, 1024 * k);
    const u32 frame = take(36), slots = take(8), anims = take(8), set = take(sizeof(sprite_set));
    // Links the lookup chain from set to anims to slots to the one frame.
    wr32(slots, frame), wr32(anims, slots);
    guest_write(set, sprite_set{anims, 0, 0, 1, 0});
    player_common_set = set;
    // Written before the spawns below, which use type 257.
    for (const u32 t : {258u, 259u, 261u, 257u})
      guest_write(actor_type_table + 24 * t, actor_type_entry{0, 0, 0, 0, 0, 2});
    for (const i32 role : {kBossRoleBody, kBossRoleArena, kBossRoleRing}) {
      const u32 c = actor_spawn(257, 100 << 16, 100 << 16, set);
      // The role goes in before the matching notify runs.
      wr32(c + boss_b_fields::role, static_cast<u32>(role));
      if (role == kBossRoleBody) boss_b_body_controller_notify(c, 0);
      if (role == kBossRoleArena) boss_b_arena_controller_notify(c, 0);
      if (role == kBossRoleRing) boss_b_ring_controller_notify(c, 0);
    }
    // Set after the three notifies, so nothing they write can replace these values.
    ring_spinning = 1;
    arena_speed = 0x20000;
    ring_tilt = 20;
  }
  // Bump allocator with nothing freed. Sizes round up to 16, so take(36) advances 48 bytes; the
  // total must stay within kDataBytes.
  u32 take(u32 bytes) {
    const u32 at = next_;
    next_ += (bytes + 15) & ~15u;
    return at;
  }

 private:
  bench_guest guest_;
  u32 next_ = kData;
};

void BM_RingFrame(benchmark::State& state) {
  ring_world w;
  i32 frame = 0;
  for (auto _ : state) {
    // Each iteration is a new frame number, and the update runs before the parts are drawn.
    frame_counter = ++frame;
    boss_b_ring_update(0);
    for (u32 i = 0; i < kRingParts; ++i) boss_b_ring_part_draw(ring_parts.get(i));
  }
}
BENCHMARK(BM_RingFrame);

// Six host records stepped and placed on the same circle plainly.
void BM_RingFramePlain(benchmark::State& state) {
  struct part {
    i32 angle, x, y, scale;
  };
  std::vector<part> parts(kRingParts);
  i32 sine[256];
  // 256 entries make a full turn in 16.16, so sine[64] is 65536 and cosine is a lookup 64 entries
  // ahead.
  for (u32 k = 0; k < 256; ++k) sine[k] = static_cast<i32>(std::lround(std::sin(k * M_PI / 128.0) * 65536.0));
  for (u32 i = 0; i < kRingParts; ++i) parts[i].angle = static_cast<i32>(43 * i);
  for (auto _ : state) {
    for (part& p : parts) {
      // The mask wraps the angle: 254 + 7 becomes 5.
      p.angle = (p.angle + 7) & 0xFF;
      const i32 s = sine[p.angle], c = sine[(p.angle + 64) & 0xFF];
      // At the peak, 256 * 0x1800 is 24.0 in 16.16.
      p.x = (c >> 8) * 0x1800;
      p.y = (s >> 8) * 0x1800;
      // With y at 0 the divisor is 4097 and the scale 65520; OR-ing 1 keeps the divisor from being
      // zero.
      p.scale = 0x10000000 / (((0x10000 - (p.y >> 7)) >> 4) | 1);
      benchmark::DoNotOptimize(p);
    }
  }
}
BENCHMARK(BM_RingFramePlain);

}  // namespace
