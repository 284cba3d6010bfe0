// The small world the game-code fuzz targets start from: fresh guest memory with the image's
// range and a data range reserved, the machine entered, the actor pool, and readers of the input
// and of the data range.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/reset.h"
#include "runtime/types.h"

// The input, read byte by byte; past its end every byte is 0.
struct fuzz_reader {
  const u8* p;
  size_t n, at = 0;
  u32 word() {
    u32 w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<u32>(at < n ? p[at++] : 0) << (8 * i);
    return w;
  }
  u8 byte() { return at < n ? p[at++] : 0; }
};

// The frames of a loop that reads the input every frame: on while the input lasts, then `tail`
// frames more (for what counts down without input), `most` in all. A short input no longer
// buys the whole run of frames; a long one still reaches it.
struct fuzz_frames {
  u32 most, tail;
  u32 frame = 0, quiet = 0;
  template <class Reader>
  bool more(const Reader& in) {
    if (frame >= most || (in.at >= in.n && quiet++ >= tail)) return false;
    ++frame;
    return true;
  }
};

// Hands out records of the data range in order, 16 bytes apart at least.
struct fuzz_arena {
  u32 next;
  u32 take(u32 bytes) {
    const u32 at = next;
    next += (bytes + 15) & ~15u;
    return at;
  }
};

// Fresh guest memory with the image's range and [data, data + bytes) reserved, the machine
// entered.
inline void fuzz_world_begin(u32 data, u32 bytes) {
  hle_mem_init();
  tov_reset_all();
  recomp_host_init();
  hle_vm_reserve(0x400000, 0xB0000);
  g_img.base = 0x400000, g_img.span = 0xB0000;
  hle_vm_reserve(data, bytes);
  mach_enter();
}

// The live actors of one list; a list longer than the pool is broken.
inline u32 fuzz_count_live(u32 list) {
  u32 n = 0;
  for (u32 node = actor_lists.get(list).head; rd32(node) != 0; node = rd32(node))
    if (++n > kActorPoolSize) std::abort();
  return n;
}

// Every record is in exactly one actor list or the free list.
inline void fuzz_check_pool_whole() {
  u32 linked = 0;
  for (u32 n = 0; n < kActorLists; ++n) linked += fuzz_count_live(n);
  u32 free_count = 0;
  for (u32 node = rd32(actor_free_list); rd32(node) != 0; node = rd32(node))
    if (++free_count > kActorPoolSize) std::abort();
  if (linked + free_count != kActorPoolSize) std::abort();
}

// A linear quarter-wave sine in the image and an empty actor pool.
inline void fuzz_world_actors() {
  for (u32 k = 0; k < kQuarterWaveEntries; ++k) wr32(sine_quarter_wave + 4 * k, 1024 * k);
  actor_pool_init();
}

// A level record and its map of 2 x 2 blocks (256 px each, a block absent when its input byte
// is 0) with one cell group of `records` records and `shapes` height profiles, all from the
// input; a record's attribute word is `attribute` of its input byte.
struct fuzz_tile_map {
  u32 level, map, groups, records, shapes;
};
template <class Attribute>
fuzz_tile_map fuzz_tile_map_build(fuzz_arena& arena, fuzz_reader& in, u32 records, u32 shapes,
                                  Attribute attribute) {
  fuzz_tile_map m{arena.take(36), arena.take(44 + 16), arena.take(4), arena.take(16 * records),
                  arena.take(4 * 0x4000)};
  wr32(m.level + 4, m.map), wr32(m.level + 12, m.shapes), wr32(m.level + 20, m.groups);
  wr32(m.map + 4, 512u << 16), wr32(m.map + 8, 512u << 16), wr32(m.map + 12, 2), wr32(m.map + 16, 2);
  wr32(m.groups, m.records);
  for (u32 b = 0; b < 4; ++b) {
    const u32 block = arena.take(8 + 128);
    wr32(m.map + 44 + 4 * b, in.byte() == 0 ? 0 : block);
    for (u32 c = 0; c < 64; ++c) wr16(block + 8 + 2 * c, in.byte() % records);
  }
  for (u32 r = 0; r < records; ++r) {
    const u32 s = in.byte();
    wr16(m.records + 16 * r + 2, static_cast<u16>((s % shapes) | ((s & 0xC0) << 8)));
    wr16(m.records + 16 * r + 6, static_cast<u16>(attribute(in.byte())));
  }
  for (u32 s = 1; s < shapes; ++s) {
    const u32 heights = arena.take(32);
    for (u32 c = 0; c < 32; ++c) wr8(heights + c, in.byte() % 34);
    wr32(m.shapes + 4 * s, heights);
  }
  return m;
}
