// The small world the game-code fuzz targets start from: fresh guest memory with the image's
// range and a data range reserved, the machine entered, the actor pool, and readers of the input
// and of the data range.
#pragma once

#include <cstddef>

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

// A linear quarter-wave sine in the image and an empty actor pool.
inline void fuzz_world_actors() {
  for (u32 k = 0; k < kQuarterWaveEntries; ++k) wr32(sine_quarter_wave + 4 * k, 1024 * k);
  actor_pool_init();
}
