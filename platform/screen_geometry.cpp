// The screen's pure geometry and key table.
#include <algorithm>

#include "platform/screen.h"

// Maps between window, output and frame coordinates and translates SDL scancodes, with results
// that depend on the arguments and constant data alone. The letterbox rectangle is the centre of
// it: pre-scale and scanlines derive from its size, and the point mapping inverts it to turn a
// click into a game pixel. Products are mostly taken in 64 bits before dividing, so large sizes do
// not overflow.
tov_screen_rect tov_screen_letterbox(int mode, int out_w, int out_h, int w, int h) {
  tov_screen_rect d{0, 0, 0, 0};
  if (w <= 0 || h <= 0 || out_w <= 0 || out_h <= 0) return d;
  if (mode == TOV_SCREEN_INTEGER) {
    const int n = std::max(1, std::min(out_w / w, out_h / h));
    d.w = w * n;
    d.h = h * n;
  } else if (static_cast<i64>(out_h) * w < static_cast<i64>(out_w) * h) {
    d.w = static_cast<int>(static_cast<i64>(out_h) * w / h);
    d.h = out_h;
  } else {
    d.w = out_w;
    d.h = static_cast<int>(static_cast<i64>(out_w) * h / w);
  }
  d.x = (out_w - d.w) / 2;
  d.y = (out_h - d.h) / 2;
  return d;
}

int tov_screen_prescale(int mode, tov_screen_rect dst, int tw, int th) {
  if (mode != TOV_SCREEN_SHARP && mode != TOV_SCREEN_CRT) return 0;
  if (tw <= 0 || th <= 0) return 0;
  // A 640 x 480 texture in 1440 x 1080 gives min(2, 2) = 2.
  const int m = std::min(dst.w / tw, dst.h / th);
  if (m < 1) return 0;
  // At an exact multiple one nearest copy already fits, so no intermediate step is needed.
  if (m * tw == dst.w && m * th == dst.h) return 0;
  return m;
}

// Each band covers roughly the last third of its source row: with dst_h = 1440 and h = 480, row 1
// spans 3..6 and its band is [5, 6).
bool tov_screen_scanline(int i, int dst_h, int h, int* y0, int* y1) {
  if (h <= 0 || dst_h < 2 * h) return false;
  *y0 = static_cast<int>((3 * static_cast<i64>(i) + 2) * dst_h / (3 * static_cast<i64>(h)));
  *y1 = static_cast<int>(static_cast<i64>(dst_h) * (i + 1) / h);
  // Rounding can empty a band: dst_h = 9, h = 4, i = 2 gives 6 and 6, which becomes [6, 7).
  if (*y1 - *y0 < 1) *y1 = *y0 + 1;
  return true;
}

void tov_screen_fit_window(int win_w, int win_h, int w, int h, int* out_w, int* out_h) {
  int fw = win_w, fh = win_h;
  if (w > 0 && h > 0) {
    // A 1920 x 1080 window for 4:3 compares 5760 with 4320, so the width shrinks to 1440.
    if (static_cast<i64>(win_w) * h > static_cast<i64>(win_h) * w) {
      fw = static_cast<int>(static_cast<i64>(win_h) * w / h);  // relatively wider: narrow it
    } else {
      fh = static_cast<int>(static_cast<i64>(win_w) * h / w);
    }
  }
  *out_w = std::max(1, fw);
  *out_h = std::max(1, fh);
}

void tov_screen_map_point(int x, int y, int win_w, int win_h, int out_w, int out_h, tov_screen_rect dst,
                          int src_w, int src_h, int* gx, int* gy) {
  if (win_w > 0 && win_h > 0) {
    x = static_cast<int>(static_cast<i64>(x) * out_w / win_w);
    y = static_cast<int>(static_cast<i64>(y) * out_h / win_h);
  }
  // The point returned here has already been scaled to output pixels.
  if (dst.w <= 0 || dst.h <= 0) {
    *gx = x;
    *gy = y;
    return;
  }
  // Output x = 200 in a 2560-wide dst at 0 maps to 640 * 200 / 2560 = 50. Points in the bars clamp
  // to the nearest edge pixel.
  const i64 mx = static_cast<i64>(src_w) * (x - dst.x) / dst.w;
  const i64 my = static_cast<i64>(src_h) * (y - dst.y) / dst.h;
  *gx = static_cast<int>(std::clamp<i64>(mx, 0, std::max(0, src_w - 1)));
  *gy = static_cast<int>(std::clamp<i64>(my, 0, std::max(0, src_h - 1)));
}

namespace {

struct key_row {
  u8 vk, scan;
};

// Indexed by SDL scancode 0..231; unlisted codes stay 0, 0.
constexpr auto kKeys = [] {
  struct table {
    key_row k[232]{};
  } t;
  const u8 letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  // SDL numbers letters alphabetically from 4, while scan codes follow the keyboard rows and need
  // a list.
  for (int i = 0; i < 26; ++i) t.k[4 + i] = {static_cast<u8>(0x41 + i), letters[i]};
  for (int i = 0; i < 9; ++i) t.k[30 + i] = {static_cast<u8>(0x31 + i), static_cast<u8>(2 + i)};
  // SDL places 0 after 9, so it falls outside the digit loop.
  t.k[39] = {0x30, 11};
  t.k[40] = {0x0D, 28};
  t.k[41] = {0x1B, 1};
  t.k[42] = {0x08, 14};
  t.k[43] = {0x09, 15};
  t.k[44] = {0x20, 57};
  t.k[45] = {0xBD, 12};
  t.k[46] = {0xBB, 13};
  t.k[47] = {0xDB, 26};
  t.k[48] = {0xDD, 27};
  t.k[49] = {0xDC, 43};
  t.k[51] = {0xBA, 39};
  t.k[52] = {0xDE, 40};
  t.k[53] = {0xC0, 41};
  t.k[54] = {0xBC, 51};
  t.k[55] = {0xBE, 52};
  t.k[56] = {0xBF, 53};
  t.k[57] = {0x14, 58};
  for (int i = 0; i < 10; ++i) t.k[58 + i] = {static_cast<u8>(0x70 + i), static_cast<u8>(59 + i)};
  t.k[68] = {0x7A, 87};
  t.k[69] = {0x7B, 88};
  t.k[72] = {0x13, 0};
  t.k[73] = {0x2D, 82};
  t.k[74] = {0x24, 71};
  t.k[75] = {0x21, 73};
  t.k[76] = {0x2E, 83};
  t.k[77] = {0x23, 79};
  t.k[78] = {0x22, 81};
  t.k[79] = {0x27, 77};
  t.k[80] = {0x25, 75};
  t.k[81] = {0x28, 80};
  t.k[82] = {0x26, 72};
  // Keypad keys carry a virtual key but scan code 0.
  t.k[84] = {0x6F, 0};
  t.k[85] = {0x6A, 0};
  t.k[86] = {0x6D, 0};
  t.k[87] = {0x6B, 0};
  t.k[88] = {0x0D, 0};
  for (int i = 0; i < 9; ++i) t.k[89 + i] = {static_cast<u8>(0x61 + i), 0};
  t.k[98] = {0x60, 0};
  t.k[99] = {0x6E, 0};
  // Left and right modifiers share a virtual key; 227 and 231 stay 0, 0.
  t.k[224] = {0x11, 29};
  t.k[225] = {0x10, 42};
  t.k[226] = {0x12, 56};
  t.k[228] = {0x11, 0};
  t.k[229] = {0x10, 54};
  t.k[230] = {0x12, 0};
  return t;
}();

}  // namespace

void tov_desktop_key_code(int scancode, u32* vk, u32* scan) {
  key_row r{0, 0};
  // The bound must match the table's length, as SDL defines scancodes beyond it.
  if (scancode >= 0 && scancode < 232) r = kKeys.k[scancode];
  *vk = r.vk;
  *scan = r.scan;
}
