// The level graphics and actor renderers: two tile layers over a 3840x2160 widened view through
// the host's tile hook beside a memcpy of the same packets into the arena, and that frame
// rasterized on the CPU beside a memset and memcpy of the target; the sprite product beside a
// 64-bit multiply and shift; 200 turned four-piece actors beside a memcpy of their 800 quad
// pairs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/flow/flow.h"
#include "game/flow/sprite_set.h"
#include "game/render/arena.h"
#include "game/render/fade.h"
#include "game/render/object_graphics.h"
#include "game/render/sprite_piece.h"
#include "game/render/sprites.h"
#include "game/render/tiles.h"
#include "game/render/vram_cache.h"
#include "graphics/display_packet.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "graphics/raster.h"
#include "graphics/renderer.h"
#include "graphics/video_memory.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/reset.h"
#include "tests/support/quiet_renderer.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160;

// The game's data, a video memory, the arena and chains, at a render size (0: none).
struct world {
  u32 vram = 0, palette = 0;
  // With the default size of 0 the render size is not set and the 320 x 240 from the resize
  // stands, which is how actor_world runs. tile_world passes the wide size instead.
  explicit world(int width = 0, int height = 0) {
    hle_mem_init();
    tov_reset_all();
    hle_vm_reserve(0x400000, 0xC0000);
    tov_renderer_init(&kQuietRenderer, 1);
    tov_renderer_resize(320, 240);
    vram = hle_alloc_guest(kVramBytes);
    video_memory_pointer = vram;
    video_memory_base = vram;
    colour_modulation_table_build(guest_host(colour_modulation_table.addr));
    std::mt19937 rng(1);
    // The fixed seed gives every run the same picture data. About one word in sixteen is zero, the
    // others are random.
    for (u32 i = 0; i < kVramBytes; i += 4) wr32(vram + i, (rng() & 15) ? rng() : 0);
    if (width) tov_graphics_set_render_size(width, height);
    packet_arena_reset();
    display_chain_reset();
    screen_tint = 0x808080;
    for (u32 i = 0; i < 32; ++i) wr32(brightness_table + 4 * i, 0x808080);
    // The palette address points past a 4-byte header word, so the header sits at palette - 4 and
    // the sixteen 2-byte colours start at palette itself.
    palette = hle_alloc_guest(4 + 32) + 4;
    wr32(palette - 4, 0xFFFF0000);
    // The last colour is 4096 + 977 * 15 = 18751, so all sixteen differ and bit 15 stays clear in
    // each.
    for (u32 i = 0; i < 16; ++i) wr16(palette + 2 * i, static_cast<u16>(0x1000 + 977 * i));
  }
  // Derived destructors run first, so both derived worlds have left the machine by the time the
  // graphics shut down.
  ~world() {
    tov_graphics_shutdown();
    tov_reset_all();
  }
  // A 4-bit picture of the rectangles, each {w, h, x, y}, at a fixed place or in the cache.
  static u32 picture(std::initializer_list<sprite_picture_rect> rects, i32 width, i32 height, i16 slot) {
    // The block holds a 20-byte record, 8 bytes per rectangle, 8 more bytes and then room for the
    // pixels. With one rectangle the pixels start at 20 + 8 + 8 = 36.
    const u32 p = hle_alloc_guest(20 + 8 * static_cast<u32>(rects.size()) + 8 + 32 * 32);
    sprite_picture rec{};
    rec.width = width << 16;
    rec.height = height << 16;
    rec.slot = slot;
    guest_write(p, rec);
    u32 at = p + 20;
    for (sprite_picture_rect r : rects) {
      // The loop variable is a copy, so the caller's offset of 0 is replaced only in what is
      // written to guest memory. Every rectangle of a picture shares this one offset.
      r.data_offset = static_cast<i16>(20 + 8 * rects.size() + 8);
      guest_write(at, r);
      at += 8;
    }
    return p;
  }
};

// Two layers of 32-pixel tiles on every cell of a 20 x 12 block map.
struct tile_world : world {
  u32 map = 0, table = 0;
  tile_world() : world(kWidth, kHeight) {
    mach_enter();
    table = hle_alloc_guest(kTileEntries * sizeof(tile_entry));
    // Numbering starts at 1 to match the tile numbers 1 and 2 that the cell record below refers
    // to; entry 0 is not filled in.
    for (u32 n = 1; n <= 2; ++n) {
      const u32 p = picture({{0, 32, 32, 0, 0}}, 32, 32, static_cast<i16>(n));
      guest_write(table + n * sizeof(tile_entry), tile_entry{p, palette, 0});
      guest_write(tile_placement_table + 8 * n, tile_placement{static_cast<u16>(5 + n), 0, 0, 0, 0});
    }
    tile_placement_base = tile_placement_table;
    const u32 records = hle_alloc_guest(32 * sizeof(tile_cell_record));
    tile_cell_record r{};
    r.first = 1;
    r.second = 0x2000 | 2;
    // Byte 16 is record 1, the number that every cell of the block holds.
    guest_write(records + 16, r);
    const u32 groups = hle_alloc_guest(4);
    wr32(groups, records);
    tile_group_table = groups;
    const i32 w = 20, h = 12;
    // The block addresses follow the map header, one 4-byte word per block: 20 * 12 = 240 words.
    map = hle_alloc_guest(kMapBlocks + 4 * w * h);
    level_map m{};
    m.width = w;
    m.height = h;
    guest_write(map, m);
    // An 8-byte header and 8 x 8 two-byte cells, which makes the 128 bytes.
    const u32 block = hle_alloc_guest(8 + 128);
    for (u32 c = 0; c < 64; ++c) wr16(block + 8 + 2 * c, 1);
    // All 240 map entries share one block, so every cell shows the same two tiles wherever the
    // view lies and no part of the view is cheaper to draw.
    for (i32 i = 0; i < w * h; ++i) wr32(map + kMapBlocks + 4 * static_cast<u32>(i), block);
  }
  ~tile_world() { mach_leave(); }
  // The scroll position is in 16.16 fixed point: 300 pixels across and 200 down.
  void frame() { tile_draw_layer(map, table, 300u << 16, 200u << 16); }
};

void BM_TilesWideView(benchmark::State& state) {
  tile_world w;
  // An untimed first frame keeps one-off work out of the measured one. The arena pointer's advance
  // over the second frame is that frame's packet size.
  w.frame();
  const u32 before = packet_arena_next;
  w.frame();
  const u32 bytes = packet_arena_next - before;
  for (auto _ : state) {
    w.frame();
    benchmark::ClobberMemory();
  }
  state.counters["packet_bytes"] = bytes;
}
BENCHMARK(BM_TilesWideView)->Unit(benchmark::kMicrosecond);

void BM_TilesWideViewMemcpy(benchmark::State& state) {
  tile_world w;
  w.frame();
  const u32 before = packet_arena_next;
  w.frame();
  const u32 bytes = packet_arena_next - before;
  std::vector<u8> packets(bytes);
  // The packets are copied to the host before the arena is reset, so the allocations in the loop
  // cannot overwrite the source.
  guest_copy_out(packets.data(), before, bytes);
  packet_arena_reset();
  for (auto _ : state) {
    // Each pass also takes its space from the arena, as the tile path must, so the baseline is the
    // copy plus one allocation.
    std::memcpy(guest_host(packet_alloc(bytes)), packets.data(), bytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TilesWideViewMemcpy)->Unit(benchmark::kMicrosecond);

// The two layers' in-between copies as one chain, rasterized by the host into its target.
void BM_TilesWideViewRaster(benchmark::State& state) {
  tile_world w;
  // Restarting the chains first leaves only this frame's packets to be gathered below.
  display_chains_restart(0);
  w.frame();
  // Both splices come before the walk, because the walk follows only the in-between chain and
  // would miss tiles still held in the layers' own chains.
  tile_chains_splice_back();
  tile_chains_splice_front();
  // Marks the last packet's link as the end. The walk below stops only on such a link, so without
  // the mark it would read on past the frame.
  wr32(inbetween_tail, rd32(inbetween_tail) | kChainEnd);
  std::vector<u32> packets;
  // The first word of each packet is the address of the next. Gathering the addresses here keeps
  // the link walk out of the timed loop.
  for (u32 p = rd32(inbetween_chain_head(0)); !chain_link_is_end(p); p = rd32(p)) packets.push_back(p);
  tov_raster_target* t = tov_graphics_target(0);
  tov_raster_state st = {};
  st.video_memory = guest_host(w.vram);
  st.modulation_table = guest_host(colour_modulation_table.addr);
  // The clip reaches the full 3840 x 2160 target; fields not set here keep the zeros of the
  // initialiser.
  st.clip_x1 = kWidth;
  st.clip_y1 = kHeight;
  for (auto _ : state) {
    for (const u32 p : packets)
      tov_raster_packet(t, reinterpret_cast<const display_packet*>(guest_host(p)), &st);
    benchmark::ClobberMemory();
  }
  state.counters["packets"] = static_cast<double>(packets.size());
}
BENCHMARK(BM_TilesWideViewRaster)->Unit(benchmark::kMillisecond);

void BM_TargetMemsetMemcpy(benchmark::State& state) {
  // 8,294,400 pixels of 2 bytes, so each pass writes 16,588,800 bytes twice, once to clear and
  // once to copy.
  std::vector<u16> target(static_cast<size_t>(kWidth) * kHeight), source(target.size(), 0x1234);
  for (auto _ : state) {
    std::memset(target.data(), 0, target.size() * 2);
    std::memcpy(target.data(), source.data(), target.size() * 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TargetMemsetMemcpy)->Unit(benchmark::kMillisecond);

std::vector<i32> operands() {
  std::mt19937 rng(3);
  std::vector<i32> v(1024);
  // The values run from -0x400000 to 0x3FFFFF, which is -64.0 to just under 64.0 in 16.16. The
  // fixed seed gives both multiply benchmarks the same operands.
  for (i32& x : v) x = static_cast<i32>(rng() % 0x800000) - 0x400000;
  return v;
}

void BM_SpriteFixedMul(benchmark::State& state) {
  const std::vector<i32> v = operands();
  i32 sum = 0;
  for (auto _ : state) {
    for (size_t i = 0; i + 1 < v.size(); ++i) sum += sprite_fixed_mul(v[i], v[i + 1]);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SpriteFixedMul);

void BM_FixedMulInt64(benchmark::State& state) {
  const std::vector<i32> v = operands();
  i32 sum = 0;
  for (auto _ : state) {
    // Neighbouring values are paired, giving 1023 products. A raw product can reach 2^44, so it
    // needs 64 bits until the shift brings it down to at most 2^28.
    for (size_t i = 0; i + 1 < v.size(); ++i)
      sum += static_cast<i32>((static_cast<i64>(v[i]) * v[i + 1]) >> 16);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FixedMulInt64);

// 200 actors across a 320x240 view, each a four-piece frame of fixed pictures, turned.
struct actor_world : world {
  std::vector<u32> actors;
  actor_world() {
    mach_enter();
    // One quarter of a 256-step circle in 16.16: entry 32 is 46340 (about 0.707) and entry 64 is
    // the peak, 65536.
    for (u32 i = 0; i < kQuarterWaveEntries; ++i)
      wr32(sine_quarter_wave + 4 * i,
           static_cast<u32>(static_cast<i32>(65536 * std::sin(i * 2 * M_PI / 256))));
    sprite_fixed_slot_base = sprite_fixed_slot_table;
    for (u32 i = 0; i < 8; ++i) wr32(sprite_fixed_slot_table + 8 * i, 5 | (i * 8) << 16);
    const u32 list = hle_alloc_guest(20);
    for (u32 k = 0; k < 4; ++k) {
      const u32 p = picture({{0, 16, 16, 0, 0}}, 16, 16, static_cast<i16>(k));
      // picture() leaves the flags at zero, so the fixed flag has to be added after the record is
      // written.
      guest_rec<sprite_picture>(p)->flags = kPictureFixed;
      const u32 piece = hle_alloc_guest(sizeof(sprite_piece_drawn));
      // The first word packs two offsets that grow with the piece: piece 3 gets 36 in the high
      // half and 15 in the low half.
      guest_write(piece, sprite_piece_drawn{static_cast<u32>(k * 12) << 16 | (k * 5), 0, p, palette, 0});
      wr32(list + 4 * k, piece);
    }
    const u32 frame = hle_alloc_guest(sizeof(sprite_frame));
    wr32(frame + offsetof(sprite_frame, pieces), list);
    const u32 slots = hle_alloc_guest(8), anims = hle_alloc_guest(8),
              set = hle_alloc_guest(sizeof(sprite_set));
    // Three lookups lead to the frame: the set holds the animation table, its first entry the slot
    // table, and the first slot the frame.
    wr32(slots, frame);
    wr32(anims, slots);
    wr32(set, anims);
    for (u32 i = 0; i < 200; ++i) {
      const u32 a = hle_alloc_guest(kActorBytes);
      actor* r = guest_rec<actor>(a);
      r->sprite_set = set;
      // The multipliers share no factor with 280 and 200, so no two actors have the same x or the
      // same y. Actor 10 lands at x = 20 + 370 % 280 = 110 and y = 20 + 530 % 200 = 150.
      r->x = static_cast<i32>((20 + (i * 37) % 280) << 16);
      r->y = static_cast<i32>((20 + (i * 53) % 200) << 16);
      // The added 1 keeps actor 0 from having an angle of zero.
      r->angle = static_cast<i32>((i * 7 + 1) << 16);
      r->scale_x = r->scale_y = 0x10000;
      actors.push_back(a);
    }
  }
  ~actor_world() { mach_leave(); }
};

void BM_TurnedActors200(benchmark::State& state) {
  actor_world w;
  for (auto _ : state) {
    for (u32 a : w.actors) sprite_draw_actor(a);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TurnedActors200)->Unit(benchmark::kMicrosecond);

void BM_TurnedActorsMemcpy(benchmark::State& state) {
  actor_world w;
  std::vector<u8> pair(2 * sizeof(quad_packet), 0x5A);
  for (auto _ : state) {
    // 200 actors of four pieces make 800 pairs, each allocated as one block holding both packets.
    for (u32 i = 0; i < 800; ++i) {
      const u32 block = packet_alloc(2 * sizeof(quad_packet));
      std::memcpy(guest_host(block), pair.data(), pair.size());
      // Linking must follow the copy, because the copy overwrites both packets whole, link words
      // included.
      chain_append_pair(block, block + sizeof(quad_packet));
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TurnedActorsMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
