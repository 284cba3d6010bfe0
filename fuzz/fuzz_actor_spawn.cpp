// The actor engine on level data from the input: type entries, object definitions, placement
// keys with children, a sprite set with frames and hot spots, and links between actors. Every
// spawn, walk, lookup and removal stays inside guest memory and leaves the pool whole.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/actors/tracks.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/reset.h"

namespace {

constexpr u32 kData = 0x20000000;  // the input's words, some turned into pointers
constexpr u32 kDataBytes = 0x10000;

// Words whose top byte is 0xDD point into the data (at their low 16 bits).
u32 relocate(u32 w) { return (w >> 24) == 0xDD ? kData + (w & 0xFFFC) : w; }

struct reader {
  const u8* p;
  size_t n, at = 0;
  u32 word() {
    u32 w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<u32>(at < n ? p[at++] : 0) << (8 * i);
    return w;
  }
};

// The k-th live actor over the ten lists (k taken modulo their number), or 0.
u32 pick_live(u32 k) {
  u32 total = 0;
  for (u32 n = 0; n < kActorLists; ++n) total += fuzz_count_live(n);
  if (total == 0) return 0;
  k %= total;
  for (u32 n = 0; n < kActorLists; ++n)
    for (u32 node = actor_lists.get(n).head; rd32(node) != 0; node = rd32(node))
      if (k-- == 0) return node;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kDataBytes) return 0;
  hle_mem_init();
  tov_reset_all();
  recomp_host_init();
  hle_vm_reserve(0x400000, 0xB0000);
  // The image ends after the types written below: a type past them is refused as one past
  // the executable (the words beyond hold addresses, not handlers).
  g_img.base = 0x400000, g_img.span = actor_type_table + 24 * 8 - 0x400000;
  hle_vm_reserve(kData, kDataBytes);
  mach_enter();

  for (u32 i = 0; i + 4 <= size; i += 4) {
    u32 w = 0;
    for (int b = 0; b < 4; ++b) w |= static_cast<u32>(data[i + b]) << (8 * b);
    wr32(kData + i, relocate(w));
  }
  reader in{data, size};
  // Eight types with no handlers (the walkers then call nothing) and chosen flags.
  for (u32 t = 0; t < 8; ++t) {
    const u32 flags = in.word();
    guest_write(actor_type_table + 24 * t, actor_type_entry{0, 0, 0, 0, 0, flags & ~0xF0000000u});
  }
  object_definitions = relocate(in.word());
  level_tracks = relocate(in.word());
  level_track_count = static_cast<i32>(in.word() % 4);
  const u32 keys = relocate(in.word());
  const u32 track = kData + kDataBytes - sizeof(activation_track);
  guest_write(track, activation_track{keys, 0, 8, 0, 0, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0x100000});
  const u32 set = relocate(in.word());
  actor_pool_init();

  for (u32 step = 0; step < 64 && in.at < size; ++step) {
    const u32 op = in.word();
    const u32 arg = in.word();
    const u32 live = pick_live(arg);
    if (live == 0 && op % 8 >= 3 && op % 8 != 6) continue;
    switch (op % 8) {
      case 0:
        actor_spawn(arg % 12, static_cast<i32>(op), 0, set);
        break;
      case 1:
        actor_spawn_defined(arg % 8, 0, 0, op >> 8);
        break;
      case 2:
        if (guest_span_ok(keys + 16 * (arg % 8), 16)) actor_spawn_placed(keys + 16 * (arg % 8), track);
        break;
      case 3:
        actor_at(live)->anim = static_cast<i32>(op >> 16) - 2,
        actor_at(live)->frame = static_cast<i32>(arg >> 28) - 1;
        actor_current_frame(live), actor_current_frame_or_null(live), actor_current_frame_wrapped(live);
        actor_saved_frame(live);
        actor_frame_hot_spot(live, op >> 28, arg >> 28, kData, kData + 4);
        break;
      case 4:
        actor_at(live)->first_child = pick_live(op >> 8);
        actor_at(live)->next_sibling = (op & 1) ? pick_live(op >> 16) : 0;
        break;
      case 5:
        if ((actor_at(live)->flags & kActorRemoved) == 0) actor_remove_auto(live);
        break;
      case 6:
        for (u32 n = 0; n < kActorLists; ++n) actor_list_update(actor_lists.get(n).head);
        for (u32 n = 0; n < kActorLists; ++n) actor_list_draw(actor_lists.get(n).head);
        break;
      default:
        actor_move_to_list(live, arg % 12);
        break;
    }
  }
  // Every record is in exactly one list: the counts add up to the pool.
  fuzz_check_pool_whole();
  actor_remove_all();
  mach_leave();
  return 0;
}
