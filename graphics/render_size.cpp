#include "graphics/render_size.h"

namespace {

// Reads decimal digits from *p; fails as soon as the value passes the axis limit, so long
// digit runs cannot overflow.
bool parse_axis(const char** p, long* out) {
  const char* s = *p;
  if (*s < '0' || *s > '9') return false;
  long v = 0;
  while (*s >= '0' && *s <= '9') {
    v = v * 10 + (*s - '0');
    if (v > kRenderSizeMaxAxis) return false;
    ++s;
  }
  *p = s;
  *out = v;
  return true;
}

}  // namespace

int tov_renderer_parse_size(const char* text, int* out_width, int* out_height) {
  if (!text || !out_width || !out_height) return -1;
  const char* p = text;
  long w = 0, h = 0;
  if (!parse_axis(&p, &w) || *p != 'x') return -1;
  ++p;
  if (!parse_axis(&p, &h) || *p != '\0') return -1;
  if (w == 0 || h == 0 || w * h > kRenderSizeMaxPixels) return -1;
  *out_width = static_cast<int>(w);
  *out_height = static_cast<int>(h);
  return 0;
}
