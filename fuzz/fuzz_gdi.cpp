// StretchDIBits and BitBlt on arbitrary picture headers, bits and rectangles: reads stay inside
// the picture (which ends where its committed guest range ends, so a read past it faults) and
// writes inside the destination store (an exact heap block, which the sanitizers watch).
#include <cstdlib>
#include <cstring>

#include "hle/gdi32/gdi.h"
#include "runtime/guest_mem.h"
#include "runtime/memory.h"

namespace {

constexpr u32 kHead = 0x30000000, kBits = 0x30100000, kRange = 0x10000;

struct reader {
  const u8* p;
  size_t n;
  u32 word() {
    u32 v = 0;
    const size_t k = n < 4 ? n : 4;
    std::memcpy(&v, p, k);
    p += k;
    n -= k;
    return v;
  }
  i32 coord() {
    const u32 v = word();
    return v & 0x80 ? static_cast<i32>(v) : static_cast<i32>(v & 31) - 12;  // mostly near the edges
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static const bool ready = [] {
    hle_mem_init();
    return hle_vm_reserve(kHead, kRange) == kHead && hle_vm_reserve(kBits, kRange) == kBits;
  }();
  if (!ready || size < 64) return 0;
  reader in{data, size};
  static constexpr int kDepths[] = {1, 4, 8, 16, 24, 32};
  const u32 shape = in.word();
  const bool dib = shape >> 16 & 1;  // a DIB object of any depth, or a plain store of 8 bits or more
  const int bpp = dib ? kDepths[shape % 6] : kDepths[2 + shape % 4];
  const int w = static_cast<int>(shape >> 8 & 15) + 1, h = static_cast<int>(shape >> 12 & 15) + 1;
  const int pitch = (w * bpp + 31) / 32 * 4;
  u8* store = static_cast<u8*>(std::malloc(static_cast<size_t>(pitch) * h));
  const u32 dc = dib ? g_CreateCompatibleDC(0) : hle_gdi_surface_dc(store, w, h, pitch, bpp);
  if (dib) g_SelectObject(dc, hle_gdi_make_dib(w, h, bpp, store, 1, nullptr, 0, shape >> 17 & 1));
  if (shape >> 18 & 1) g_SelectClipRgn(dc, g_CreateRectRgn(in.coord(), in.coord(), in.coord(), in.coord()));

  i32 r[8];
  for (i32& v : r) v = in.coord();
  const u32 usage = in.word() & 3;
  // The rest: a header of the fuzzer's length at the end of one range, bits at the end of the other.
  const u32 head_len = in.n < 40 ? 40 : static_cast<u32>((in.n / 2) % kRange);
  const u32 head_at = kHead + kRange - (head_len < 40 ? 40 : head_len);
  guest_fill(head_at, 0, kHead + kRange - head_at);
  const size_t take = in.n < head_len ? in.n : head_len;
  guest_copy_in(head_at, in.p, take);
  in.p += take;
  in.n -= take;
  const u32 bits_len = static_cast<u32>(in.n % kRange);
  guest_copy_in(kBits + kRange - bits_len, in.p, bits_len);
  g_StretchDIBits(dc, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], kBits + kRange - bits_len, head_at,
                  usage, 0xCC0020);
  // The same store as a blit source onto itself, stretched.
  g_StretchBlt(dc, r[4], r[5], r[6], r[7], dc, r[0], r[1], r[2], r[3], 0xCC0020);
  hle_gdi_reset();
  std::free(store);
  return 0;
}
