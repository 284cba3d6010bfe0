// Glyph text: one 40-character string spelled through a text actor beside the 40 glyph draws
// it makes, called directly: what the spelling adds around the renderer.
#include <benchmark/benchmark.h>

#include "game/actors/actor.h"
#include "game/flow/menu_text.h"
#include "game/flow/sprite_set.h"
#include "game/render/sprites.h"
#include "runtime/boot.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

constexpr u32 kGlyphs = 96;
constexpr char kText[] = "THE QUICK BROWN FOX JUMPS OVER THE LAZY1";
static_assert(sizeof kText - 1 == 40);

// A text actor whose font animation has a frame (without pieces) per character, and the text.
struct glyph_world {
  u32 actor = 0, text = 0;
  glyph_world() {
    hle_mem_init();
    tov_reset_all();
    recomp_host_init();
    hle_vm_reserve(0x400000, 0xC0000);  // the game's data words
    mach_enter();
    const u32 empty = hle_alloc_guest(4);
    const u32 slots = hle_alloc_guest(4 * (kGlyphs + 1));
    for (u32 i = 0; i < kGlyphs; ++i) {
      const u32 frame = hle_alloc_guest(sizeof(sprite_frame));
      wr32(frame + offsetof(sprite_frame, pieces), empty);
      wr32(slots + 4 * i, frame);
    }
    const u32 animations = hle_alloc_guest(8);
    wr32(animations, slots);
    const u32 set = hle_alloc_guest(sizeof(sprite_set));
    wr32(set + offsetof(sprite_set, animations), animations);
    actor = hle_alloc_guest(kActorBytes);
    actor_at(actor)->sprite_set = set;
    actor_at(actor)->scale_x = actor_at(actor)->scale_y = 0x10000;
    text = hle_alloc_guest(sizeof kText);
    guest_copy_in(text, kText, sizeof kText);
  }
  ~glyph_world() { mach_leave(); }
};

void BM_MenuSpellText40(benchmark::State& state) {
  glyph_world w;
  for (auto _ : state) {
    menu_spell_text(16 << 16, 100 << 16, kSmallFont, 0, 0, -1, w.text, w.actor);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MenuSpellText40);

// Baseline: the same 40 frames drawn by direct calls.
void BM_GlyphDraws40(benchmark::State& state) {
  glyph_world w;
  actor* r = actor_at(w.actor);
  for (auto _ : state) {
    for (u32 i = 0; i < 40; ++i) {
      r->frame = kText[i] - 32;
      r->x = static_cast<i32>((16 + 13 * i) << 16);
      sprite_draw_actor_simple(w.actor);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GlyphDraws40);

}  // namespace
