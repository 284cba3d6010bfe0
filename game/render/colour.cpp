/*
 * Converts colours between RGB and HSV in integer arithmetic and uses both conversions to recolour
 * 16-bit palettes. Hue is in degrees, the other components run from 0 to 255. palette_adjust_hsv
 * passes one working record through both conversions for each nonzero entry, so a hue can carry
 * over from one entry to the next.
 */
#include "game/render/colour.h"

#include <algorithm>

#include "game/render/vram_cache.h"
#include "runtime/guest_mem.h"
#include "runtime/recomp.h"

namespace {

i32 clamp_byte(i32 v) { return std::clamp(v, 0, 255); }
// The game's 32-bit products and sums, wrapping.
i32 wmul(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }
i32 wadd(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }

}  // namespace

void colour_rgb_to_hsv(colour_hsv& c) {
  const i32 r = clamp_byte(c.red), g = clamp_byte(c.green), b = clamp_byte(c.blue);
  const i32 max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
  const i32 s = max == 0 ? 0 : 255 * delta / max;
  // Saturation is 0 exactly when all channels are equal, so delta is nonzero inside. A grey leaves
  // the caller's hue untouched.
  if (s != 0) {
    const i32 rc = (max - r) * 256 / delta, gc = (max - g) * 256 / delta, bc = (max - b) * 256 / delta;
    i32 h;
    if (max == r)
      h = min == g ? 1280 + bc : 256 - gc;
    else if (max == g)
      h = min == b ? 256 + rc : 768 - bc;
    else
      h = min == r ? 768 + gc : 1280 - rc;
    // The circle is 1536 steps, 256 per sextant: yellow gives 256, or 60 degrees. Pure red gives
    // 1536, so 360 can come out and the reverse conversion must accept it.
    c.hue = h * 360 / 1536;
  }
  c.value = max;
  c.saturation = s;
}

void colour_hsv_to_rgb(colour_hsv& c) {
  i32 h = c.hue;
  if (h < 0)
    h += 360;
  else if (h > 359)
    h -= 360;
  const i32 s = clamp_byte(c.saturation), v = clamp_byte(c.value);
  // 15300 is 60 * 255, so i is the sextant and f the position within it. Hue 90 gives i = 1, f =
  // 127; at full saturation and value, q = 128 and the result is (128, 255, 0).
  const i32 i = wmul(h, 255) / 15300, f = wmul(h, 255) % 15300 / 60;
  const i32 p = (255 - s) * v / 255;
  const i32 q = (255 - s * f / 255) * v / 255;
  const i32 t = (255 + (f - 255) * s / 255) * v / 255;
  // One turn of correction was applied above; a hue still outside 0 to 359 yields the grey q.
  i32 r = q, g = q, b = q;
  if (h >= 0 && h <= 359) {
    switch (i) {
      case 0:
        r = v, g = t, b = p;
        break;
      case 1:
        r = q, g = v, b = p;
        break;
      case 2:
        r = p, g = v, b = t;
        break;
      case 3:
        r = p, g = q, b = v;
        break;
      case 4:
        r = t, g = p, b = v;
        break;
      default:
        r = v, g = p, b = q;
        break;
    }
  }
  c.red = r;
  c.green = g;
  c.blue = b;
}

void colour_rgb_to_hsv(u32 record) {
  // A record outside guest memory is left alone.
  if (!guest_span_ok(record, sizeof(colour_hsv))) return;
  colour_hsv c = guest_read<colour_hsv>(record);
  colour_rgb_to_hsv(c);
  guest_write(record, c);
}

void colour_hsv_to_rgb(u32 record) {
  if (!guest_span_ok(record, sizeof(colour_hsv))) return;
  colour_hsv c = guest_read<colour_hsv>(record);
  colour_hsv_to_rgb(c);
  guest_write(record, c);
}

void palette_adjust_hsv(u32 source, u32 destination, u32 hue_shift, u32 saturation_percent,
                        u32 value_percent) {
  const i32 ds = wmul(static_cast<i32>(saturation_percent), 255) / 100;
  const i32 dv = wmul(static_cast<i32>(value_percent), 255) / 100;
  const u32 header = source - kPalettePoolByte, dheader = destination - kPalettePoolByte;
  if (!guest_span_ok(header, 4) || !guest_span_ok(dheader, 4)) return;
  const u8 pool = rd8(header);
  wr32(dheader, 0xFFFFFF00u | pool);
  const i32 shift = static_cast<i32>(hue_shift);
  // With no adjustment only the header has been written; the destination's colours stay as they
  // are.
  if (shift == 0 && ds == 0 && dv == 0) return;
  const u32 count = pool == 0 ? 16 : 256;
  if (!guest_span_ok(source, 2 * count) || !guest_span_ok(destination, 2 * count)) return;
  colour_hsv c{};  // the working hue starts at 0
  for (u32 n = 0; n < count; ++n) {
    const u16 colour = rd16(source + 2 * n);
    // Zero must bypass the conversion, which would set bit 15 and turn it into 0x8000.
    if (colour == 0) {
      wr16(destination + 2 * n, 0);
      continue;
    }
    c.red = (colour & 31) * 255 / 31;
    c.green = ((colour >> 5) & 31) * 255 / 31;
    c.blue = ((colour >> 10) & 31) * 255 / 31;
    colour_rgb_to_hsv(c);
    // Adding 360 keeps moderate negative shifts positive: 30 - 90 becomes 300. A grey reuses the
    // previous entry's shifted hue and shifts it again, which shows once its saturation is raised.
    c.hue = wadd(wadd(c.hue, 360), shift) % 360;
    i32 s = c.saturation, v = c.value;
    // Positive amounts close part of the gap to 255, negative ones scale toward 0: from 100, 127
    // gives 177 and -127 gives 51.
    s = wadd(s, ds < 0 ? wmul(s, ds) / 255 : wmul(255 - s, ds) / 255);
    s = s > 254 ? 255 : s < 1 ? 0 : s;
    v = wadd(v, dv < 0 ? wmul(v, dv) / 255 : wmul(255 - v, dv) / 255);
    v = v > 254 ? 255 : v < 0 ? 0 : v;
    c.saturation = s;
    c.value = v;
    colour_hsv_to_rgb(c);
    wr16(destination + 2 * n,
         static_cast<u16>(0x8000 | (c.blue >> 3) << 10 | (c.green >> 3) << 5 | (c.red >> 3)));
  }
}
