// The guest world every game benchmark starts from: the game image's range (where its data
// words live) and a data range reserved, the booted image said to be there, the machine held
// and the actor pool ready; all given back, and the booted image put back, afterwards.
#pragma once

#include <cmath>

#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"

class bench_guest {
 public:
  static constexpr u32 kImage = 0x400000, kImageSpan = 0xB0000;
  // data_bytes 0: no data range.
  bench_guest(u32 data, u32 data_bytes) : saved_(g_img), data_(data_bytes ? data : 0) {
    hle_mem_init();
    if (hle_resolve("GetTickCount") == 0) recomp_host_init();
    hle_vm_reserve(kImage, kImageSpan);
    if (data_) hle_vm_reserve(data_, data_bytes);
    g_img.base = kImage, g_img.span = kImageSpan;
    mach_enter();
    actor_pool_init();
  }
  ~bench_guest() {
    mach_leave();
    if (data_) hle_vm_release(data_);
    hle_vm_release(kImage);
    g_img = saved_;
  }
  bench_guest(const bench_guest&) = delete;
  bench_guest& operator=(const bench_guest&) = delete;

 private:
  tov_pe_image saved_;
  u32 data_;
};

// The game's quarter-wave sine table, as the executable holds it (16.16).
inline void bench_fill_sine() {
  for (u32 k = 0; k < kQuarterWaveEntries; ++k)
    wr32(sine_quarter_wave + 4 * k, static_cast<u32>(std::lround(std::sin(k * M_PI / 128.0) * 65536.0)));
}
