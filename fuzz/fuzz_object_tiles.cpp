// Breakable blocks, crumbling tiles and cell replacement on fuzzed maps: a map of 2 x 2 blocks
// (some unallocated) with fuzzed cells, records, replacement chains, shapes and attribute
// entries (past the table too), fuzzed block, debris and crumble tables, then shatters at fuzzed
// points, crumbles in every direction and single replacements. Every call ends, inside guest
// memory.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/collision/tile_map.h"
#include "game/flow/loader.h"
#include "game/flow/sprite_set.h"
#include "game/objects/breakables.h"
#include "game/objects/effects.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/reset.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x40000;
constexpr u32 kShapes = 4, kRecords = 32;

struct reader {
  const u8* p;
  size_t n, at = 0;
  u32 word() {
    u32 w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<u32>(at < n ? p[at++] : 0) << (8 * i);
    return w;
  }
  u8 byte() { return at < n ? p[at++] : 0; }
  // A multiple of 32 px in -64 .. 64.
  i32 cells() { return (static_cast<i32>(byte() % 5) - 2) * 0x200000; }
};

}  // namespace

// The map model's cell words (the level graphics' lookup is not linked here).
extern "C" u32 __wrap__Z12tile_cell_atjii(u32 map, i32 x, i32 y) {
  const u32 width = rd32(map + 12);
  const u32 block = rd32(map + 44 + 4 * static_cast<u32>((y >> 24) * static_cast<i32>(width) + (x >> 24)));
  if (block == 0) return 0;
  return block + 8 + ((static_cast<u32>(x) >> 21) & 7) * 2 + ((static_cast<u32>(y) >> 21) & 7) * 16;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_world_begin(kData, kDataBytes);
  actor_pool_init();
  reader in{data, size};
  fuzz_arena arena{kData};
  const auto take = [&](u32 bytes) { return arena.take(bytes); };

  const u32 level = take(36), map = take(44 + 16), groups = take(4), records = take(16 * kRecords);
  const u32 shapes = take(4 * (kShapes + 1));
  wr32(level + 4, map), wr32(level + 12, shapes), wr32(level + 20, groups);
  wr32(map + 4, 512u << 16), wr32(map + 8, 512u << 16), wr32(map + 12, 2), wr32(map + 16, 2);
  wr32(groups, records);
  for (u32 b = 0; b < 4; ++b) {
    const u32 block = take(8 + 128);
    wr32(map + 44 + 4 * b, in.byte() == 0 ? 0 : block);
    for (u32 c = 0; c < 64; ++c) wr16(block + 8 + 2 * c, in.byte() % kRecords);
  }
  for (u32 r = 0; r < kRecords; ++r) {
    const u32 s = in.byte();
    tile_cell_record rec{};
    rec.shape = static_cast<u16>((s % kShapes) | ((s & 0xC0) << 8));
    const u32 attr = in.byte();
    rec.attribute = static_cast<u16>(attr < 200 ? 60 + attr % 20 : attr + (attr & 1) * 200);
    rec.replacement = static_cast<u16>(in.byte() % kRecords);
    guest_write(records + 16 * r, rec);
  }
  for (u32 s = 1; s < kShapes; ++s) {
    const u32 heights = take(32);
    for (u32 c = 0; c < 32; ++c) wr8(heights + c, in.byte() % 34);
    wr32(shapes + 4 * s, heights);
  }
  for (u32 n = 60; n < kTileAttributes; ++n) {
    const u32 pick = in.byte();
    wr32(tile_attribute_entry_at(n), (pick & 1) != 0 ? kTileBreakable : 0);
    wr32(tile_attribute_entry_at(n) + 4, pick >> 7);
  }
  level_record = level;

  // The game's tables.
  for (u32 r = 0; r < kBlockOriginRows; ++r) {
    wr32(block_origin_offsets + 8 * r, static_cast<u32>(in.cells()));
    wr32(block_origin_offsets + 8 * r + 4, static_cast<u32>(in.cells()));
  }
  for (u32 i = 0; i < 9; ++i)
    debris_x_speeds.set(i, static_cast<i32>(in.word())), debris_y_speeds.set(i, static_cast<i32>(in.word()));
  wr32(crumble_phase_period.addr, in.byte() % 4);
  for (u32 i = 0; i < 16; ++i)
    wr32(crumble_cell_offsets + 8 * i, static_cast<u32>(in.cells())),
        wr32(crumble_cell_offsets + 8 * i + 4, static_cast<u32>(in.cells()));
  for (u32 i = 0; i < 24; ++i) wr32(crumble_step_counts + 4 * i, in.byte() % 4);
  for (u32 i = 0; i < 6; ++i) wr32(crumble_second_offsets + 4 * i, static_cast<u32>(in.cells()));
  const u32 slots = take(8), anims = take(8), set = take(sizeof(sprite_set)), frame = take(36);
  wr32(slots, frame), wr32(anims, slots);
  guest_write(set, sprite_set{anims, 0, 0, 1, 0});
  player_common_set = set;
  for (u32 k = 0; k < 4; ++k) debris_sprite_sets.set(k, (in.byte() & 1) != 0 ? set : 0);
  guest_write(actor_type_table + 24 * kEffectType, actor_type_entry{0, 0, 0, 0, 0, 3});
  guest_write(actor_type_table + 24 * kCrumbleType, actor_type_entry{0, 0, 0, 0, 0, 2});

  const auto point = [&] { return static_cast<i32>(in.word() % (600u << 16)) - (40 << 16); };
  for (u32 op = 0; op < 24 && in.at < in.n; ++op) {
    const u8 kind = in.byte();
    const i32 x = point(), y = point();
    switch (kind % 4) {
      case 0:
        tile_block_shatter(x, y);
        break;
      case 1: {
        const u32 direction = kind >> 6;
        const u32 old = crumble_slots.get(direction);
        if (old != 0 && (actor_at(old)->flags & kActorRemoved) == 0) tile_crumble_run(old);
        const u32 a = actor_spawn(kCrumbleType, x, y, 0);
        if (a == 0) break;
        tile_crumble_snap(a, 0);
        actor_at(a)->local3 = static_cast<i32>(direction);
        crumble_slots.set(direction, a);
        if ((kind & 4) != 0) tile_crumble_run(a);
        break;
      }
      case 2:
        map_cell_replace(x, y);
        break;
      default:
        tile_cell_advance(x, y, kind >> 4);
        break;
    }
    actor_free_removed();
  }
  mach_leave();
  return 0;
}
