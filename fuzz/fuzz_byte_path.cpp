// Byte paths from the input, with the path words of a record, under both movers: up to 100
// frames of gliding and advancing (while the input lasts, then a tail) stay inside guest memory
// and never hang.
// Rate: a glide takes one path step per pixel of its fuzzed speed (up to 32767 a frame).
#include "fuzz/fuzz_world.h"
#include "game/actors/actor_words.h"
#include "game/actors/path.h"
#include "game/player/player.h"
#include "script_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace script_fuzz;
  if (size > kDataBytes) return 0;
  begin(data, size);
  reader in{data, size};
  actor_pool_init();
  guest_write(actor_type_table + 24 * 9, actor_type_entry{0, 0, 0, 0, 0, 2});
  const u32 a = actor_spawn(9, 0, 0, 0);
  actor* r = actor_at(a);
  const u32 mode = in.word();
  r->path_start = (mode & 1) ? 0 : relocate(0xDD000000 | (in.word() & 0xFFFF));
  r->path_pos = relocate(in.word());
  r->path_accum = static_cast<i32>(in.word());
  r->path_speed = static_cast<i32>(in.word());
  r->path_frac = static_cast<i32>(in.word());
  r->path_max = static_cast<i32>(in.word());
  r->path_flags = in.word();
  player_actor = (mode & 2) ? a : 0;
  for (fuzz_frames frames{100, 16}; frames.more(in);) {
    actor_path_glide(a);
    actor_path_advance(a, static_cast<i32>(in.byte()) - 16);
  }
  end();
  return 0;
}
