// The placed movers', the volley's and the weather's hot paths beside plain baselines: 100
// oscillators a frame beside a plain loop computing the same waves on the same records, a rain
// frame of 64 drops beside a plain loop over the six arrays, and a volley step of 11 pieces
// beside a plain loop placing them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_world.h"
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/flow/flow.h"
#include "game/flow/sprite_set.h"
#include "game/objects/movers.h"
#include "game/objects/volley.h"
#include "game/objects/weather.h"
#include "game/platform/crt.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x40000;
// The row these actors use in the actor type table; rows are 24 bytes, so it starts at byte 1920.
constexpr u32 kType = 80;

// Guest memory with the image's range, the quarter wave and an actor pool; given back after.
class mover_world {
 public:
  // The guest range is taken in the initialiser list, so it exists before the body writes its
  // first table there.
  mover_world() : guest_(kData, kDataBytes) {
    bench_fill_sine();
    const u32 frame = take(36), slots = take(8), anims = take(8);
    set_ = take(sizeof(sprite_set));
    wr32(slots, frame), wr32(anims, slots);
    guest_write(set_, sprite_set{anims, 0, 0, 1, 0});
    guest_write(actor_type_table + 24 * kType, actor_type_entry{0, 0, 0, 0, 0, 2});
    // With the camera at the origin, world positions and view positions coincide.
    camera_position_x = 0, camera_position_y = 0;
  }
  // Hands out space in order and rounds each request up to 16 bytes: 36 bytes advance the cursor
  // by 48. Nothing is given back singly, and all requests together must fit in kDataBytes.
  u32 take(u32 bytes) {
    const u32 at = next_;
    next_ += (bytes + 15) & ~15u;
    return at;
  }
  u32 set() const { return set_; }

 private:
  // Declared first, so it is built before the other members and destroyed after them.
  bench_guest guest_;
  u32 next_ = kData;
  u32 set_ = 0;
};

// 100 oscillators in view, half sine and half triangle on each axis.
std::vector<u32> make_oscillators(const mover_world& w) {
  std::vector<u32> out;
  // Takes every slot of the actor pool, so this needs a fresh world with no other actors spawned.
  for (u32 i = 0; i < kActorPoolSize; ++i) {
    const u32 a = actor_spawn(kType, static_cast<i32>((3 * i) << 16), static_cast<i32>(100u << 16), w.set());
    actor* r = actor_at(a);
    // A margin of 16384 pixels keeps every oscillator inside the culling range, so none skips its
    // work.
    r->cull_margin = 0x40000000;
    r->vx = 0x4000;
    // Packs two phases into one word, i * 0x37 in the high half for x and i * 0x11 in the low half
    // for y. The low half reaches only 1683 at i = 99, so it never carries into the high one.
    r->local0 = static_cast<i32>(i * 0x00370011u);
    r->local3 = 0x1000 + static_cast<i32>(i), r->local4 = 0x2000 + static_cast<i32>(i);
    r->local5 = 40, r->local6 = 31;
    // Bit 0 picks the sine for x and bit 1 the sine for y, so the four combinations take turns.
    r->local7 = static_cast<i32>(i & 3);
    // Called once the speeds, amplitudes, phases and flags are in place.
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
  // The frame plus phase wraps at 16 bits, and the product wraps in unsigned arithmetic, so a long
  // run stays well defined.
  const u32 t = (phase + f) & 0xFFFF, p = t * speed;
  if (sine) {
    const u32 k = (p >> 16) & 0xFF;
    // Folds a 256-step circle onto the quarter table's entries 0 to 64. Step 100 reads entry 28;
    // step 200 reads entry 56 and is negated below, as it lies in the second half.
    const u32 q = k <= 64 ? k : k <= 128 ? 128 - k : k <= 192 ? k - 128 : 256 - k;
    u32 s = rd32(sine_quarter_wave + 4 * q);
    if (k > 128) s = 0u - s;
    // Half the amplitude scales the sine, so with a table peak of 0x10000 an amplitude of 40
    // swings 20 pixels either side of the centre.
    return static_cast<i32>(centre + s * static_cast<u32>(amp >> 1));
  }
  // A 9-bit step from 0 to 511. Bit 24 of the product is set from step 256 on and turns the ramp
  // round, so step 300 becomes 212.
  u32 z = (p >> 16) & 0x1FF;
  if ((p & 0x1000000) != 0) z = 512 - z;
  // Steps 0, 128 and 256 give minus half the amplitude, the centre and plus half. For an amplitude
  // of 40, step 256 gives 40 * 65536 - 40 * 32768, which is 20 pixels.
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
      // vx serves as the animation rate and vy as its fraction. At 0x4000 a frame the fraction
      // passes 0xFFFF every fourth frame, which advances the picture by one.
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

// A rain frame with every drop falling: update and draw.
void BM_RainFrame64(benchmark::State& state) {
  mover_world w;
  const u32 rain = actor_spawn(kType, 0, 0, w.set());
  actor_at(rain)->local0 = 1000;
  rain_init(rain);
  // Seeded after rain_init so that the timed frames always start from the same random sequence;
  // the plain loop also starts from 1.
  crt_srand(1);
  for (auto _ : state) {
    rain_update(rain);
    rain_draw(rain);
  }
}
BENCHMARK(BM_RainFrame64);

// The same drops stepped, freed and restarted over the six arrays plainly.
void BM_RainFramePlain64(benchmark::State& state) {
  mover_world w;
  u32 seed = 1;
  const auto rnd = [&seed] {
    // The step and the 15-bit result of the well-known Windows C runtime rand, written inline.
    seed = seed * 214013u + 2531011u;
    return static_cast<i32>((seed >> 16) & 0x7FFF);
  };
  for (u32 k = 0; k < kRainDrops; ++k) rain_active.set(k, 0);
  for (auto _ : state) {
    // The budget lies between 113 and 126, more than the 64 drops, so every free slot can restart
    // within the same frame.
    i32 budget = (1000 - rnd() % 100) / 8 + 1;
    for (u32 k = 0; k < kRainDrops; ++k) {
      if (rd32(rain_active.at(k)) != 0) {
        const i32 x = static_cast<i32>(rd32(rain_x.at(k)) + rd32(rain_speed_x.at(k)));
        const i32 y = static_cast<i32>(rd32(rain_y.at(k)) + rd32(rain_speed_y.at(k)));
        wr32(rain_x.at(k), static_cast<u32>(x)), wr32(rain_y.at(k), static_cast<u32>(y));
        // A drop is freed once it is more than 10 pixels left of the view or below y = 250. Its
        // slot restarts on the next frame at the earliest, since this pass has already handled it.
        if (x < -0xA0000 || y > 0xFA0000) wr32(rain_active.at(k), 0);
      } else if (budget-- > 0) {
        // One number from 0 to 559 picks a start on the top or right edge: 100 gives (100, 0) and
        // 400 gives (320, 80).
        const i32 r1 = rnd(), p = rnd() % 560;
        wr32(rain_x.at(k), static_cast<u32>(p <= 319 ? p << 16 : 320 << 16));
        wr32(rain_y.at(k), static_cast<u32>(p <= 319 ? 0 : (p - 320) << 16));
        // Both speeds have the same size, 16 pixels plus less than half a pixel, so each drop
        // falls on a diagonal to the left.
        wr32(rain_speed_x.at(k), static_cast<u32>(-(0x100000 + r1)));
        wr32(rain_speed_y.at(k), static_cast<u32>(0x100000 + r1));
        wr32(rain_variant.at(k), static_cast<u32>(r1 >> 17));
        wr32(rain_active.at(k), 1);
      }
    }
    for (u32 k = 0; k < kRainDrops; ++k) benchmark::DoNotOptimize(rd32(rain_x.at(k)));
  }
}
BENCHMARK(BM_RainFramePlain64);

// An owner whose frame has hot spot 0, with a volley of 11 pieces out.
u32 volley_owner_with_pieces(mover_world& w) {
  guest_write(actor_type_table + 24 * kVolleyPieceType, actor_type_entry{0, 0, 0, 0, 0, 2});
  const u32 frame = w.take(36), spots = w.take(12), list = w.take(4), table = w.take(8), slots = w.take(8),
            anims = w.take(8), set = w.take(sizeof(sprite_set));
  // One hot spot, 4 pixels right of and 2 above the owner's position. The plain loop adds the same
  // offsets by hand.
  wr32(spots, 1), wr32(spots + 4, 0x40000), wr32(spots + 8, static_cast<u32>(-0x20000));
  wr32(list, spots), wr32(table, 0), wr32(table + 4, list);
  wr32(frame + 20, table);
  wr32(slots, frame), wr32(anims, slots);
  guest_write(set, sprite_set{anims, 0, 0, 1, 0});
  const u32 owner = actor_spawn(kType, 100 << 16, 100 << 16, set);
  actor_at(owner)->cull_margin = 0x40000000;
  for (u32 m = 0; m < 5; ++m) volley_speed_x_table.set(m, 16), volley_speed_second_table.set(m, 20);
  // A volley state of zero makes the step call below bring out the pieces, so the lead and trail
  // handles are valid only after it.
  volley_state = 0, volley_step = 0, volley_count = 0;
  arc_volley_step(owner);
  for (u32 i = 0; i < kVolleyTrailPieces; ++i) actor_at(volley_trail.get(i))->cull_margin = 0x40000000;
  actor_at(volley_lead)->cull_margin = 0x40000000;
  return owner;
}

void BM_VolleyStep11(benchmark::State& state) {
  mover_world w;
  const u32 owner = volley_owner_with_pieces(w);
  for (auto _ : state) {
    // Set back on each pass so that every iteration times the same step; otherwise the volley
    // would move on.
    volley_state = 2, volley_step = 5;
    arc_volley_step(owner);
  }
}
BENCHMARK(BM_VolleyStep11);

// The same 11 pieces placed on the mode-1 curve plainly.
void BM_VolleyStepPlain11(benchmark::State& state) {
  mover_world w;
  const u32 owner = volley_owner_with_pieces(w);
  // A parabola that is zero at 0 and 200: a distance of 50 gives 50 * 150 * 4 / 1000 = 30.
  const auto curve = [](i32 d) { return d * (200 - d) * 4 / 1000; };
  for (auto _ : state) {
    const i32 bx = actor_at(owner)->x + 0x40000, by = actor_at(owner)->y - 0x20000, t = 4;
    actor* lead = actor_at(volley_lead);
    lead->prev_x = lead->x, lead->prev_y = lead->y;
    // With t fixed at 4 this is 0x80000, so the lead sits 8 pixels along, where the curve gives
    // 6144 / 1000 = 6 pixels.
    const i32 a = 0x100000 * t / 8;
    lead->x = bx + a, lead->y = by + (curve(a >> 16) << 16);
    for (u32 i = 0; i < kVolleyTrailPieces; ++i) {
      actor* p = actor_at(volley_trail.get(i));
      p->prev_x = p->x, p->prev_y = p->y;
      // Trail pieces are spaced by tenths of the lead's distance, so the lead must be placed
      // first. Piece 5 lands 4 pixels along, 3 pixels down the curve.
      const i32 off = static_cast<i32>(i) * (lead->x - bx) / 10;
      p->x = bx + off, p->y = by + (curve(off >> 16) << 16);
      benchmark::DoNotOptimize(p->y);
    }
  }
}
BENCHMARK(BM_VolleyStepPlain11);

}  // namespace
