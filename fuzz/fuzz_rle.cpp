// The run-length decoder and the picture reader of the slot cache on arbitrary bytes placed at
// the very end of guest memory: nothing may be read past the input or written past the
// decoder's destination (the guard after it must stay whole), and no fetch may fault.
#include <cstdlib>
#include <cstring>

#include "game/render/arena.h"
#include "game/render/vram_cache.h"
#include "graphics/video_memory.h"
#include "runtime/memory.h"

namespace {

constexpr u32 kArea = 0x10000000, kAreaBytes = 0x20000;  // input at its end, output at its start
constexpr u32 kGuard = 64;

bool set_up() {
  hle_mem_init();
  if (hle_vm_reserve(0x400000, 0xC0000) == 0 || hle_vm_reserve(kArea, kAreaBytes) == 0) std::abort();
  video_memory_pointer = hle_alloc_guest(kVramBytes);
  packet_arena_reset();
  display_chain_reset();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static const bool ready = set_up();
  (void)ready;
  if (size < 3 || size > 0x10000) return 0;
  const u32 n = static_cast<u32>(size - 3);
  const u32 input = kArea + kAreaBytes - n;
  guest_copy_in(input, data + 3, n);
  if ((data[0] & 1) == 0) {
    const u32 out_bytes = (data[1] | data[2] << 8) % 0x4000;
    guest_fill(kArea, 0xA5, out_bytes + kGuard);
    vram_cache_decode_rle(kArea, input, out_bytes);
    for (u32 i = 0; i < kGuard; ++i)
      if (rd8(kArea + out_bytes + i) != 0xA5) std::abort();
    return 0;
  }
  // A picture record: fetched as one and as several rectangles, uploaded, then forgotten.
  sprite_picture_rect_count(input);
  if (data[1] & 1)
    vram_cache_fetch_picture_alt(input);
  else
    vram_cache_fetch_picture(input);
  display_chain_flush(0);
  vram_cache_reset(1);
  return 0;
}
