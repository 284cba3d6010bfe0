// The beam's tests against the player's boxes with the frame, its hit list, the player's
// position and flips and the beam's four words from the input: no trap in the divisions, no
// read outside guest memory, an unended list stopping at the end of memory.
#include <algorithm>
#include <cstring>

#include "fuzz_world.h"
#include "game/actors/actor_words.h"
#include "game/actors/staging.h"
#include "game/flow/sprite_set.h"

namespace {
constexpr u32 kData = 0x20000000, kDataBytes = 0x10000;
constexpr u32 kInputBytes = 0x8000;  // copied to the front of the data range
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kInputBytes) return 0;
  fuzz_world_begin(kData, kDataBytes);
  fuzz_world_actors();
  guest_fill(kData, 0, kDataBytes);
  guest_copy_in(kData, data, size);
  fuzz_reader in{data, size};
  fuzz_arena arena{kData + kInputBytes};

  // The player's one frame lies in the input's bytes; its hit list too, or anywhere.
  const u32 frame = kData + (in.word() % (kInputBytes - 32) & ~3u);
  const u32 list_word = in.word();
  const u32 list = (in.byte() & 1) ? list_word : kData + list_word % kInputBytes;
  wr32(frame + 16, list);
  const u32 slots = arena.take(8), table = arena.take(8), set = arena.take(sizeof(sprite_set));
  wr32(slots, frame), wr32(table, slots);
  guest_write(set, sprite_set{table, 0, 0, 1, 0});

  const i32 x = static_cast<i32>(in.word());
  const i32 y = static_cast<i32>(in.word());
  const u32 p = actor_spawn(1, x, y, set);
  if (p != 0) {
    actor_at(p)->flags = (actor_at(p)->flags & ~(kActorFlipX | kActorFlipY)) | (in.byte() & 0xC0u) << 24;
    if (in.byte() & 1) actor_at(p)->sprite_set = 0;  // no current frame
  }
  player_actor = (in.byte() & 3) != 0 ? p : 0;
  beam_start_x = static_cast<i32>(in.word()), beam_start_y = static_cast<i32>(in.word());
  beam_end_x = static_cast<i32>(in.word()), beam_end_y = static_cast<i32>(in.word());
  const u32 hit = beam_hits_player(0);
  if (hit > 1) __builtin_trap();
  if (p != 0) {
    i32 w[8];
    for (i32& v : w) v = static_cast<i32>(in.word());
    if (segment_crosses_actor_box(p, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]) > 1) __builtin_trap();
  }
  mach_leave();
  return 0;
}
