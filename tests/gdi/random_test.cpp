// Random blits, stretches, fills, lines, text and StretchDIBits calls, with sizes and offsets past
// every edge and random picture headers: no byte outside any store changes (the guards), and the
// pictures end exactly where their committed guest range ends, so a read past them faults.
#include <climits>
#include <memory>
#include <random>
#include <vector>

#include "fixture.h"
#include "runtime/memory.h"

namespace gdi_test {
namespace {

using Random = GdiTest;

// Runs a seeded sequence of drawing calls over small surfaces and checks the sentinel bytes after
// every step. Each round builds three targets from kFormats with random pixels, colours, clip
// regions and origins, then performs twelve operations that pick destination and source among
// them. Picture calls read their header and bits from two guest ranges that are reserved once and
// refilled for each call. The gdi tables are reset at the end of each round, before its stores are
// freed.
struct fmt {
  int bpp, is555;
  bool table;
};
// Entries with a colour table or 5-5-5 pixels are selected as DIBs; the others are drawn on
// directly. Depth 8 appears both ways, with a table and as grey. The pick below relies on there
// being eight entries.
constexpr fmt kFormats[] = {{1, 0, true},   {4, 0, true},   {8, 0, true},   {8, 0, false},
                            {16, 0, false}, {16, 1, false}, {24, 0, false}, {32, 0, false}};

struct target {
  std::unique_ptr<guarded_store> store;
  std::vector<u32> table;
  u32 dc = 0;
};

TEST_F(Random, NoAccessOutsideAnySurface) {
  // A fixed seed lets a failing round and operation be reproduced with the same build.
  std::mt19937 rng(20261231);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Mostly small values around the edges, sometimes extremes.
  const auto coord = [&]() -> i32 {
    // Three draws in twenty are extreme. The rest reach 12 either way, past both edges of stores
    // at most 9 pixels wide.
    switch (pick(0, 19)) {
      case 0:
        return INT_MIN;
      case 1:
        return INT_MAX;
      case 2:
        // Two of these add up to 2^31, one more than INT_MAX, so sums of coordinates are strained
        // as well as single values.
        return pick(0, 1) ? 1 << 30 : -(1 << 30);
      default:
        return pick(-12, 12);
    }
  };
  // Two committed guest ranges: picture headers and picture bits are placed at their very ends.
  const u32 head_range = hle_vm_reserve(0x30000000, 0x10000);
  const u32 bits_range = hle_vm_reserve(0x30100000, 0x10000);
  // The fixed addresses leave a gap after the header range, which ends at 0x30010000, well before
  // the bits begin.
  ASSERT_EQ(head_range, 0x30000000u);
  ASSERT_EQ(bits_range, 0x30100000u);
  const u32 head_end = head_range + 0x10000, bits_end = bits_range + 0x10000;

  for (int round = 0; round < 1500; ++round) {
    target t[3];
    for (target& s : t) {
      const fmt& f = kFormats[pick(0, 7)];
      const bool dib = f.table || f.is555;
      s.store = std::make_unique<guarded_store>(pick(1, 9), pick(1, 9), f.bpp, dib);
      // Fills only the pixel bytes. Alignment padding keeps its sentinel: an 8-bit row one pixel
      // wide has 1 random byte and 3 guarded ones.
      for (int y = 0; y < s.store->h; ++y)
        for (int x = 0; x < s.store->row_bytes(); ++x) s.store->row(y)[x] = static_cast<u8>(rng());
      // Always 256 entries, because the colour count passed below can be as high as 256.
      s.table.resize(256);
      for (u32& c : s.table) c = rng();
      s.dc = dib ? s.store->dib_dc(f.table ? s.table.data() : nullptr, pick(0, 256), f.is555) : s.store->dc();
      if (pick(0, 3) == 0) g_SelectClipRgn(s.dc, g_CreateRectRgn(coord(), coord(), coord(), coord()));
      if (pick(0, 3) == 0) g_SetViewportOrgEx(s.dc, coord(), coord(), 0);
    }
    for (int op = 0; op < 12; ++op) {
      target& d = t[pick(0, 2)];
      // May be the same target as d, which covers overlapping copies within one surface.
      target& s = t[pick(0, 2)];
      // Values 6 and 7 both reach the default case, so picture calls get two draws in eight.
      switch (pick(0, 7)) {
        case 0:
          g_BitBlt(d.dc, coord(), coord(), coord(), coord(), s.dc, coord(), coord(), 0xCC0020);
          break;
        case 1:
          g_StretchBlt(d.dc, coord(), coord(), coord(), coord(), s.dc, coord(), coord(), coord(), coord(), 0);
          break;
        case 2: {
          const RECT r{coord(), coord(), coord(), coord()};
          g_FillRect(d.dc, guest_record(r), g_CreateSolidBrush(rng()));
          g_FrameRect(d.dc, guest_record(r), g_CreateSolidBrush(rng()));
          break;
        }
        case 3:
          g_Rectangle(d.dc, coord(), coord(), coord(), coord());
          g_PatBlt(d.dc, coord(), coord(), coord(), coord(), 0xF00021);
          break;
        case 4:
          g_MoveToEx(d.dc, coord(), coord(), 0);
          g_LineTo(d.dc, coord(), coord());
          g_SetPixel(d.dc, coord(), coord(), rng());
          break;
        case 5: {
          const u32 str = hle_alloc_guest(8);
          // Six bytes include the terminator; the count passed to g_TextOutA ranges from -1 to the
          // full 5.
          guest_copy_in(str, "Wgx@#", 6);
          g_SetBkMode(d.dc, pick(1, 2));
          g_SetTextAlign(d.dc, static_cast<u32>(pick(0, 31)));
          g_TextOutA(d.dc, coord(), coord(), str, pick(-1, 5));
          break;
        }
        default: {
          // A random header; its colour words and bits end where the ranges end.
          BITMAPINFOHEADER h{};
          static constexpr u32 kSizes[] = {40, 52, 108, 124};
          static constexpr u16 kBits[] = {0, 1, 2, 4, 8, 15, 16, 24, 32, 33};
          h.biSize = pick(0, 7) ? kSizes[pick(0, 3)] : static_cast<u32>(rng());
          h.biWidth = pick(0, 9) ? pick(-2, 12) : coord();
          h.biHeight = pick(0, 9) ? pick(-12, 12) : coord();
          h.biBitCount = kBits[pick(0, 9)];
          h.biCompression = pick(0, 5) ? static_cast<u32>(pick(0, 3)) : rng();
          h.biClrUsed = pick(0, 2) ? static_cast<u32>(pick(0, 300)) : rng();
          // At least 40 bytes, so the header written below fits inside the range. The maximum of
          // 1064 has room for 256 colours after a 40-byte header; smaller picks cut the table
          // short.
          const u32 head_bytes = static_cast<u32>(pick(40, 40 + 1024));
          const u32 bmi = head_end - head_bytes;
          for (u32 i = 0; i < head_bytes; ++i) wr8(bmi + i, static_cast<u8>(rng()));
          // Written after the random fill, which would otherwise overwrite it.
          guest_write(bmi, h);
          // With 0 bytes the address is the end of the range itself, so not even one pixel can be
          // read.
          const u32 bits_bytes = static_cast<u32>(pick(0, 2048));
          const u32 bits = bits_end - bits_bytes;
          for (u32 i = 0; i < bits_bytes; ++i) wr8(bits + i, static_cast<u8>(rng()));
          g_StretchDIBits(d.dc, coord(), coord(), coord(), coord(), coord(), coord(), coord(), coord(), bits,
                          bmi, static_cast<u32>(pick(0, 2)), 0xCC0020);
          break;
        }
      }
      // Checks all three stores, since a stray write need not land near the destination.
      for (target& x : t) ASSERT_TRUE(x.store->guards_intact()) << "round " << round << " op " << op;
    }
    hle_gdi_reset();
  }
}

}  // namespace
}  // namespace gdi_test
