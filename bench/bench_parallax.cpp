// Parallax layers: a level's layer of eight strips scrolled and drawn on a 320x240 view beside
// the same draws of its elements made directly; and the worst frame, a layer of sub-pixel
// elements that spends the frame's whole count of element steps (each a draw of a one-piece
// frame), beside the same count of direct draws and beside a frame of script jumps.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/actors/frames.h"
#include "game/flow/flow.h"
#include "game/flow/sprite_set.h"
#include "game/render/arena.h"
#include "game/render/object_graphics.h"
#include "game/render/parallax.h"
#include "game/render/sprite_piece.h"
#include "game/render/sprites.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "graphics/renderer.h"
#include "graphics/video_memory.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/reset.h"
#include "tests/support/quiet_renderer.h"

namespace {

constexpr i32 px(i32 p) { return static_cast<i32>(static_cast<u32>(p) << 16); }

// The game's data, the arena and chains, and one set whose frame is one visible 16x16 piece of
// a fixed picture: every element draws it.
struct parallax_world {
  u32 set = 0;
  parallax_world() {
    hle_mem_init();
    tov_reset_all();
    hle_vm_reserve(0x400000, 0xC0000);
    tov_renderer_init(&kQuietRenderer, 1);
    tov_renderer_resize(320, 240);
    video_memory_pointer = hle_alloc_guest(kVramBytes);
    packet_arena_reset();
    display_chain_reset();
    screen_tint = 0x808080;
    mach_enter();
    sprite_fixed_slot_base = sprite_fixed_slot_table;
    wr32(sprite_fixed_slot_table, 5);
    const u32 palette = hle_alloc_guest(4 + 32) + 4;
    wr32(palette - 4, 0xFFFF0000);
    const u32 picture = hle_alloc_guest(20 + 8 + 8 + 16 * 16);
    sprite_picture rec{};
    rec.width = px(16);
    rec.height = px(16);
    rec.flags = kPictureFixed;
    rec.slot = 0;
    guest_write(picture, rec);
    guest_write(picture + 20, sprite_picture_rect{36, 16, 16, 0, 0});
    const u32 piece = hle_alloc_guest(sizeof(sprite_piece_drawn));
    guest_write(piece, sprite_piece_drawn{0, 0, picture, palette, 0});
    const u32 pieces = hle_alloc_guest(8);
    wr32(pieces, piece);
    const u32 frame = hle_alloc_guest(sizeof(sprite_frame));
    wr32(frame + offsetof(sprite_frame, pieces), pieces);
    const u32 frames = hle_alloc_guest(8), anims = hle_alloc_guest(8);
    set = hle_alloc_guest(sizeof(sprite_set));
    wr32(frames, frame);
    wr32(anims, frames);
    wr32(set, anims);
    parallax_enabled = 1;
  }
  ~parallax_world() {
    mach_leave();
    tov_graphics_shutdown();
    tov_reset_all();
  }
  u32 element(i32 width) const {
    const u32 e = hle_alloc_guest(sizeof(parallax_element));
    parallax_element el{};
    el.ref.set = set;
    el.width = width;
    guest_write(e, el);
    return e;
  }
  // A strip from top to top + 16 px of elements of the widths (16.16), moving at rate_x.
  u32 strip(i32 top, const std::vector<i32>& widths, i32 rate_x) const {
    const u32 s = hle_alloc_guest(sizeof(parallax_strip) + 4 * static_cast<u32>(widths.size() + 1));
    parallax_strip h{};
    h.top = px(top);
    h.bottom = px(top + 16);
    h.rate_x = rate_x;
    h.last = static_cast<i32>(widths.size()) - 1;
    guest_write(s, h);
    for (size_t i = 0; i < widths.size(); ++i) wr32(s + 48 + 4 * static_cast<u32>(i), element(widths[i]));
    return s;
  }
  static u32 layer(const std::vector<u32>& strips) {
    const u32 l = hle_alloc_guest(sizeof(parallax_layer) + 4 * static_cast<u32>(strips.size() + 1));
    parallax_layer h{};
    h.period = static_cast<u32>(px(512));
    guest_write(l, h);
    for (size_t i = 0; i < strips.size(); ++i) wr32(l + 24 + 4 * static_cast<u32>(i), strips[i]);
    return l;
  }
};

// A level's layer: eight strips of four 80 px elements at rates of 1/8 to 1, the camera moving
// 3 px right a frame; each strip draws five elements.
void BM_ParallaxLayer(benchmark::State& state) {
  parallax_world w;
  std::vector<u32> strips;
  for (i32 i = 0; i < 8; ++i)
    strips.push_back(w.strip(24 * i, {px(80), px(80), px(80), px(80)}, (i + 1) << 13));
  const u32 l = w.layer(strips);
  u32 x = 0;
  for (auto _ : state) {
    x += static_cast<u32>(px(3));
    frame_counter = frame_counter + 1;
    parallax_scroll_layer(l, x, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ParallaxLayer);

// The worst frame: strips of one element 1/65536 px wide, each of which alone would draw
// 21 million cells to the view's edge; the frame's count of element steps ends the frame.
void BM_ParallaxWorstFrame(benchmark::State& state) {
  parallax_world w;
  std::vector<u32> strips;
  for (i32 i = 0; i < 4096; ++i) strips.push_back(w.strip(0, {1}, 0));
  const u32 l = w.layer(strips);
  for (auto _ : state) {
    frame_counter = frame_counter + 1;
    parallax_scroll_layer(l, 0, 0);
    benchmark::ClobberMemory();
  }
  state.counters["steps"] = kParallaxFrameSteps;
}
BENCHMARK(BM_ParallaxWorstFrame)->Unit(benchmark::kMillisecond);

// The baseline: the same elements drawn directly, as many times as the frame draws them.
void BM_ParallaxPlainDraws(benchmark::State& state) {
  parallax_world w;
  const u32 e = w.element(px(80));
  const i64 draws = state.range(0);
  for (auto _ : state) {
    for (i64 i = 0; i < draws; ++i)
      sprite_draw_frame(e, static_cast<u32>(px(static_cast<i32>(i % 5) * 80)), 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ParallaxPlainDraws)->Arg(40);
BENCHMARK(BM_ParallaxPlainDraws)->Arg(kParallaxFrameSteps)->Unit(benchmark::kMillisecond);

}  // namespace
