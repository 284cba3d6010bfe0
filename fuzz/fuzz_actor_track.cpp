// An activation track and a tile map from the input: keys, y order and count (which may not
// match the keys), a shape table with its heights and the cells' shape words, updated along a
// camera path from the input that fires the keys into actor_spawn_placed, and probed at each
// step. Everything stays inside guest memory.
#include <cstdint>
#include <cstdlib>

#include "game/actors/actor.h"
#include "game/actors/map.h"
#include "game/actors/pool.h"
#include "game/actors/tracks.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/reset.h"

namespace {

constexpr u32 kData = 0x20000000;
constexpr u32 kDataBytes = 0x400000;
constexpr u32 kBlocks = 4;  // a 2 x 2-block map of 512 x 512 px
constexpr u32 kGroups = 8;  // cell words are kept below 8 x 32

struct reader {
  const u8* p;
  size_t n, at = 0;
  u32 word() {
    u32 w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<u32>(at < n ? p[at++] : 0) << (8 * i);
    return w;
  }
  u8 byte() { return at < n ? p[at++] : 0; }
};

u32 g_next = kData;
u32 take(u32 bytes) {
  const u32 at = g_next;
  g_next += (bytes + 15) & ~15u;
  guest_fill(at, 0, bytes);
  return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x8000) return 0;
  hle_mem_init();
  tov_reset_all();
  recomp_host_init();
  hle_vm_reserve(0x400000, 0xB0000);
  // The image ends after the types written below: a type past them is refused as one past
  // the executable (the words beyond hold addresses, not handlers).
  g_img.base = 0x400000, g_img.span = actor_type_table + 24 * 1000 - 0x400000;
  hle_vm_reserve(kData, kDataBytes);
  mach_enter();
  g_next = kData;
  reader in{data, size};

  // The map: blocks of 8 x 8 cells whose words come from the input.
  const u32 level = take(32), map = take(44 + 4 * kBlocks), groups = take(4 * kGroups), shapes = take(4 * 64);
  wr32(map + 4, 512u << 16), wr32(map + 8, 512u << 16), wr32(map + 12, 2), wr32(map + 16, 2);
  for (u32 b = 0; b < kBlocks; ++b) {
    const u32 block = take(8 + 128);
    for (u32 c = 0; c < 64; ++c) wr16(block + 8 + 2 * c, static_cast<u16>(in.byte() % (kGroups * 32)));
    wr32(map + 44 + 4 * b, block);
  }
  for (u32 g = 0; g < kGroups; ++g) {
    const u32 records = take(32 * 16);
    for (u32 r = 0; r < 32; ++r) wr16(records + 16 * r + 2, static_cast<u16>(in.word()));
    wr32(groups + 4 * g, records);
  }
  // Shapes: some entries point at heights from the input, some anywhere, a zero ends them.
  for (u32 s = 0; s < 63; ++s) {
    const u32 w = in.word();
    u32 entry = 0;
    if ((w & 3) == 1) {
      entry = take(32);
      for (u32 c = 0; c < 32; ++c) wr8(entry + c, in.byte());
    } else if ((w & 3) == 2) {
      entry = w;
    }
    wr32(shapes + 4 * s, entry);
  }
  wr32(level + 4, map), wr32(level + 12, shapes), wr32(level + 20, groups);
  level_record = level;

  // The keys and the track; the count may claim more keys than there are.
  const u32 key_count = in.byte() % 40;
  const u32 keys = take(16 * key_count + 16);
  for (u32 k = 0; k < key_count; ++k) {
    wr32(keys + 16 * k, in.word());
    wr32(keys + 16 * k + 4, in.word() & ~kKeySpawned);
    wr32(keys + 16 * k + 8, in.word() & 0x07FF0000u);  // lists 1-8, no definitions
    wr32(keys + 16 * k + 12, keys + 16 * key_count);   // a zero children list
  }
  const i32 count = static_cast<i32>(key_count) + static_cast<i32>(in.byte() % 5) - 2;
  for (u32 t = 0; t < 1000; ++t) guest_write(actor_type_table + 24 * t, actor_type_entry{0, 0, 0, 0, 0, 0});
  actor_pool_init();
  const u32 track = activation_track_create(keys, count, kActorSpawnPlacedEntry, 0x1400000, 0xF00000, 0, 0,
                                            0x100000, 0x200000);
  level_tracks = take(4);
  wr32(level_tracks, track);
  level_track_count = 1;
  activation_track_spawn_start_keys(track);

  i32 x = static_cast<i32>(in.word() % 0x4000000) - 0x1000000,
      y = static_cast<i32>(in.word() % 0x4000000) - 0x1000000;
  activation_track_update(track, x, y, 1);
  const u32 probe = actor_spawn(0, 0, 0, 0);
  for (int step = 0; step < 200 && in.at < size; ++step) {
    x += static_cast<i8>(in.byte()) << 16;
    y += static_cast<i8>(in.byte()) << 16;
    activation_track_update(track, x, y, step % 50 == 49);
    if (probe != 0) {
      actor_at(probe)->x = x + 0x800000, actor_at(probe)->y = y;
      actor_ground_distance(level, probe);
      actor_snap_to_ground(probe);
      actor_land_on_ground(level, probe);
      map_cell_attribute(level, x, y);
      map_cell(level, x, y);
    }
    // Despawn the oldest placed actor now and then, so its key can fire again.
    if ((step & 7) == 7)
      for (u32 n = 1; n < kActorLists; ++n)
        if (const u32 first = actor_lists.get(n).head; rd32(first) != 0 && first != probe) {
          actor_despawn(first);
          break;
        }
    for (u32 n = 0; n < kActorLists; ++n) actor_list_update(actor_lists.get(n).head);
  }
  actor_remove_all();
  mach_leave();
  return 0;
}
