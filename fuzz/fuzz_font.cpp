// The font reader on arbitrary font files at the very end of the input area: a file is taken
// only when its header, glyph table and picture fit, and text drawn and measured with whatever was
// taken stays inside memory.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/render/arena.h"
#include "game/render/font.h"
#include "game/render/vram_cache.h"
#include "graphics/video_memory.h"
#include "runtime/memory.h"

namespace {

constexpr u32 kArea = 0x10000000, kAreaBytes = 0x10000;  // the file at its end
constexpr u32 kRecord = 0x20000000;                      // the font record and a string

bool set_up() {
  hle_mem_init();
  if (hle_vm_reserve(0x400000, 0xC0000) == 0 || hle_vm_reserve(kArea, kAreaBytes) == 0 ||
      hle_vm_reserve(kRecord, 0x1000) == 0)
    std::abort();
  video_memory_pointer = hle_alloc_guest(kVramBytes);
  packet_arena_reset();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static const bool ready = set_up();
  (void)ready;
  if (size < 2 || size > kAreaBytes) return 0;
  display_chain_reset();
  current_font = 0;
  // The first byte says how many bytes the file claims beyond what it holds.
  const u32 n = static_cast<u32>(size - 1);
  const u32 block = kArea + kAreaBytes - n;
  guest_copy_in(block, data + 1, n);
  const u32 claimed = n + data[0] % 4;
  font_record rec{};
  rec.first = 32;
  rec.last = 127;
  rec.spacing = -1;
  guest_write(kRecord, rec);
  const char* why = font_take(kRecord, block, claimed);
  if (why == nullptr) {
    // Taken: the picture fits the fixed place and the file's claimed size.
    const i16 w = static_cast<i16>(rd16(block + kFontPictureWidth)),
              h = static_cast<i16>(rd16(block + kFontPictureHeight));
    if (w <= 0 || h <= 0 || w > 64 || h > 128 || kFontPixels + static_cast<u32>(w / 2 * h) > claimed)
      std::abort();
  }
  if (why != nullptr && current_font != 0) std::abort();
  // Text from the file's own bytes, lower case and bytes from 128 among them.
  const u32 string = kRecord + 0x100;
  const u32 len = std::min<u32>(n, 200);
  guest_copy_in(string, data + 1, len);
  wr8(string + len, 0);
  current_font = kRecord;
  text_draw_string(0, 0, string, 0);
  text_width(string);
  display_chain_flush(0);
  return 0;
}
