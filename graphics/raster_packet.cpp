// The packet rasterizer: one display packet, read in place, drawn into a raster target on the
// CPU, as coverage spans for a packet-GPU device, or as a polygon for a GPU-owned target. It
// reproduces the console-style drawing of the game and adds what the host needs: targets of
// any render size, fixed screens fitted into a viewport, backdrops repeated over the target,
// HUD items at an integer scale and the clip of the widened world view.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/display_packet.h"
#include "graphics/raster.h"
#include "graphics/raster_internal.h"
#include "graphics/raster_rows.h"
#include "graphics/renderer.h"
#include "graphics/video_memory.h"

namespace {

constexpr size_t kPacketErrorSize = 256;
constexpr size_t kErrorSize = 512;

// Corners run top-left, top-right, bottom-left, bottom-right, as rect_vertices lays them out, so
// the outline order is 0, 1, 3, 2. The fields are 64 bits wide because later steps multiply them
// by 65536 and by target sizes.
struct vertex {
  i64 x, y;
  i64 u, v;
};

// One packet in a form common to all kinds. Corners start in packet coordinates and are moved to
// target space in place by raster_packet. page and clut stay 0 for untextured kinds.
struct decoded {
  u8 code;  // full code byte
  u8 kind;  // code & 0xFD
  bool semi, textured, quad, fill;
  u8 red, green, blue;
  u32 page, clut;
  vertex v[4];
};

// Half-open box: right and bottom are the first column and row not drawn, so a box with left >=
// right is empty.
struct clip_box {
  i64 left, top, right, bottom;
};

// The far corners lie one past the last pixel and texel, so u and v advance by exactly one per
// pixel. An 8 wide sprite at u 16 ends at u 24 and reads texels 16 to 23.
void rect_vertices(decoded* d, i64 x, i64 y, i64 w, i64 h, i64 u, i64 v) {
  d->v[0] = {x, y, u, v};
  d->v[1] = {x + w, y, u + w, v};
  d->v[2] = {x, y + h, u, v + h};
  d->v[3] = {x + w, y + h, u + w, v + h};
}

// Recognises an untextured rectangle that covers a whole display area, either all 240 rows or the
// 224 rows starting 8 below the top. With area_y 240 these are y 240, h 240 and y 248, h 224. Such
// fills are stretched over the target instead of being placed as ordinary items.
bool is_fill(const decoded& d, const tov_raster_state* st, i64 w, i64 h) {
  if (d.kind != kPacketRect || d.v[0].x != 0 || w != 320) return false;
  const i64 y = d.v[0].y, ay = st->area_y;
  return (y == ay && h == 240) || (y == ay + 8 && h == 224);
}

// Reads the packet; false when it draws nothing.
bool decode(const display_packet* p, const tov_raster_state* st, decoded* d) {
  d->code = p->code;
  // kind drops bit 1 of the code, so the blended and unblended forms of a packet share one case
  // below; the blending choice is kept in semi.
  d->kind = packet_kind(p->code);
  d->semi = packet_semi(p->code);
  d->red = p->red;
  d->green = p->green;
  d->blue = p->blue;
  d->quad = d->fill = false;
  d->page = d->clut = 0;
  i64 w = 0, h = 0;
  switch (d->kind) {
    case kPacketQuad: {
      const auto* q = reinterpret_cast<const quad_packet*>(p);
      // A byte cannot hold 256, so a far edge at the end of a texture page arrives as 0. With u0 =
      // 192 and u1 = 0 the quad spans 64 texels forward, not 192 backward. Only the right-hand u
      // and the lower v values are widened.
      auto wide = [](u8 t) -> i64 { return t ? t : 256; };
      d->v[0] = {q->x0, q->y0, q->u0, q->v0};
      d->v[1] = {q->x1, q->y1, wide(q->u1), q->v1};
      d->v[2] = {q->x2, q->y2, q->u2, wide(q->v2)};
      d->v[3] = {q->x3, q->y3, wide(q->u3), wide(q->v3)};
      d->page = q->page;
      d->clut = q->palette;
      d->quad = d->textured = true;
      break;
    }
    case kPacketSprite: {
      const auto* s = reinterpret_cast<const sprite_packet*>(p);
      w = s->width;
      h = s->height;
      if (w < 1 || h <= 0) return false;
      rect_vertices(d, s->x, s->y, w, h, s->u, s->v);
      // A sprite packet carries a palette but no page, so the page comes from the draw state,
      // which must be current when the packet is drawn.
      d->page = st->page;
      d->clut = s->palette;
      d->textured = true;
      break;
    }
    case kPacketRect: {
      const auto* r = reinterpret_cast<const rect_packet*>(p);
      w = r->width;
      h = r->height;
      if (w < 1 || h <= 0) return false;
      rect_vertices(d, r->x, r->y, w, h, 0, 0);
      d->textured = false;
      break;
    }
    case kPacketSquare1:
    case kPacketSquare8:
    case kPacketSquare16: {
      const auto* s = reinterpret_cast<const square_packet*>(p);
      w = h = square_packet_size(d->kind);
      rect_vertices(d, s->x, s->y, w, h, 0, 0);
      d->textured = false;
      break;
    }
    default:
      return false;
  }
  // The textured test comes first because page is only meaningful for textured packets; an
  // untextured one must not be rejected for its placeholder page 0.
  if (d->textured && vram_page_depth(d->page) == kDepthNone) return false;
  d->fill = is_fill(*d, st, w, h);
  return true;
}

// ceil(x) of a finite double well inside 64 bits, without a library call.
inline i64 ceil_small(double x) {
  // The cast truncates toward zero, which is already the ceiling for negative values: -2.5 gives
  // -2. A positive fraction needs one more: 2.5 gives 2, then 3.
  const i64 t = static_cast<i64>(x);
  return static_cast<double>(t) < x ? t + 1 : t;
}

// Target rows far apart miss the caches: the pixels of a run a few rows ahead are asked for
// before they are drawn, at most its first 16 lines (the hardware streams long runs itself).
inline void prefetch_run(const u16* p, i64 n) {
  // A step of 32 pixels is 64 bytes. A run of 100 pixels asks for 4 steps, and the last pixel is
  // asked for separately because a run that starts inside a cache line can reach one line further.
  // n must be at least 1.
  const i64 lines = n < 512 ? (n + 31) / 32 : 16;
  for (i64 k = 0; k < lines; ++k) __builtin_prefetch(p + 32 * k, 1);
  __builtin_prefetch(p + n - 1, 1);
}

// Division rounding down, where C++ rounds toward zero: -1 / 65536 gives -1 here instead of 0.
// Texture rows that step backward would otherwise repeat a texel around zero.
inline i64 floor_div(i64 a, i64 b) {
  i64 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// --- CPU pixels ------------------------------------------------------------------------

inline u16 texel(const shading& sh, i64 u, i64 v) {
  // Masking with 255 wraps coordinates within a 256 x 256 page, so u = 256 reads column 0 and
  // negative values wrap from the far side.
  const u32 uu = static_cast<u32>(u) & 255, row = texel_row(sh, static_cast<u32>(v) & 255);
  return by_depth(sh.depth, [&](auto depth) { return fetch<depth.value>(sh, row, uu); });
}

// Expects a non-zero texel: zero means transparent, and callers skip it before getting here. The
// mode is a template argument so that the inner loops carry no test for it.
template <int Mode>
inline void put(u16& d, u16 tex, const shading& sh) {
  if constexpr (Mode == kWriteOpaque) {
    d = tex;
  } else if constexpr (Mode == kWriteSemi) {
    d = (tex & 0x8000) ? vram_blend(d, tex) : tex;
  } else {
    d = vram_modulate(sh.table, sh.rgb, tex, false);
  }
}

// The colour a non-zero texel is written with, and whether it blends.
inline u16 texel_colour(const shading& sh, u16 tex, bool* blend) {
  // Lets span() write a whole run without knowing about textures: modulation is done here once per
  // run, and blending is passed on as a flag because it depends on each destination pixel.
  const int mode = write_mode(sh);
  *blend = mode == kWriteSemi && (tex & 0x8000);
  return mode == kWriteModulate ? vram_modulate(sh.table, sh.rgb, tex, false) : tex;
}

inline void write_run(u16* d, i64 n, u16 colour, bool semi) {
  if (!semi) {
    std::fill_n(d, n, colour);
    return;
  }
  // Averages source and destination by halving both. The mask 0x3DEF removes the bit that each
  // five-bit channel shifts into its neighbour, and bit 15 as well. White over white gives 0x3DEF
  // + 0x3DEF = 0x7BDE, 30 in each channel, so no channel carries into the next.
  const u16 c = (colour >> 1) & 0x3DEF;
  for (i64 i = 0; i < n; ++i) d[i] = static_cast<u16>(((d[i] >> 1) & 0x3DEF) + c);
}

// count reference pixels from (x, y) in one colour.
void span(tov_raster_target* t, const tov_raster_state* st, i64 x, i64 y, i64 count, u16 colour, bool semi) {
  t->mirrors_display = 0;
  t->dirty = 1;
  i64 c0, c1, r0, r1;
  const tov_raster_viewport& vp = t->viewport;
  if (vp.width) {
    r0 = vp.y + y * vp.height / 224;
    r1 = vp.y + (y + 1) * vp.height / 224;
    // Both ends are scaled separately, so adjoining runs share an edge and leave no gap or
    // overlap. With a viewport 400 wide, column 3 covers 3 * 400 / 320 = 3 up to 4 * 400 / 320 =
    // 5, two pixels, while column 1 covers one.
    c0 = vp.x + x * vp.width / 320;
    c1 = vp.x + (x + count) * vp.width / 320;
  } else if (st->hud_scale) {
    const i64 s = st->hud_scale;
    c0 = std::max<i64>(0, st->hud_x + s * x);
    c1 = std::min<i64>(t->width, st->hud_x + s * (x + count));
    r0 = std::max<i64>(0, s * y);
    r1 = std::min<i64>(t->height, s * y + s);
  } else {
    c0 = x;
    c1 = x + count;
    r0 = y;
    r1 = y + 1;
  }
  if (c1 <= c0) return;
  for (i64 r = r0; r < r1; ++r) write_run(t->pixels + r * t->width + c0, c1 - c0, colour, semi);
}

// Colour runs of the row kernels, one target row long at most.
thread_local std::vector<u16> g_row_colours;

// The buffer only grows and is shared by all rows of the thread, so the pointer holds until the
// next call that asks for more, and the contents are whatever the last row left.
u16* row_colours(i64 n) {
  if (g_row_colours.size() < static_cast<size_t>(n)) g_row_colours.resize(static_cast<size_t>(n));
  return g_row_colours.data();
}

// A depth-2 sprite row modulated per texel: column c takes texel ((u + (c - c0) du) >> 16).
void row_modulated(u16* d, const shading& sh, i64 c0, i64 c1, i64 u, i64 du, u32 row) {
  // u is 16.16 fixed point. A zero texel leaves the pixel underneath as it was.
  for (i64 c = c0; c < c1; ++c, u += du) {
    const u16 tex = fetch<kDepth15>(sh, row, static_cast<u32>(u >> 16) & 255);
    if (tex) d[c] = vram_modulate(sh.table, sh.rgb, tex, false);
  }
}

// A textured row written directly (no viewport, no HUD scale).
void row_direct(u16* d, const shading& sh, i64 c0, i64 c1, i64 u, i64 du, u32 iv) {
  const int mode = write_mode(sh);
  const u32 row = texel_row(sh, iv);
  // Modulated rows are taken out first; the row kernels below are called only for the opaque and
  // semi modes.
  if (mode == kWriteModulate) return row_modulated(d, sh, c0, c1, u, du, row);
  const raster_row_ops& ops = raster_rows();
  // One texel per pixel needs no gathering of colours, so the row goes to the box kernel as a box
  // one row high.
  if (du == 65536) return ops.box(d + c0, 0, 1, c1 - c0, sh, static_cast<u32>(u >> 16) & 255, iv, mode);
  u16* colours = row_colours(c1 - c0);
  ops.texels_stepped(colours, sh, u, du, c1 - c0, row);
  ops.write(d + c0, colours, c1 - c0, mode);
}

// A textured row on the CPU: column c takes texel ((u + (c - c0) du) >> 16, iv). Through a
// viewport or a HUD scale, runs of one texel column go to span() as one write.
void cpu_row(tov_raster_target* t, const tov_raster_state* st, const shading& sh, i64 r, i64 c0, i64 c1,
             i64 u, i64 du, i64 iv) {
  // Chooses between the direct row and scaled runs. Flags are set here for the direct case, while
  // span() sets them for the other.
  if (!t->viewport.width && !st->hud_scale) {
    t->mirrors_display = 0;
    t->dirty = 1;
    return row_direct(t->pixels + r * t->width, sh, c0, c1, u, du, static_cast<u32>(iv) & 255);
  }
  i64 c = c0;
  while (c < c1) {
    const i64 iu = u >> 16;
    // Grows the run while the whole part of u stays the same. At du = 32768 from u = 0, columns 0
    // and 1 both take texel 0 and become one span of two.
    i64 n = 1;
    while (c + n < c1 && ((u + n * du) >> 16) == iu) ++n;
    const u16 tex = texel(sh, iu, iv);
    if (tex) {
      bool blend;
      const u16 col = texel_colour(sh, tex, &blend);
      span(t, st, c, r, n, col, blend);
    }
    c += n;
    u += n * du;
  }
}

// Pixels of a scan line from c that take the texel of c: one texel a run, u and v evaluated
// afresh at each run's first pixel centre.
i64 texel_run(const scan_row& s, i64 c, double uc, i64 iu, bool still) {
  // For a row moving right through one texel row, the run lasts until u reaches iu + 1: from u 3.5
  // at 0.25 a pixel, ceil(0.5 / 0.25) = 2 pixels. The quotient is compared as a double before the
  // cast, since a tiny dudx can make it too large for an integer. Any other direction advances
  // pixel by pixel.
  if (still) return s.c1 - c;
  if (s.dvdx == 0.0 && s.dudx > 0.0) {
    const double steps = std::ceil((static_cast<double>(iu) + 1.0 - uc) / s.dudx);
    return steps > 1.0 ? (steps < static_cast<double>(s.c1 - c) ? static_cast<i64>(steps) : s.c1 - c) : 1;
  }
  return 1;
}

template <u32 Depth, int Mode>
void scan_direct_as(u16* d, const shading& sh, const scan_row& s) {
  const bool still = s.dudx == 0.0 && s.dvdx == 0.0;
  for (i64 c = s.c0; c < s.c1;) {
    const double uc = s.u_at(c), vc = s.v_at(c);
    const i64 iu = trunc_int(uc), iv = trunc_int(vc);
    const i64 n = std::min(texel_run(s, c, uc, iu, still), s.c1 - c);
    const u16 tex = fetch<Depth>(sh, texel_row(sh, static_cast<u32>(iv) & 255), static_cast<u32>(iu) & 255);
    if (tex) {
      for (i64 i = 0; i < n; ++i) put<Mode>(d[c + i], tex, sh);
    } else if (still) {
      // When neither u nor v moves, the whole row shares this one transparent texel, so nothing is
      // left to draw.
      break;
    }
    c += n;
  }
}

template <u32 Depth>
void scan_direct_depth(u16* d, const shading& sh, const scan_row& s) {
  switch (write_mode(sh)) {
    case kWriteOpaque:
      return scan_direct_as<Depth, kWriteOpaque>(d, sh, s);
    case kWriteSemi:
      return scan_direct_as<Depth, kWriteSemi>(d, sh, s);
    default:
      return scan_direct_as<Depth, kWriteModulate>(d, sh, s);
  }
}

void scan_direct(u16* d, const shading& sh, const scan_row& s) {
  by_depth(sh.depth, [&](auto depth) { scan_direct_depth<depth.value>(d, sh, s); });
}

// The modulated colour table of the last packet of each depth: reused while the table's
// words in video memory and the modulation-table rows it was made from are unchanged.
struct clut_cache {
  bool valid;
  const u8* table;
  u32 rgb;
  u8 words[512];
  u8 rows[3][32];
  u16 clut[256];
};
// Indexed by depth, so only the two palette depths may come here; raster_packet calls prepare_clut
// only up to kDepth8. One copy per thread means no locking.
thread_local clut_cache g_clut_cache[2];

// Fills sh->clut with palette colours already multiplied by the packet colour, so that paletted
// texels need no modulation while drawing.
void prepare_clut(shading* sh, u32 clut) {
  const int n = sh->depth == kDepth4 ? 16 : 256;
  // Palettes are addressed in units of 32 bytes, or 16 colours: clut 3 starts at byte 96.
  const u32 first = (clut * 32) & kVramWordMask;
  if (first + 2 * n > kVramBytes) {  // wraps at the end of video memory: not kept
    for (int i = 0; i < n; ++i)
      sh->clut[i] = vram_modulate(sh->table, sh->rgb, vram_load16(sh->vram, clut * 32 + 2 * i), true);
    return;
  }
  const u8* words = sh->vram + first;
  const u8* rows[3];
  // Each colour channel picks one of 32 table rows by its top five bits: red 200 gives row 25, at
  // byte 800. These three rows are the part of the table compared and saved for the cache.
  for (int i = 0; i < 3; ++i) rows[i] = sh->table + (((sh->rgb >> (8 * i)) & 255) >> 3) * 32;
  clut_cache& c = g_clut_cache[sh->depth];
  if (!(c.valid && c.table == sh->table && c.rgb == sh->rgb && std::memcmp(c.words, words, 2 * n) == 0 &&
        std::memcmp(c.rows[0], rows[0], 32) == 0 && std::memcmp(c.rows[1], rows[1], 32) == 0 &&
        std::memcmp(c.rows[2], rows[2], 32) == 0)) {
    c.valid = true;
    c.table = sh->table;
    c.rgb = sh->rgb;
    std::memcpy(c.words, words, 2 * n);
    for (int i = 0; i < 3; ++i) std::memcpy(c.rows[i], rows[i], 32);
    for (int i = 0; i < n; ++i)
      c.clut[i] = vram_modulate(sh->table, sh->rgb, vram_load16(words, 2 * i), true);
  }
  // The shading gets its own copy, so it does not depend on the cache entry, which the next packet
  // of this depth may overwrite.
  std::memcpy(sh->clut, c.clut, 2 * n);
}

// Scan lines of the general path that have pixels to draw.
struct scan_line {
  i64 r;
  scan_row row;
};
// Kept between packets to reuse its storage; general() empties it before filling it.
thread_local std::vector<scan_line> g_lines;

// --- the packet ------------------------------------------------------------------------

struct context {
  tov_raster_target* t;
  const tov_raster_state* st;
  decoded d;
  clip_box clip;  // target space
  i64 ref_w, ref_h;
  u16 flat;
  bool device;  // a coverage device draws the spans
  shading* sh;
};

// Draws an upright textured quad, possibly mirrored or scaled, with fixed-point steps. The caller
// guarantees that corners 0 and 2 share x and corners 2 and 3 share y, so the early return also
// rules out zero divisors for du and dv.
void affine(context& k) {
  const vertex* v = k.d.v;
  if (v[1].x == v[0].x || v[2].y == v[0].y) return;
  const bool flip_x = v[1].x < v[0].x, flip_y = v[3].y < v[0].y;
  // Signed 16.16 texels per pixel: u going from 0 to 64 over 32 pixels gives 131072, two texels a
  // pixel.
  const i64 du = ((v[3].u - v[0].u) * 65536) / std::abs(v[0].x - v[1].x);
  const i64 dv = ((v[3].v - v[0].v) * 65536) / std::abs(v[3].y - v[0].y);
  const i64 bx0 = std::max(std::min(v[0].x, v[1].x), k.clip.left);
  const i64 bx1 = std::min(std::max(v[0].x, v[1].x), k.clip.right);
  const i64 by0 = std::max(std::min(v[0].y, v[3].y), k.clip.top);
  const i64 by1 = std::min(std::max(v[0].y, v[3].y), k.clip.bottom);
  if (bx0 >= bx1 || by0 >= by1) return;
  // Starts at the clipped column, so clipping never shifts the texture: with x0 = -5 and a clip at
  // 0, an unscaled quad begins at u0 + 5. A mirrored quad is still walked left to right with the
  // step negated, and its rightmost column, x0 - 1, takes texel u0 + 1. For x from 10 down to 0
  // and u from 0 to 10, column 0 takes texel 10 and column 9 takes texel 1.
  const i64 u_first =
      flip_x ? (v[0].u + 1) * 65536 + (v[0].x - bx0 - 1) * du : v[0].u * 65536 + (bx0 - v[0].x) * du;
  const i64 u_step = flip_x ? -du : du;
  auto row_of = [&](i64 r) {
    return flip_y ? v[0].v + 1 + floor_div(dv * (v[0].y - 1 - r), 65536)
                  : v[0].v + floor_div(dv * (r - v[0].y), 65536);
  };
  if (k.device) {
    // A whole rectangle can be offered to the device only if rows advance by exactly one texel
    // downward. A non-zero result means it was accepted; otherwise the rows go out as separate
    // spans.
    if (!flip_y && dv == 65536 &&
        raster_gpu_rectangle(
            k.t, k.st, static_cast<int>(bx0), static_cast<int>(by0), static_cast<int>(bx1 - bx0),
            static_cast<int>(by1 - by0), 1, static_cast<double>(u_first),
            static_cast<double>((by0 + v[0].v - v[0].y) * 65536), static_cast<double>(u_step), 65536))
      return;
    for (i64 r = by0; r < by1; ++r)
      raster_gpu_span(k.t, k.st, static_cast<int>(bx0), static_cast<int>(r), static_cast<int>(bx1 - bx0), 1,
                      static_cast<double>(u_first), static_cast<double>(row_of(r) * 65536),
                      static_cast<double>(u_step));
    return;
  }
  if (!k.t->viewport.width && !k.st->hud_scale && write_mode(*k.sh) != kWriteModulate) {
    // Rows of one texel row take the same colours: they are gathered once.
    k.t->mirrors_display = 0;
    k.t->dirty = 1;
    const raster_row_ops& ops = raster_rows();
    const i64 n = bx1 - bx0;
    u16* colours = row_colours(n);
    const int mode = write_mode(*k.sh);
    // -1 matches no texel row, since iv is 0 to 255, so the first row is always gathered. In a
    // quad magnified three times vertically, each gathered row is then written three times.
    i64 gathered = -1;
    for (i64 r = by0; r < by1; ++r) {
      const u32 iv = static_cast<u32>(row_of(r)) & 255;
      if (iv != gathered) {
        ops.texels_stepped(colours, *k.sh, u_first, u_step, n, texel_row(*k.sh, iv));
        gathered = iv;
      }
      u16* d = k.t->pixels + r * k.t->width + bx0;
      if (r + 3 < by1) prefetch_run(d + 3 * k.t->width, n);
      ops.write(d, colours, n, mode);
    }
    return;
  }
  for (i64 r = by0; r < by1; ++r) cpu_row(k.t, k.st, *k.sh, r, bx0, bx1, u_first, u_step, row_of(r));
}

// Fills any quad by scan lines sampled at pixel centres: it finds where each row crosses the
// outline, interpolates u and v between the crossings, and then draws the saved rows in the
// cheapest way that suits them.
void general(context& k) {
  const vertex* v = k.d.v;
  double ymin = static_cast<double>(v[0].y), ymax = ymin;
  for (int i = 1; i < 4; ++i) {
    ymin = std::min(ymin, static_cast<double>(v[i].y));
    ymax = std::max(ymax, static_cast<double>(v[i].y));
  }
  // A row belongs to the quad if its centre r + 0.5 lies inside. Corners at y 10 and 20 give
  // ceil(9.5) = 10 and ceil(19.5) = 20, so rows 10 to 19 are drawn.
  const i64 r0 = std::max<i64>(ceil_small(ymin - 0.5), k.clip.top);
  const i64 r1 = std::min<i64>(ceil_small(ymax - 0.5), k.clip.bottom);
  // The edges 0-1, 1-3, 3-2 and 2-0, their ends and extents as doubles once.
  struct edge {
    double lo, hi, ya, dy, x, dx, u, du, v, dv;
  } edges[4];
  static constexpr int kEdges[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
  for (int i = 0; i < 4; ++i) {
    const vertex& a = v[kEdges[i][0]];
    const vertex& b = v[kEdges[i][1]];
    const double ya = static_cast<double>(a.y), yb = static_cast<double>(b.y);
    edges[i] = {std::min(ya, yb),
                std::max(ya, yb),
                ya,
                yb - ya,
                static_cast<double>(a.x),
                static_cast<double>(b.x - a.x),
                static_cast<double>(a.u),
                static_cast<double>(b.u - a.u),
                static_cast<double>(a.v),
                static_cast<double>(b.v - a.v)};
  }
  // The scan lines first, then their pixels: the divisions of successive lines overlap.
  g_lines.clear();
  for (i64 r = r0; r < r1; ++r) {
    const double yc = static_cast<double>(r) + 0.5;
    double xs[2], us[2], vs[2];
    int n = 0;
    for (const edge& e : edges) {
      // The half-open test counts a shared corner for one edge only. A horizontal edge has lo
      // equal to hi and never passes, which keeps the division by e.dy below away from zero.
      if (!(e.lo <= yc && yc < e.hi)) continue;
      if (n == 2) {
        // Marks a row crossed more than twice, as happens when the outline crosses itself. Such
        // rows are left undrawn by the n != 2 test.
        n = 3;
        break;
      }
      const double tt = (yc - e.ya) / e.dy;
      xs[n] = e.x + tt * e.dx;
      us[n] = e.u + tt * e.du;
      vs[n] = e.v + tt * e.dv;
      ++n;
    }
    if (n != 2) continue;
    // Orders the crossings left to right; u and v must move with x or the texture would be
    // mirrored.
    if (xs[1] < xs[0]) {
      std::swap(xs[0], xs[1]);
      std::swap(us[0], us[1]);
      std::swap(vs[0], vs[1]);
    }
    const double xl = xs[0], xr = xs[1];
    const i64 c0 = std::max<i64>(ceil_small(xl - 0.5), k.clip.left);
    const i64 c1 = std::min<i64>(ceil_small(xr - 0.5), k.clip.right);
    // Besides clipped rows this drops crossings at the same x, so xr - xl is never zero in the
    // gradients that follow.
    if (c0 >= c1) continue;
    g_lines.push_back(
        {r, {c0, c1, us[0], vs[0], xl, (us[1] - us[0]) / (xr - xl), (vs[1] - vs[0]) / (xr - xl)}});
    // The first rows are asked for while the rest of the lines are worked out.
    if (g_lines.size() <= 3 && !k.device && !k.t->viewport.width && !k.st->hud_scale)
      prefetch_run(k.t->pixels + r * k.t->width + c0, c1 - c0);
  }
  const bool sprite = k.d.kind == kPacketSprite;
  for (size_t line = 0; line < g_lines.size(); ++line) {
    const i64 r = g_lines[line].r;
    const scan_row& row = g_lines[line].row;
    const i64 c0 = row.c0, c1 = row.c1;
    if (!k.d.textured) {
      if (k.device)
        raster_gpu_span(k.t, k.st, static_cast<int>(c0), static_cast<int>(r), static_cast<int>(c1 - c0), 0, 0,
                        0, 0);
      else
        span(k.t, k.st, c0, r, c1 - c0, k.flat, k.d.semi);
      continue;
    }
    const double dudx = row.dudx, dvdx = row.dvdx;
    // An unscaled sprite row goes out as one span with a 16.16 start and step. Other textured rows
    // for a device are cut into runs below, each with a whole texel coordinate and a step of 0.
    if (k.device && sprite && dudx == 1.0 && dvdx == 0.0) {
      raster_gpu_span(k.t, k.st, static_cast<int>(c0), static_cast<int>(r), static_cast<int>(c1 - c0), 1,
                      static_cast<double>(trunc_int(row.u_at(c0)) * 65536),
                      static_cast<double>(trunc_int(row.v_at(c0)) * 65536), 65536);
      continue;
    }
    const bool direct = !k.device && !k.t->viewport.width && !k.st->hud_scale;
    // Whole-texel steps from an exact start: the texel of column c is iu0 + (c - c0).
    if (direct && dudx == 1.0 && dvdx == 0.0 && row.xl == std::floor(row.xl) &&
        row.ul == std::floor(row.ul) && row.u_at(c0) > 0) {
      cpu_row(k.t, k.st, *k.sh, r, c0, c1, trunc_int(row.u_at(c0)) * 65536, 65536, trunc_int(row.v_at(c0)));
      continue;
    }
    if (direct) {
      k.t->mirrors_display = 0;
      k.t->dirty = 1;
      u16* d = k.t->pixels + r * k.t->width;
      // This row's columns stand in for those of the row three below. On slanted edges they differ
      // a little, which only affects the hint and not what is drawn.
      if (r + 3 < r1) prefetch_run(d + 3 * k.t->width + c0, c1 - c0);
      const int mode = write_mode(*k.sh);
      // One texel a pixel: the texels of the whole row at once, then the row written.
      if (mode != kWriteModulate && !(dudx == 0.0 && dvdx == 0.0) && !(dvdx == 0.0 && dudx > 0.0)) {
        raster_rows().general(d + c0, *k.sh, row, c0, c1 - c0, mode);
      } else {
        scan_direct(d, *k.sh, row);
      }
      continue;
    }
    const bool still = dudx == 0.0 && dvdx == 0.0;
    for (i64 c = c0; c < c1;) {
      const double uc = row.u_at(c), vc = row.v_at(c);
      const i64 iu = trunc_int(uc), iv = trunc_int(vc);
      const i64 run = std::min(texel_run(row, c, uc, iu, still), c1 - c);
      if (k.device) {
        raster_gpu_span(k.t, k.st, static_cast<int>(c), static_cast<int>(r), static_cast<int>(run), 0,
                        static_cast<double>(iu), static_cast<double>(iv), 0);
      } else {
        const u16 tex = texel(*k.sh, iu, iv);
        // The CPU drops transparent runs itself, whereas the device branch above sends every run
        // without looking at its texel.
        if (!tex) {
          if (still) break;
        } else {
          bool blend;
          const u16 col = texel_colour(*k.sh, tex, &blend);
          span(k.t, k.st, c, r, run, col, blend);
        }
      }
      c += run;
    }
  }
}

// Hands the four corners, as x, y, u and v each, and a clip rectangle to the native device, which
// does the filling. It uses the snapshot that raster_packet has just set.
void polygon(context& k) {
  tov_raster_target* t = k.t;
  const tov_raster_state* st = k.st;
  float verts[16];
  i64 cl = k.clip.left, ct = k.clip.top, cr = k.clip.right, cb = k.clip.bottom;
  const i64 s = st->hud_scale;
  i64 ax = 0, ay = 0;
  if (!s && t->viewport.width) {
    ax = t->viewport.x;
    ay = t->viewport.y;
  }
  for (int i = 0; i < 4; ++i) {
    const vertex& v = k.d.v[i];
    // HUD items are scaled before hud_x is added: at scale 2 with hud_x 40, x = 10 lands on 60.
    // The clip box below goes through the same mapping so that it stays aligned with the corners.
    verts[i * 4 + 0] = static_cast<float>(s ? s * v.x + st->hud_x : v.x + ax);
    verts[i * 4 + 1] = static_cast<float>(s ? s * v.y : v.y + ay);
    verts[i * 4 + 2] = static_cast<float>(v.u);
    verts[i * 4 + 3] = static_cast<float>(v.v);
  }
  if (s) {
    cl = s * cl + st->hud_x;
    cr = s * cr + st->hud_x;
    ct *= s;
    cb *= s;
  } else {
    cl += ax;
    cr += ax;
    ct += ay;
    cb += ay;
  }
  cl = std::clamp<i64>(cl, 0, t->width);
  cr = std::clamp<i64>(cr, 0, t->width);
  ct = std::clamp<i64>(ct, 0, t->height);
  cb = std::clamp<i64>(cb, 0, t->height);
  char error[kErrorSize] = "";
  if (t->ops->native->polygon(t->device, verts, static_cast<int>(cl), static_cast<int>(ct),
                              static_cast<int>(cr), static_cast<int>(cb), &t->snapshot, error,
                              sizeof error) != 0)
    raster_gpu_fail(error);
  // raster_gpu_fail does not return, so these flags are set only after a successful draw.
  // device_newer records that the device's picture is now ahead of the CPU's.
  t->device_newer = 1;
  t->dirty = 1;
}

// Sends a sprite, rectangle or square to a coverage device as one rectangle, or row by row if that
// is refused. It relies on one texel per pixel, which the caller checks for textured packets.
void coverage_rect(context& k) {
  const vertex* v = k.d.v;
  const i64 L = std::max(k.clip.left, v[0].x), T = std::max(k.clip.top, v[0].y);
  const i64 R = std::min(v[3].x, k.clip.right), B = std::min(v[3].y, k.clip.bottom);
  const int mode = k.d.textured ? 1 : 0;
  // Starts at the texel of the first visible column: a sprite at x = -3 with u 16, clipped at 0,
  // starts at texel 19.
  const double u = k.d.textured ? static_cast<double>((v[0].u + L - v[0].x) * 65536) : 0;
  const double du = k.d.textured ? 65536 : 0;
  const double row_step = k.d.textured ? 65536 : 0;
  if (R <= L || B <= T) return;
  if (raster_gpu_rectangle(k.t, k.st, static_cast<int>(L), static_cast<int>(T), static_cast<int>(R - L),
                           static_cast<int>(B - T), mode, u,
                           k.d.textured ? static_cast<double>((T + v[0].v - v[0].y) * 65536) : 0, du,
                           row_step))
    return;
  for (i64 r = T; r < B; ++r)
    raster_gpu_span(k.t, k.st, static_cast<int>(L), static_cast<int>(r), static_cast<int>(R - L), mode, u,
                    k.d.textured ? static_cast<double>((r + v[0].v - v[0].y) * 65536) : 0, du);
}

// Sprites, rectangles and tiles on the CPU. Their corners are whole pixels and their texels
// step by one per pixel, so the scan-line fill of the general path reduces to this box: the
// pixel centres of rows y0'..y3' - 1 and columns x0'..x3' - 1, texel (u0 + c - x0', v0 + r - y0').
void cpu_rect(context& k) {
  const vertex* v = k.d.v;
  const i64 L = std::max(k.clip.left, v[0].x), T = std::max(k.clip.top, v[0].y);
  const i64 R = std::min(v[3].x, k.clip.right), B = std::min(v[3].y, k.clip.bottom);
  if (R <= L || B <= T) return;
  const tov_raster_target* t = k.t;
  // The box kernel handles unscaled opaque and semi textures in one call. Flat colours, modulated
  // texels and scaled targets go row by row below.
  if (k.d.textured && !t->viewport.width && !k.st->hud_scale && write_mode(*k.sh) != kWriteModulate) {
    k.t->mirrors_display = 0;
    k.t->dirty = 1;
    raster_rows().box(t->pixels + T * t->width + L, t->width, B - T, R - L, *k.sh,
                      static_cast<u32>(v[0].u + L - v[0].x) & 255,
                      static_cast<u32>(v[0].v + T - v[0].y) & 255, write_mode(*k.sh));
    return;
  }
  const bool direct = !t->viewport.width && !k.st->hud_scale;
  for (i64 r = T; r < B; ++r) {
    if (direct && r + 4 < B) prefetch_run(t->pixels + (r + 4) * t->width + L, R - L);
    if (k.d.textured)
      cpu_row(k.t, k.st, *k.sh, r, L, R, (v[0].u + L - v[0].x) * 65536, 65536, v[0].v + r - v[0].y);
    else
      span(k.t, k.st, L, r, R - L, k.flat, k.d.semi);
  }
}

// Draws one copy of the packet displaced by (ox, oy). The steps depend on their order: decode,
// choose the layout space, clip relative to the display area, move everything to target space,
// then pick a drawing routine.
void raster_packet(tov_raster_target* t, const display_packet* p, const tov_raster_state* st, i64 ox,
                   i64 oy) {
  const tov_packet_gpu_native_ops* native = t->ops ? t->ops->native : nullptr;
  // A native device may take the raw packet first. A negative result is fatal, a positive one
  // means it has been drawn, and zero falls through to decoding here and to polygon().
  if (native && native->packet) {
    char error[kPacketErrorSize] = "";
    const int rc =
        native->packet(t->device, p, st, static_cast<int>(ox), static_cast<int>(oy), error, sizeof error);
    if (rc < 0) raster_gpu_fail(error);
    if (rc > 0) {
      t->device_newer = 1;
      t->dirty = 1;
      return;
    }
  }
  // Clears the viewport left by an earlier fixed-screen packet; span() and the direct-path tests
  // would otherwise still use it.
  t->viewport.width = 0;
  context k;
  k.t = t;
  k.st = st;
  k.ref_w = st->hud_scale ? 320 : t->width;
  k.ref_h = st->hud_scale ? 224 : t->height;
  if (!decode(p, st, &k.d)) return;
  decoded& d = k.d;
  const i64 ay = st->area_y;
  // In the world view a fill covers the target's real size, not 320 columns. One that starts at
  // the area top keeps its 8 extra rows above and below: a target 448 high gets 464 rows. Clearing
  // fill makes the rest treat it as an ordinary rectangle, so it is not scaled a second time.
  if (d.fill && st->screen_kind == kScreenWorld) {
    const i64 h = d.v[0].y == ay ? k.ref_h + 16 : k.ref_h;
    rect_vertices(&d, 0, d.v[0].y, k.ref_w, h, 0, 0);
    d.fill = false;
  }
  // Fixed screens keep a 320 x 224 layout and are fitted into the target by span(). Fills are left
  // out because they must also cover the borders around the fitted picture.
  if (st->screen_kind == kScreenFixed && !d.fill && !st->hud_scale) {
    tov_renderer_rect f;
    tov_renderer_fit(&f, static_cast<u32>(t->width), static_cast<u32>(t->height), 320, 224);
    t->viewport = {f.x, f.y, f.width, f.height};
    k.ref_w = 320;
    k.ref_h = 224;
  }
  k.flat = vram_flat_colour(d.red, d.green, d.blue);
  const u32 rgb = d.red | d.green << 8 | d.blue << 16;
  k.device = t->ops && !native;
  shading sh;
  k.sh = &sh;
  // With a device, the material is recorded for it, including the pointers to video memory and the
  // modulation table; otherwise the shading is prepared for the CPU loops. Flat packets leave sh
  // unset, and their paths never read it.
  if (t->ops) {
    t->snapshot = {d.page, d.textured ? d.clut : 0, d.code, rgb, st->video_memory, st->modulation_table};
  } else if (d.textured) {
    sh.vram = st->video_memory;
    sh.table = st->modulation_table;
    sh.page = d.page;
    sh.rgb = rgb;
    sh.depth = vram_page_depth(d.page);
    sh.semi = d.semi;
    sh.sprite15 = d.kind == kPacketSprite && sh.depth == kDepth15;
    sh.modulate15 = sh.sprite15 && d.red != 128 && d.green != 128 && d.blue != 128;
    if (sh.depth <= kDepth8) prepare_clut(&sh, d.clut);
  }
  // Clip in area space.
  const i64 cx0 = st->clip_x0, cx1 = st->clip_x1, cy0 = st->clip_y0 - ay, cy1 = st->clip_y1 - ay;
  clip_box c;
  c.left = std::max<i64>(0, cx0);
  c.right = cx1 == 320 ? k.ref_w : std::min(cx1, k.ref_w);
  c.top = std::max<i64>(8, cy0);
  c.bottom = (cy1 == 232 || cy1 == 240) ? k.ref_h + 8 : std::min(cy1, k.ref_h + 8);
  // A backdrop copy keeps its original 320 x 224 extent, because the copies beside it fill the
  // rest of a larger target.
  if (st->screen_kind == kScreenBackdrop && !d.fill) {
    c.bottom = std::min<i64>(cy1, 232);
    c.right = std::min<i64>(cx1, 320);
  } else if (st->screen_kind == kScreenWorld) {
    if (st->world_clip_on && !st->hud_scale) {
      c.left = std::max<i64>(c.left, st->world_clip_x0);
      c.top = std::max<i64>(c.top, st->world_clip_y0);
      c.right = std::min<i64>(c.right, st->world_clip_x1);
      c.bottom = std::min<i64>(c.bottom, st->world_clip_y1);
    }
  } else if (d.fill) {
    // Stretches a full-area fill, corners and clip alike, from 320 x 224 to the target, with area
    // row 8 as the fixed origin. On a target 448 high a fill from the area top starts 16 rows
    // above the picture, and the clip then trims it.
    const i64 wd = t->width, hd = t->height;
    for (vertex& v : d.v) {
      v.x = floor_div((v.x * wd * 65536) / 320, 65536);
      v.y = ay + 8 + floor_div(((v.y - ay - 8) * hd * 65536) / 224, 65536);
    }
    c.left = std::max<i64>(0, wd * cx0 / 320);
    c.right = std::min<i64>(wd, wd * cx1 / 320);
    c.top = std::max<i64>(8, 8 + (cy0 - 8) * hd / 224);
    c.bottom = std::min<i64>(hd + 8, 8 + (cy1 - 8) * hd / 224);
  }
  if (c.left >= c.right || c.top >= c.bottom) return;
  // Target space.
  for (vertex& v : d.v) {
    v.x += ox;
    // Area row 8 becomes target row 0: with area_y 240, y = 250 lands on row 2. The clip box below
    // is moved by the same amount.
    v.y += oy - ay - 8;
  }
  k.clip.left = c.left + ox;
  // Limits the box to the layout size, so the last backdrop copy is cut at the target's edge when
  // the size is no multiple of 320 or 224.
  k.clip.right = std::min(k.ref_w, ox + c.right);
  k.clip.top = oy + c.top - 8;
  k.clip.bottom = std::min(k.ref_h, oy + c.bottom - 8);
  if (native) {
    polygon(k);
    return;
  }
  if (k.device && !d.quad) {
    const vertex* v = d.v;
    if (!d.textured || (v[3].x - v[0].x == v[3].u - v[0].u && v[3].y - v[0].y == v[3].v - v[0].v)) {
      coverage_rect(k);
      return;
    }
    general(k);
    return;
  }
  if (!d.quad) {
    cpu_rect(k);
    return;
  }
  const vertex* v = d.v;
  // Upright rectangles, mirrored ones included, take the fixed-point path. Slanted or rotated
  // quads need the scan-line fill.
  if (v[0].x == v[2].x && v[1].x == v[3].x && v[0].y == v[1].y && v[2].y == v[3].y)
    affine(k);
  else
    general(k);
}

}  // namespace

// Entry point for a packet: starts an empty span list, draws the packet once or as repeated
// backdrop copies, then submits the spans collected from all copies together.
void tov_raster_packet(tov_raster_target* t, const display_packet* p, const tov_raster_state* st) {
  t->span_count = 0;
  decoded d;
  // Decoded here only to tell a drawable backdrop from a fill; each raster_packet call decodes
  // again. Fills are drawn once because they already cover the target.
  if (st->screen_kind == kScreenBackdrop && decode(p, st, &d) && !d.fill) {
    // Copies start at multiples of the original screen size: a target 426 wide and 224 high gets
    // two, at x 0 and 320.
    for (i64 oy = 0; oy < t->height; oy += 224)
      for (i64 ox = 0; ox < t->width; ox += 320) raster_packet(t, p, st, ox, oy);
  } else {
    raster_packet(t, p, st, 0, 0);
  }
  raster_gpu_submit(t);
  const tov_packet_gpu_native_ops* native = t->ops ? t->ops->native : nullptr;
  // After the last copy, a native device that takes packets is called once more with a null
  // packet. This happens on every call, even if its earlier calls returned zero, so the device
  // must accept null.
  if (native && native->packet) {
    char error[kPacketErrorSize] = "";
    if (native->packet(t->device, nullptr, st, 0, 0, error, sizeof error) < 0) raster_gpu_fail(error);
  }
}
