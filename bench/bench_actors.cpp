// The actor engine's hot paths beside plain baselines: the two list walkers through the
// dispatch table beside a loop calling the handler directly, a turned hot spot beside its
// plain reads and products, a camera sweep over a long activation track beside testing every
// key each frame, and the ground probe beside the height bytes it reads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "bench_world.h"
#include "game/actors/frames.h"
#include "game/actors/map.h"
#include "game/actors/pool.h"
#include "game/actors/tracks.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x400000;

// A fake image with the actor engine's words and a data area, for the benchmark's lifetime;
// both ranges are given back afterwards (other benchmarks map images there).
class bench_world {
 public:
  bench_world() : guest_(kData, kDataBytes) { bench_fill_sine(); }
  u32 take(u32 bytes) {
    const u32 at = next_;
    next_ += (bytes + 15) & ~15u;
    return at;
  }
  // 100 actors in list 1 whose handlers are the game's empty routine.
  void hundred_actors() {
    const u32 nop = kActorHandlerNopEntries[0];
    guest_write(actor_type_table, actor_type_entry{0, nop, nop, 0, 0, 0});
    for (u32 i = 0; i < kActorPoolSize; ++i) actor_spawn(0, static_cast<i32>(i) << 20, 0x800000, 0);
  }

 private:
  bench_guest guest_;
  u32 next_ = kData;
};

__attribute__((noinline)) void direct_handler(u32 a) {
  benchmark::DoNotOptimize(a);
  actor_handler_nop();
}

void BM_ActorUpdateWalk100(benchmark::State& state) {
  bench_world w;
  w.hundred_actors();
  for (auto _ : state) actor_list_update(actor_lists.get(1).head);
}
BENCHMARK(BM_ActorUpdateWalk100);

void BM_ActorDrawWalk100(benchmark::State& state) {
  bench_world w;
  w.hundred_actors();
  for (auto _ : state) actor_list_draw(actor_lists.get(1).head);
}
BENCHMARK(BM_ActorDrawWalk100);

// The same list walked by hand, the handler called directly.
void BM_ActorWalk100Direct(benchmark::State& state) {
  bench_world w;
  w.hundred_actors();
  for (auto _ : state)
    for (u32 node = actor_lists.get(1).head; rd32(node) != 0; node = rd32(node))
      if (actor_at(node)->update != 0) direct_handler(node);
}
BENCHMARK(BM_ActorWalk100Direct);

void BM_ActorHotSpotQuarterTurn(benchmark::State& state) {
  bench_world w;
  const u32 points = w.take(12), sets = w.take(4), table = w.take(8), frame = w.take(36);
  wr32(points, 1), wr32(points + 4, 10 << 16), wr32(points + 8, 3 << 16);
  wr32(sets, points), wr32(table, 0), wr32(table + 4, sets), wr32(frame + kFrameHotSpots, table);
  const u32 slots = w.take(8), anims = w.take(8), set = w.take(sizeof(sprite_set));
  wr32(slots, frame), wr32(anims, slots);
  guest_write(set, sprite_set{anims, 0, 0, 1, 0});
  guest_write(actor_type_table, actor_type_entry{});
  const u32 a = actor_spawn(0, 0, 0, set);
  actor_at(a)->angle = 0x400000;
  const u32 out = w.take(8);
  for (auto _ : state) benchmark::DoNotOptimize(actor_frame_hot_spot(a, 0, 0, out, out + 4));
}
BENCHMARK(BM_ActorHotSpotQuarterTurn);

// The point, the two sine words and the four products, read and formed plainly.
void BM_HotSpotPlainReads(benchmark::State& state) {
  bench_world w;
  const u32 point = w.take(8);
  wr32(point, 10 << 16), wr32(point + 4, 3 << 16);
  const u32 s_at = sine_quarter_wave + 4 * 64, c_at = sine_quarter_wave;
  const u32 out = w.take(8);
  for (auto _ : state) {
    const u32 px = rd32(point) >> 16, py = rd32(point + 4) >> 16, s = rd32(s_at), c = rd32(c_at);
    wr32(out, c * px - s * py);
    wr32(out + 4, s * px + c * py);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HotSpotPlainReads);

constexpr u32 kTrackKeys = 5000;
constexpr i32 kLevelWidthPx = 30000;  // 16.16 positions reach 32,767 px

u32 long_track(bench_world& w) {
  std::mt19937 gen(5000);
  const u32 keys = w.take(16 * kTrackKeys);
  std::vector<std::pair<i32, i32>> at;
  for (u32 k = 0; k < kTrackKeys; ++k)
    at.push_back({static_cast<i32>(k * kLevelWidthPx / kTrackKeys), static_cast<i32>(gen() % 2000)});
  std::vector<u32> order(kTrackKeys);
  for (u32 k = 0; k < kTrackKeys; ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](u32 a, u32 b) { return at[a].second < at[b].second; });
  for (u32 k = 0; k < kTrackKeys; ++k) {
    wr32(keys + 16 * k, static_cast<u32>(at[k].first) << 16 | static_cast<u32>(at[k].second));
    wr32(keys + 16 * k + 4, order[k] << 16);
  }
  // The game's empty routine as handler: keys stay unmarked, so every key an edge passes fires.
  return activation_track_create(keys, kTrackKeys, kActorHandlerNopEntries[0], 0x1400000, 0xF00000, 0, 0,
                                 0x200000, 0);
}

// The camera moves 4 px right per frame and starts over at the level's end.
void BM_TrackCameraSweep5000(benchmark::State& state) {
  bench_world w;
  const u32 track = long_track(w);
  i32 x = 0;
  activation_track_update(track, x, 0x3000000, 1);
  for (auto _ : state) {
    x += 4 << 16;
    const bool wrap = x > (kLevelWidthPx << 16);
    if (wrap) x = 0;
    activation_track_update(track, x, 0x3000000, wrap ? 1 : 0);
  }
}
BENCHMARK(BM_TrackCameraSweep5000);

// Every key tested against the window each frame.
void BM_TrackTestEveryKey5000(benchmark::State& state) {
  bench_world w;
  const u32 track = long_track(w);
  const u32 keys = guest_rec<activation_track>(track)->keys;
  i32 x = 0;
  const i32 y = 0x3000000, m = 0x200000;
  for (auto _ : state) {
    x += 4 << 16;
    if (x > (kLevelWidthPx << 16)) x = 0;
    u32 inside = 0;
    for (u32 k = 0; k < kTrackKeys; ++k) {
      const u32 w0 = rd32(keys + 16 * k);
      const i32 kx = static_cast<i32>(w0 & 0xFFFF0000u), ky = static_cast<i32>(w0 << 16);
      inside += kx >= x - m && kx <= x + 0x1400000 + m && ky >= y - m && ky <= y + 0xF00000 + m &&
                (rd32(keys + 16 * k + 4) & kKeySpawned) == 0;
    }
    benchmark::DoNotOptimize(inside);
  }
}
BENCHMARK(BM_TrackTestEveryKey5000);

// A 4 x 4-block map whose cells all use one of eight shapes.
u32 ground_map(bench_world& w, std::vector<u32>* height_addresses) {
  const u32 level = w.take(32), map = w.take(44 + 4 * 16), groups = w.take(4), shapes = w.take(4 * 10);
  wr32(map + 4, 1024u << 16), wr32(map + 8, 1024u << 16), wr32(map + 12, 4), wr32(map + 16, 4);
  const u32 records = w.take(32 * 16);
  for (u32 r = 0; r < 32; ++r) wr16(records + 16 * r + 2, static_cast<u16>(1 + r % 8));
  wr32(groups, records);
  for (u32 s = 1; s <= 8; ++s) {
    const u32 h = w.take(32);
    for (u32 c = 0; c < 32; ++c) wr8(h + c, static_cast<u8>(1 + (c + s) % 32));
    wr32(shapes + 4 * s, h);
    height_addresses->push_back(h);
  }
  for (u32 b = 0; b < 16; ++b) {
    const u32 block = w.take(8 + 128);
    for (u32 c = 0; c < 64; ++c) wr16(block + 8 + 2 * c, static_cast<u16>(c % 32));
    wr32(map + 44 + 4 * b, block);
  }
  wr32(level + 4, map), wr32(level + 12, shapes), wr32(level + 20, groups);
  level_record = level;
  return level;
}

void BM_ActorGroundDistance100(benchmark::State& state) {
  bench_world w;
  std::vector<u32> heights;
  const u32 level = ground_map(w, &heights);
  guest_write(actor_type_table, actor_type_entry{});
  std::vector<u32> actors;
  for (u32 i = 0; i < 100; ++i)
    actors.push_back(
        actor_spawn(0, static_cast<i32>(i * 9 + 40) << 16, static_cast<i32>(i * 7 + 40) << 16, 0));
  for (auto _ : state)
    for (const u32 a : actors) benchmark::DoNotOptimize(actor_ground_distance(level, a));
}
BENCHMARK(BM_ActorGroundDistance100);

// The 300 height bytes those probes read, at known addresses.
void BM_GroundPlainReads300(benchmark::State& state) {
  bench_world w;
  std::vector<u32> heights;
  ground_map(w, &heights);
  std::vector<u32> at;
  for (u32 i = 0; i < 300; ++i) at.push_back(heights[i % heights.size()] + i % 32);
  for (auto _ : state) {
    u32 sum = 0;
    for (const u32 a : at) sum += rd8(a);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_GroundPlainReads300);

}  // namespace
