// A guest world for the level graphics' fuzz targets: the game image's range, the input's words
// at kData (a word whose top byte is 0xDD points into them, at its low 16 bits), a video memory
// and the frame's arena and chains.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/arena.h"
#include "graphics/video_memory.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/reset.h"

namespace level_world {

constexpr u32 kImage = 0x400000, kImageBytes = 0xC0000;
constexpr u32 kData = 0x20000000, kDataBytes = 0x10000;
constexpr u32 kVram = 0x21000000;

inline u32 relocate(u32 w) { return (w >> 24) == 0xDD ? kData + (w & 0xFFFC) : w; }

struct reader {
  const uint8_t* p;
  size_t n, at = 0;
  u32 word() {
    u32 w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<u32>(at < n ? p[at++] : 0) << (8 * i);
    return w;
  }
  u32 pointer() { return relocate(word()); }
  bool more() const { return at < n; }
};

// Fresh memory with the input's words in place; the caller leaves with mach_leave().
inline void enter(const uint8_t* data, size_t size) {
  hle_mem_init();
  tov_reset_all();
  recomp_host_init();
  hle_vm_reserve(kImage, kImageBytes);
  hle_vm_reserve(kData, kDataBytes);
  hle_vm_reserve(kVram, kVramBytes);
  mach_enter();
  for (u32 i = 0; i + 4 <= size && i < kDataBytes; i += 4) {
    u32 w = 0;
    for (int b = 0; b < 4; ++b) w |= static_cast<u32>(data[i + b]) << (8 * b);
    wr32(kData + i, relocate(w));
  }
  video_memory_pointer = kVram;
  packet_arena_reset();
  display_chain_reset();
}

}  // namespace level_world
