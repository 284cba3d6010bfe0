// The placed movers' and the weather's hot paths beside plain baselines: 100 oscillators a
// frame beside a plain loop computing the same waves on the same records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/flow/flow.h"
#include "game/flow/sprite_set.h"
#include "game/objects/movers.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {

constexpr u32 kImage = 0x400000, kImageSpan = 0xB0000;
constexpr u32 kData = 0x20000000, kDataBytes = 0x40000;
constexpr u32 kType = 80;

// Guest memory with the image's range, the quarter wave and an actor pool; given back after.
class mover_world {
 public:
  mover_world() : saved_(g_img) {
    hle_mem_init();
    if (hle_resolve("GetTickCount") == 0) recomp_host_init();
    hle_vm_reserve(kImage, kImageSpan);
    hle_vm_reserve(kData, kDataBytes);
    g_img.base = kImage, g_img.span = kImageSpan;
    mach_enter();
    for (u32 k = 0; k < kQuarterWaveEntries; ++k)
      wr32(sine_quarter_wave + 4 * k, static_cast<u32>(std::lround(std::sin(k * M_PI / 128.0) * 65536.0)));
    actor_pool_init();
    const u32 frame = take(36), slots = take(8), anims = take(8);
    set_ = take(sizeof(sprite_set));
    wr32(slots, frame), wr32(anims, slots);
    guest_write(set_, sprite_set{anims, 0, 0, 1, 0});
    guest_write(actor_type_table + 24 * kType, actor_type_entry{0, 0, 0, 0, 0, 2});
    camera_position_x = 0, camera_position_y = 0;
  }
  ~mover_world() {
    mach_leave();
    hle_vm_release(kData);
    hle_vm_release(kImage);
    g_img = saved_;
  }
  u32 take(u32 bytes) {
    const u32 at = next_;
    next_ += (bytes + 15) & ~15u;
    return at;
  }
  u32 set() const { return set_; }

 private:
  tov_pe_image saved_;
  u32 next_ = kData;
  u32 set_ = 0;
};

// 100 oscillators in view, half sine and half triangle on each axis.
std::vector<u32> make_oscillators(const mover_world& w) {
  std::vector<u32> out;
  for (u32 i = 0; i < kActorPoolSize; ++i) {
    const u32 a = actor_spawn(kType, static_cast<i32>((3 * i) << 16), static_cast<i32>(100u << 16), w.set());
    actor* r = actor_at(a);
    r->cull_margin = 0x40000000;
    r->vx = 0x4000;
    r->local0 = static_cast<i32>(i * 0x00370011u);
    r->local3 = 0x1000 + static_cast<i32>(i), r->local4 = 0x2000 + static_cast<i32>(i);
    r->local5 = 40, r->local6 = 31;
    r->local7 = static_cast<i32>(i & 3);
    oscillator_init(a);
    out.push_back(a);
  }
  return out;
}

void BM_Oscillators100(benchmark::State& state) {
  mover_world w;
  const std::vector<u32> all = make_oscillators(w);
  i32 frame = 0;
  for (auto _ : state) {
    frame_counter = ++frame;
    for (const u32 a : all) oscillator_update(a);
  }
}
BENCHMARK(BM_Oscillators100);

// The same formula on the same records, written plainly.
i32 plain_axis(u32 centre, i32 amp, u32 speed, u32 phase, u32 f, bool sine) {
  const u32 t = (phase + f) & 0xFFFF, p = t * speed;
  if (sine) {
    const u32 k = (p >> 16) & 0xFF;
    const u32 q = k <= 64 ? k : k <= 128 ? 128 - k : k <= 192 ? k - 128 : 256 - k;
    u32 s = rd32(sine_quarter_wave + 4 * q);
    if (k > 128) s = 0u - s;
    return static_cast<i32>(centre + s * static_cast<u32>(amp >> 1));
  }
  u32 z = (p >> 16) & 0x1FF;
  if ((p & 0x1000000) != 0) z = 512 - z;
  return static_cast<i32>(centre + static_cast<u32>(amp) * z * 256 - static_cast<u32>(amp) * 0x8000);
}

void BM_OscillatorsPlain100(benchmark::State& state) {
  mover_world w;
  const std::vector<u32> all = make_oscillators(w);
  u32 frame = 0;
  for (auto _ : state) {
    ++frame;
    for (const u32 a : all) {
      actor* r = actor_at(a);
      r->prev_x = r->x, r->prev_y = r->y;
      r->vy += r->vx;
      if (r->vy > 0xFFFF) r->vy -= 0x10000, ++r->frame;
      const u32 ph = static_cast<u32>(r->local0), fl = static_cast<u32>(r->local7);
      r->x = plain_axis(static_cast<u32>(r->local2), r->local6, static_cast<u32>(r->local4), ph >> 16, frame,
                        (fl & 1) != 0);
      r->y = plain_axis(static_cast<u32>(r->local1), r->local5, static_cast<u32>(r->local3), ph & 0xFFFF,
                        frame, (fl & 2) != 0);
      benchmark::DoNotOptimize(r->y);
    }
  }
}
BENCHMARK(BM_OscillatorsPlain100);

}  // namespace
