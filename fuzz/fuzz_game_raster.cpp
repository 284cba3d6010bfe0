// The game's own rasterizers on arbitrary packets, pages, palettes, row steps and clip
// records: every call returns, and nothing outside video memory is touched. Video memory is
// an exact 1 MB range of guest memory with nothing reserved on either side, so any stray
// access faults.
// Rate: the rasterizers fill every pixel of the fuzzed quads and sprites, up to a whole page each.
#include <cstring>
#include <vector>

#include "game/gpu/quad_raster.h"
#include "game/gpu/sprite_raster.h"
#include "graphics/video_memory.h"
#include "runtime/memory.h"

namespace {

constexpr u32 kVram = 0x20000000;

// Hands out the input as typed values in order. Past the end it yields zeros, so a short input
// still fills every field.
struct reader {
  const u8* data;
  size_t size, at = 0;
  template <class T>
  T take() {
    T v{};
    // A value that would straddle the end becomes zero as a whole, with no partial copy. The
    // position still advances, so more() turns false and the packet loop ends.
    if (at + sizeof v <= size) std::memcpy(&v, data + at, sizeof v);
    at += sizeof v;
    return v;
  }
  bool more() const { return at < size; }
};

struct world {
  std::vector<u8> initial = std::vector<u8>(kVramBytes);
  u32 packet = 0;
  world() {
    hle_mem_init();
    // Both ranges must land exactly where asked, since the raster code's fixed addresses and kVram
    // are used as they stand.
    if (hle_vm_reserve(0x400000, 0x100000) != 0x400000 || hle_vm_reserve(kVram, kVramBytes) != kVram)
      __builtin_trap();
    colour_modulation_table_build(guest_host(colour_modulation_table.addr));
    u32 x = 12345;
    for (u8& b : initial) {
      x = x * 1103515245u + 12345u;
      // About one byte in eight is forced to zero: those where bits 24 to 26 of x are all clear.
      b = (x >> 24) & 7 ? static_cast<u8>(x >> 16) : 0;
    }
    video_memory_pointer = kVram;
    packet = hle_alloc_guest(64);
    if (!packet) __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static world w;
  reader in{data, size};
  // The world outlives a call, so video memory is refilled each time to keep earlier drawing out
  // of this run.
  guest_copy_in(kVram, w.initial.data(), kVramBytes);
  const u8 flags = in.take<u8>();
  raster_clip_record clip;
  if (flags & 1) {
    // Braced initializers evaluate left to right, so the input bytes map to the clip fields in a
    // fixed order.
    clip = {in.take<i32>(), in.take<i32>(), in.take<i32>(), in.take<i32>(), in.take<i32>(), in.take<i32>()};
  } else {
    clip = {in.take<i16>(), in.take<i16>(), in.take<i16>(), in.take<i16>(), in.take<i16>(), in.take<i16>()};
  }
  guest_write(kRasterClipRectAddr, clip);
  const u32 page = in.take<u32>();
  // With flag 2 the raw page word is added unreduced and may wrap, so the base can lie outside
  // video memory.
  raster_page_base = kVram + ((flags & 2) ? page : vram_page_offset(page));
  raster_page_depth = static_cast<u8>(vram_page_depth(page));
  // Without flag 4 the steps are 2048, 0, 4096, 0.
  for (u32 i = 0; i < 4; ++i)
    texture_row_step_table.set(i, (flags & 4) ? in.take<i32>() : (i & 1) ? 0 : 2048 << (i >> 1));

  while (in.more()) {
    const u8 op = in.take<u8>() % 13;
    u8 bytes[40];
    // Read bytewise, so a truncated last packet keeps its real bytes and only the rest is zero.
    for (u8& b : bytes) b = in.take<u8>();
    guest_copy_in(w.packet, bytes, sizeof bytes);
    i32 a[8];
    std::memcpy(a, bytes, sizeof a);
    switch (op) {
      case 0:
        raster_sprite_4bit(w.packet);
        break;
      case 1:
        raster_sprite_8bit(w.packet);
        break;
      case 2:
        raster_sprite_15bit(w.packet);
        break;
      case 3:
        raster_sprite_4bit_semi(w.packet);
        break;
      case 4:
        raster_sprite_8bit_semi(w.packet);
        break;
      case 5:
        raster_sprite_15bit_semi(w.packet);
        break;
      case 6:
        raster_fill_rect(a[0], a[1], a[2], a[3], static_cast<u32>(a[4]), static_cast<u32>(a[5]));
        break;
      case 7:
        // The flag comes from byte 7 of the packet itself, so argument and packet agree.
        quad_raster_4bit(w.packet, bytes[7] & 2);
        break;
      case 8:
        quad_raster_8bit(w.packet, bytes[7] & 2);
        break;
      case 9:
        quad_raster_15bit(w.packet, bytes[7] & 2);
        break;
      case 10:
        quad_span_4bit(a[0], a[1], a[2], a[3], a[4], a[5], a[6], static_cast<u32>(a[7]));
        break;
      case 11:
        quad_span_8bit(a[0], a[1], a[2], a[3], a[4], a[5], a[6], static_cast<u32>(a[7]));
        break;
      default:
        quad_span_15bit(a[0], a[1], a[2], a[3], a[4], a[5], a[6], static_cast<u32>(a[7]));
        break;
    }
  }
  return 0;
}
