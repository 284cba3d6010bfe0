// Polygons of the fixed-function backend and its cache of video-memory texel squares. Texels
// come from small textures cut from video memory (kept until the game writes what they show)
// or, where a packet samples a display area that exists only on the device, from a snapshot
// of the target that holds it.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/display_packet.h"
#include "graphics/gldc_internal.h"
#include "graphics/video_memory.h"
#include "runtime/reset.h"

namespace {

// Draws a four-cornered polygon by clipping it to the drawing rectangle, then to the 256-texel
// cells its coordinates span, then to pieces that each read from one texture. draw_polygon gets
// that texture from lookup, which reuses or builds a cache entry, or from snapshot, which copies a
// display area's picture. Writes to video memory arrive through the two gldc_atlas_write
// functions, which make no GL calls and just mark entries invalid. The stale textures are deleted
// later, when lookup reuses the slot or gldc_cache_collect runs, and both need the GL context
// current.
tov_gldc_cache_entry g_cache[kGldcCacheEntries];
// Sum of the bytes fields of all entries, invalid ones included, because their textures still
// exist.
u64 g_cache_bytes = 0;
// Goes up by one per lookup, so a larger stamp means more recent use; an emptied entry has stamp 0
// and is taken first.
u64 g_cache_clock = 0;
// The memory named by the latest write notice. lookup reuses entries for this memory alone, since
// writes to another would have gone unseen; while it is null, every lookup builds anew.
const u8* g_tracked_atlas = nullptr;

constexpr u32 kRing = kVramBytes;

// Two ranges on a ring meet when either start lies inside the other range. With s1 four bytes
// before the end, l1 = 8, s2 = 0 and l2 = 2, the second test gives 4 < 8, so the wrapped part is
// found. Callers must filter out zero lengths first.
bool ring_meets(u32 s1, u32 l1, u32 s2, u32 l2) {
  return ((s1 - s2) & kVramByteMask) < l2 || ((s2 - s1) & kVramByteMask) < l1;
}

// Swaps the two outer 5-bit fields, keeps the middle one and forces bit 15 on as opaque alpha:
// 0x001F becomes 0xFC00. The source's own bit 15 is lost, so lookup tests it beforehand.
u16 to_1555(u16 c) {
  return static_cast<u16>(((c & 0x1F) << 10) | (c & 0x03E0) | ((c >> 10) & 0x1F) | 0x8000);
}

// Nonzero bytes is what says the entry owns textures, two of them when split. Resetting the entry
// also zeroes its stamp and valid flag.
void empty(tov_gldc_cache_entry& e) {
  const GLsizei n = e.split ? 2 : 1;
  if (e.bytes) glDeleteTextures(n, e.textures);
  g_cache_bytes -= e.bytes;
  e = {};
}

// The first entry with the smallest stamp, among all or among those holding texture memory.
int oldest(bool holding) {
  int best = -1;
  for (int i = 0; i < kGldcCacheEntries; ++i) {
    // Emptying an entry without textures frees nothing, so the eviction loop in lookup would make
    // no progress on it.
    if (holding && !g_cache[i].bytes) continue;
    if (best < 0 || g_cache[i].stamp < g_cache[best].stamp) best = i;
  }
  return best;
}

// Byte layout of an entry's texel rows: row j starts at first + j x 2,048.
struct entry_rows {
  u32 first, length;
};
entry_rows rows_of(const tov_gldc_cache_entry& e) {
  const u32 depth = vram_page_depth(e.page);
  const u32 base = vram_page_offset(e.page) + e.origin_v * kVramLineBytes;
  // Two texels share a byte. Origin 3 with side 8 covers texels 3 to 10, which are bytes 1 to 5:
  // (3 + 8 + 1) / 2 - 3 / 2 = 5. Origin 4 needs 4 bytes.
  if (depth == kDepth4)  // an odd origin reaches one byte further
    return {(base + e.origin_u / 2) & kVramByteMask, (e.origin_u + e.side + 1) / 2 - e.origin_u / 2};
  if (depth == kDepth8) return {(base + e.origin_u) & kVramByteMask, e.side};
  return {(base + 2 * e.origin_u) & kVramByteMask, 2 * e.side};
}

// Whether a write (a test of one byte range) touches what the entry was built from.
template <class Meets>
bool touched(const tov_gldc_cache_entry& e, Meets meets) {
  const u32 depth = vram_page_depth(e.page);
  // An indexed entry also depends on its palette: 16 colours of two bytes make 32 bytes, 256 make
  // 512. Direct colour has none.
  if (depth <= kDepth8 && meets((e.clut * 32) & kVramByteMask, depth == kDepth4 ? 32u : 512u)) return true;
  const entry_rows r = rows_of(e);
  // Cheap rejection over the whole span from the first row's start to the last row's end. The loop
  // then tests single rows, so a write that falls beside the square does not invalidate it.
  if (!meets(r.first, std::min<u32>((e.side - 1) * kVramLineBytes + r.length, kRing))) return false;
  for (u32 j = 0; j < e.side; ++j)
    if (meets((r.first + j * kVramLineBytes) & kVramByteMask, r.length)) return true;
  return false;
}

void track(const u8* memory) {
  if (memory == g_tracked_atlas) return;
  g_tracked_atlas = memory;
  // Writes to the new memory before this moment were not seen, so older entries for it cannot be
  // relied on either. The textures stay allocated and counted.
  for (tov_gldc_cache_entry& e : g_cache) e.valid = 0;
}

// Finds or builds the square of texels for a piece; *hit is the entry used.
int lookup(const tov_packet_material& m, u32 split, u32 origin_u, u32 origin_v, u32 side, u32 lo_u, u32 lo_v,
           u32 hi_u, u32 hi_v, tov_gldc_cache_entry** hit, char* error, size_t size) {
  const u64 stamp = ++g_cache_clock;
  const u32 depth = vram_page_depth(m.page);
  // A larger or differently placed square serves as long as it contains the wanted texels, so the
  // caller must take origin and side from the entry returned, not from its request. The palette
  // matters for indexed depths only.
  if (m.video_memory == g_tracked_atlas)
    for (tov_gldc_cache_entry& e : g_cache)
      if (e.valid && e.video_memory == m.video_memory && e.page == m.page &&
          (depth > kDepth8 || e.clut == m.clut) && e.split == split && e.origin_u <= lo_u &&
          e.origin_u + e.side >= hi_u && e.origin_v <= lo_v && e.origin_v + e.side >= hi_v) {
        e.stamp = stamp;
        *hit = &e;
        return 0;
      }
  tov_gldc_cache_entry& victim = g_cache[oldest(false)];
  // Two bytes a texel: a split square of side 256 takes 256 x 256 x 2 x 2 = 262,144 bytes.
  const u64 bytes = static_cast<u64>(side) * side * 2 * (split ? 2 : 1);
  if (victim.bytes || g_cache_bytes + bytes > kGldcCacheBudget) {
    // Resolved before any texture is deleted; if that fails, the cache is left as it was.
    if (gldc_resolve(error, size) != 0) return -1;
    empty(victim);
    // Evicts by age until the new square fits. Running out of holders means that the square alone
    // is larger than the budget.
    while (g_cache_bytes + bytes > kGldcCacheBudget) {
      const int i = oldest(true);
      if (i < 0) {
        gldc_say(error, size, "GLdc texture exceeds cache budget");
        return -1;
      }
      empty(g_cache[i]);
    }
  }
  const u8* vram = m.video_memory;
  const u32 base = vram_page_offset(m.page);
  u16* out = g_gldc.conversion;
  // A split entry holds the same square twice: first the texels with bit 15 clear, then those with
  // it set, so that draw_polygon can blend the second lot differently.
  for (u32 pass = 0; pass < (split ? 2u : 1u); ++pass) {
    for (u32 j = 0; j < side; ++j) {
      const u32 a = base + (origin_v + j) * kVramLineBytes;
      for (u32 i = 0; i < side; ++i) {
        const u32 x = origin_u + i;
        u16 c;
        if (depth == kDepth4) {
          // An even texel is the low half of the byte, an odd one the high half: 0xA3 gives
          // palette indices 3 and then 10.
          const u8 b = vram[(a + x / 2) & kVramByteMask];
          c = vram_load16(vram, m.clut * 32 + 2 * ((x & 1) ? b >> 4 : b & 15));
        } else if (depth == kDepth8) {
          c = vram_load16(vram, m.clut * 32 + 2 * vram[(a + x) & kVramByteMask]);
        } else {
          c = vram_load16(vram, a + 2 * x);
        }
        // Texel value 0 is transparent in either form. 0x8000 is not: it is kept in an unsplit
        // entry and in the second half of a split one.
        const bool keep = !split ? c != 0 : pass == 0 ? (c != 0 && !(c & 0x8000)) : (c & 0x8000) != 0;
        out[j * side + i] = keep ? to_1555(c) : 0;
      }
    }
    // The second pass refills the same conversion buffer, so each half is uploaded before the next
    // is converted.
    gldc_allocate_image(&victim.textures[pass], static_cast<int>(side), static_cast<int>(side), false, out);
  }
  victim.page = m.page;
  victim.clut = m.clut;
  victim.split = split;
  victim.origin_u = origin_u;
  victim.origin_v = origin_v;
  victim.side = side;
  victim.video_memory = vram;
  victim.valid = 1;
  victim.bytes = bytes;
  victim.stamp = stamp;
  g_cache_bytes += bytes;
  *hit = &victim;
  return 0;
}

struct vertex {
  double x, y, u, v;
};

double component(const vertex& p, int c) { return c == 0 ? p.x : c == 1 ? p.y : c == 2 ? p.u : p.v; }

// Sutherland-Hodgman against one bound of one component: keeps c >= bound (upper false) or
// c <= bound (upper true).
int clip_one(const vertex* in, int n, vertex* out, int c, double bound, bool upper) {
  int m = 0;
  auto inside = [&](const vertex& p) { return upper ? component(p, c) <= bound : component(p, c) >= bound; };
  for (int i = 0; i < n; ++i) {
    const vertex& a = in[i];
    const vertex& b = in[(i + 1) % n];
    const bool ia = inside(a), ib = inside(b);
    if (ia) out[m++] = a;
    if (ia != ib) {
      // One end is inside and the other is not, so the components differ and the divisor is not
      // zero. For bound 256 on an edge from 250 to 260, t is 0.6, and all four components are
      // interpolated with it.
      const double t = (bound - component(a, c)) / (component(b, c) - component(a, c));
      out[m++] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.u + t * (b.u - a.u), a.v + t * (b.v - a.v)};
    }
  }
  return m;
}

struct plane_box {
  double c0, c1, l0, l1;  // columns and lines, continuous
};

bool meets_plane(const plane_box& b, int plane) {
  const double top = 8 + 240 * plane, bottom = 232 + 240 * plane;
  return b.c0 < 320 && b.c1 > 0 && b.l0 < bottom && b.l1 > top;
}

// A display area that the texel range of a cell reaches in video memory, directly or through
// columns continued on the next line.
bool samples_plane(double ulo, double uhi, double vlo, double vhi, u32 page, int plane) {
  const u32 depth = vram_page_depth(page);
  // Texels per 16-bit column of video memory, to turn texel positions into columns.
  const double n = depth == kDepth4 ? 4 : depth == kDepth8 ? 2 : 1;
  const double px = (page & 15) * 64.0, py = (page & 16) ? 256.0 : 0.0;
  const plane_box direct = {px + ulo / n, std::min(px + uhi / n, 1024.0), py + vlo, py + vhi};
  if (meets_plane(direct, plane)) return true;
  if (px + uhi / n <= 1024) return false;
  // Columns past 1024 carry on from column 0 one line lower. A direct-colour page at column 960
  // read over 256 texels reaches 1216, which leaves columns 0 to 192 of the next line.
  const plane_box next = {std::max(px + ulo / n, 1024.0) - 1024, px + uhi / n - 1024, py + vlo + 1,
                          py + vhi + 1};
  return meets_plane(next, plane);
}

// Copies the target's picture into its third texture, so that a polygon can read a display area
// even while drawing into it. Afterwards no framebuffer of the target is bound; draw_polygon
// selects its own again before it draws.
int snapshot(tov_gldc_target* t, char* error, size_t size) {
  if (gldc_resolve(error, size) != 0) return -1;
  if (!t->textures[2]) {
    if (gldc_attachment(t, 2, error, size) != 0) return -1;
  } else {
    tov_gl_bind_framebuffer(GL_FRAMEBUFFER_EXT, t->framebuffers[2]);
  }
  gldc_projection(static_cast<int>(t->width), static_cast<int>(t->height),
                  static_cast<int>(t->texture_height), false);
  // Plain replacement, so that neither the picture's alpha nor the previous snapshot shows
  // through. The usual blending is put back below because the polygon passes depend on it.
  glBlendFunc(GL_ONE, GL_ZERO);
  gldc_picture_quad(t, 0, 0, static_cast<float>(t->width), static_cast<float>(t->height), 0xFFFFFF);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  tov_gl_bind_framebuffer(GL_FRAMEBUFFER_EXT, 0);
  if (tov_gl_submit() != 0) {
    gldc_say(error, size, "fixed-function GL snapshot wait failed");
    return -1;
  }
  if (glGetError() != GL_NO_ERROR) {
    gldc_say(error, size, "GLdc framebuffer feedback snapshot failed");
    return -1;
  }
  return 0;
}

struct piece {
  double ua, ub, va, vb;  // cell-relative texel bounds
  int plane;              // -1: from the cache
  bool continued;         // columns continued on the next line of video memory
};

// The pieces of one cell: split where a sampled display area begins or ends.
int cell_pieces(u32 page, const bool sampled[2], piece* out) {
  // With no display area involved the whole cell can come from the cache. Otherwise the cuts below
  // take one texel as one column, which holds because draw_polygon refuses indexed sampling of a
  // display area.
  if (!sampled[0] && !sampled[1]) {
    out[0] = {0, 256, 0, 256, -1, false};
    return 1;
  }
  const int px = static_cast<int>(page & 15) * 64, py = (page & 16) ? 256 : 0;
  double us[4] = {0};
  int nu = 1;
  // Cuts at column 320, where display areas end, and at 1024, where lines wrap. A page at column
  // 64 needs no cut, as 320 - 64 = 256 is already the cell's edge; one at 128 is cut at 192.
  if (px >= 65 && px <= 319) us[nu++] = 320 - px;
  if (px >= 769) us[nu++] = 1024 - px;
  us[nu] = 256;
  int count = 0;
  for (int a = 0; a < nu; ++a) {
    const bool continued = px >= 769 && us[a] >= 1024 - px;
    const int pyc = py + (continued ? 1 : 0);
    double vs[5] = {0};
    int nv = 1;
    auto split_v = [&](int at) {
      if (at > 0 && at < 256) vs[nv++] = at;
    };
    if (pyc >= 8) {
      split_v(472 - pyc);
    } else {
      split_v(8 - pyc);
      split_v(232 - pyc);
      split_v(248 - pyc);
    }
    vs[nv] = 256;
    for (int b = 0; b < nv; ++b) {
      piece p = {us[a], us[a + 1], vs[b], vs[b + 1], -1, continued};
      const double column = px + p.ua - (continued ? 1024 : 0);
      // No edge of a display area falls inside a piece, so testing its left column and middle line
      // settles the whole piece.
      const double line = pyc + (p.va + p.vb) / 2;
      for (int plane = 0; plane < 2; ++plane)
        if (sampled[plane] && column < 320 && line >= 8 + 240 * plane && line < 232 + 240 * plane)
          p.plane = plane;
      out[count++] = p;
    }
  }
  return count;
}

void emit(const vertex* c, const float (*tex)[2], int n) {
  // Four corners in ring order become a strip with triangles 1-2-0 and 2-0-3, the same diagonal
  // from corner 0 to corner 2 that a fan would use.
  static const int kStrip[4] = {1, 2, 0, 3};
  glBegin(n == 4 ? GL_TRIANGLE_STRIP : GL_TRIANGLE_FAN);
  for (int i = 0; i < n; ++i) {
    const int k = n == 4 ? kStrip[i] : i;
    glTexCoord2f(tex[k][0], tex[k][1]);
    glVertex2f(static_cast<float>(c[k].x), static_cast<float>(c[k].y));
  }
  glEnd();
}

int draw_polygon(tov_gldc_target* target, const float* vertices, int x0, int y0, int x1, int y1,
                 const tov_packet_material& m, char* error, size_t size) {
  const u32 code = m.code & 0xFD;
  const bool textured = code == kPacketQuad || code == kPacketSprite;
  const bool semi = (m.code & kPacketSemi) != 0;
  const u32 depth = vram_page_depth(m.page);
  vertex P[4];
  for (int i = 0; i < 4; ++i) {
    const float* f = vertices + 4 * i;
    // Infinite or NaN values must not reach the conversions to integer cell numbers further down.
    for (int k = 0; k < 4; ++k)
      if (!std::isfinite(f[k])) {
        gldc_say(error, size, "invalid GLdc polygon vertex");
        return -1;
      }
    if (std::fabs(f[2]) > 1024 || std::fabs(f[3]) > 1024) {
      gldc_say(error, size, "invalid GLdc polygon vertex");
      return -1;
    }
    P[i] = {f[0], f[1], f[2], f[3]};
  }
  // Axis-aligned rectangles sample texel centres: half a step in, and mirrored ones one texel on.
  double inset_u = 0, inset_v = 0;
  if (P[0].x == P[2].x && P[1].x == P[3].x && P[0].y == P[1].y && P[2].y == P[3].y) {
    const double dx = P[3].x - P[0].x, dy = P[3].y - P[0].y;
    if (dx == 0 || dy == 0) return gldc_check(error, size);
    const double su = (P[3].u - P[0].u) / std::fabs(dx), sv = (P[3].v - P[0].v) / std::fabs(dy);
    // For a 16-pixel rectangle over 16 texels the step is 1 and the shift -0.5 + 1/128. The first
    // pixel centre, at 0.5, then reads coordinate 1/128: just inside texel 0 rather than on its
    // boundary.
    const double shift_u = (P[0].x > P[3].x ? 1 : 0) - su / 2 + 1.0 / 128;
    const double shift_v = (P[0].y > P[3].y ? 1 : 0) - sv / 2 + 1.0 / 128;
    for (vertex& p : P) p.u += shift_u, p.v += shift_v;
    inset_u = std::fabs(su) / 2, inset_v = std::fabs(sv) / 2;
  }
  double umin = P[0].u, umax = P[0].u, vmin = P[0].v, vmax = P[0].v;
  for (const vertex& p : P) {
    umin = std::min(umin, p.u), umax = std::max(umax, p.u);
    vmin = std::min(vmin, p.v), vmax = std::max(vmax, p.v);
  }
  int cu0 = 0, cu1 = 0, cv0 = 0, cv1 = 0;
  if (textured) {
    // Rounds down rather than towards zero, so u = -10 lies in cell -1 and reads texel 246 there.
    // An untextured polygon keeps the single cell 0.
    cu0 = static_cast<int>(std::floor(umin / 256)), cu1 = static_cast<int>(std::floor(umax / 256));
    cv0 = static_cast<int>(std::floor(vmin / 256)), cv1 = static_cast<int>(std::floor(vmax / 256));
  }
  // Display areas this polygon reads, snapshotted before drawing.
  bool sampled[2] = {false, false};
  for (int plane = 0; plane < 2 && textured; ++plane) {
    tov_gldc_target* pt = g_gldc.pictures[plane];
    if (!pt || pt->plane_memory != m.video_memory) continue;
    // Tested with the bounding box of the texture coordinates, so a snapshot may be taken although
    // the polygon itself misses the display area.
    bool touches = false;
    for (int cu = cu0; cu <= cu1; ++cu)
      for (int cv = cv0; cv <= cv1; ++cv)
        touches |=
            samples_plane(std::max(umin - 256 * cu, 0.0), std::min(umax - 256 * cu, 256.0),
                          std::max(vmin - 256 * cv, 0.0), std::min(vmax - 256 * cv, 256.0), m.page, plane);
    if (!touches) continue;
    if (depth <= kDepth8) {
      gldc_say(error, size, "indexed sampling of a GPU-owned framebuffer is unsupported");
      return -1;
    }
    if (snapshot(pt, error, size) != 0) return -1;
    sampled[plane] = true;
  }
  const u32 r = m.colour & 255, g = (m.colour >> 8) & 255, b = (m.colour >> 16) & 255;
  // A channel value of 128 stands for unchanged brightness, so channels are doubled and capped: 64
  // becomes 128, and 128 or more becomes 255.
  const u32 doubled = std::min(255u, 2 * r) | std::min(255u, 2 * g) << 8 | std::min(255u, 2 * b) << 16;
  const bool neutral_channel = r == 128 || g == 128 || b == 128;
  // The corners arrive in strip order; clipping needs them in order around the outline.
  const vertex ring[4] = {P[0], P[1], P[3], P[2]};
  const int px = static_cast<int>(m.page & 15) * 64, py = (m.page & 16) ? 256 : 0;
  for (int cu = cu0; cu <= cu1; ++cu)
    for (int cv = cv0; cv <= cv1; ++cv) {
      piece pieces[12];
      const int np = textured ? cell_pieces(m.page, sampled, pieces) : 1;
      if (!textured) pieces[0] = {0, 256, 0, 256, -1, false};
      for (int pi = 0; pi < np; ++pi) {
        const piece& pc = pieces[pi];
        vertex a[16], c[16];
        std::copy(ring, ring + 4, a);
        int n = 4;
        // The clips alternate between the two arrays, and each pair ends with the result back in
        // a.
        n = clip_one(a, n, c, 0, x0, false), n = clip_one(c, n, a, 0, x1, true);
        n = clip_one(a, n, c, 1, y0, false), n = clip_one(c, n, a, 1, y1, true);
        if (textured) {
          n = clip_one(a, n, c, 2, 256 * cu + pc.ua, false), n = clip_one(c, n, a, 2, 256 * cu + pc.ub, true);
          n = clip_one(a, n, c, 3, 256 * cv + pc.va, false), n = clip_one(c, n, a, 3, 256 * cv + pc.vb, true);
        }
        if (n < 3) continue;
        float tex[16][2] = {};
        u32 textures[2] = {0, 0};
        if (textured && pc.plane < 0) {
          double lo_s[2] = {a[0].u, a[0].v}, hi_s[2] = {a[0].u, a[0].v};
          for (int i = 1; i < n; ++i) {
            lo_s[0] = std::min(lo_s[0], a[i].u), hi_s[0] = std::max(hi_s[0], a[i].u);
            lo_s[1] = std::min(lo_s[1], a[i].v), hi_s[1] = std::max(hi_s[1], a[i].v);
          }
          const double cell[2] = {256.0 * cu, 256.0 * cv}, inset[2] = {inset_u, inset_v};
          const double pmin[2] = {umin, vmin}, pmax[2] = {umax, vmax};
          u32 lo[2], hi[2];
          bool empty_piece = false;
          for (int k = 0; k < 2; ++k) {
            // Only texel centres are sampled: the polygon's own edges lie half a step outside.
            double from = std::max(lo_s[k], pmin[k] + inset[k]), to = std::min(hi_s[k], pmax[k] - inset[k]);
            // A thin piece may lie entirely in the half-step margin; it then falls back to its
            // full clipped range.
            if (from > to) from = lo_s[k], to = hi_s[k];
            lo[k] = static_cast<u32>(std::max(std::floor(from - cell[k]), 0.0));
            hi[k] = static_cast<u32>(std::min(std::floor(to - cell[k]) + 1, 256.0));
            empty_piece |= hi[k] <= lo[k];
          }
          if (empty_piece) continue;
          const u32 side = std::min<u32>(gldc_next_pow2(std::max(hi[0] - lo[0], hi[1] - lo[1])), 256);
          // The square is moved back to stay inside the cell. For texels 250 to 256 the side is 8,
          // and the origin becomes 248.
          const u32 ou = lo[0] + side > 256 ? 256 - side : lo[0];
          const u32 ov = lo[1] + side > 256 ? 256 - side : lo[1];
          tov_gldc_cache_entry* e = nullptr;
          if (lookup(m, semi ? 1 : 0, ou, ov, side, lo[0], lo[1], hi[0], hi[1], &e, error, size) != 0)
            return -1;
          textures[0] = e->textures[0], textures[1] = e->textures[1];
          for (int i = 0; i < n; ++i) {
            tex[i][0] = static_cast<float>((a[i].u - cell[0] - e->origin_u) / e->side);
            tex[i][1] = static_cast<float>((a[i].v - cell[1] - e->origin_v) / e->side);
          }
        } else if (textured) {
          const tov_gldc_target* pt = g_gldc.pictures[pc.plane];
          textures[0] = textures[1] = pt->textures[2];
          for (int i = 0; i < n; ++i) {
            const double column = px + (a[i].u - 256.0 * cu) - (pc.continued ? 1024 : 0);
            const double line = py + (a[i].v - 256.0 * cv) + (pc.continued ? 1 : 0);
            const double row = line - 8 - 240 * pc.plane;
            tex[i][0] = static_cast<float>(column / pt->texture_width);
            // Picture rows count downwards while t grows upwards, so row 0 maps to height /
            // texture_height, not to 1, when the texture is taller than the picture.
            tex[i][1] = static_cast<float>((pt->height - row) / pt->texture_height);
          }
        }
        // Comes after the texture is found, since lookup may have resolved the target in the
        // meantime.
        if (gldc_select_target(target, true, error, size) != 0) return -1;
        const int passes = textured && semi ? 2 : 1;
        // A strip of four counts 4 + 1; other shapes count three per triangle plus one, 3(n - 2) +
        // 1, so a pentagon costs 10.
        const u32 cost = n == 4 ? 5 : static_cast<u32>(3 * n - 5);
        for (int pass = 0; pass < passes; ++pass) {
          if (g_gldc.queued_commands + cost >= kGldcCommandBudget) {
            if (gldc_resolve(error, size) != 0 || gldc_select_target(target, true, error, size) != 0)
              return -1;
          }
          u32 colour, alpha;
          u32 texture;
          if (!textured) {
            texture = g_gldc.white, colour = m.colour, alpha = semi ? 128 : 255;
          } else if (pc.plane >= 0) {
            texture = textures[0], colour = doubled, alpha = semi ? 128 : 255;
          } else if (pass == 0) {
            texture = textures[0], alpha = 255;
            // Indexed textures take the doubled packet colour. Direct colour takes it just for
            // sprites that are not semi-transparent and have no channel at exactly 128; otherwise
            // the texels are drawn untinted.
            colour =
                depth <= kDepth8 || (code == kPacketSprite && !semi && !neutral_channel) ? doubled : 0xFFFFFF;
          } else {
            texture = textures[1], colour = doubled, alpha = 128;
          }
          glEnable(GL_TEXTURE_2D);
          glBindTexture(GL_TEXTURE_2D, texture);
          glColor4ub(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255, static_cast<GLubyte>(alpha));
          emit(a, tex, n);
          g_gldc.queued_commands += cost;
        }
      }
    }
  if ((sampled[0] || sampled[1]) && gldc_resolve(error, size) != 0) return -1;
  return gldc_check(error, size);
}

}  // namespace

int gldc_polygon(tov_packet_gpu_device target, const float* vertices, int x0, int y0, int x1, int y1,
                 const tov_packet_material* material, char* error, size_t size) {
  // An empty drawing rectangle succeeds before the material is looked at. The material check comes
  // before entering the context, so its failure needs no leave.
  if (x0 >= x1 || y0 >= y1) return 0;
  const tov_packet_material& m = *material;
  const u32 code = m.code & 0xFD;
  if ((code == kPacketQuad || code == kPacketSprite) &&
      (!m.video_memory || vram_page_depth(m.page) == kDepthNone)) {
    gldc_say(error, size, "invalid GLdc material");
    return -1;
  }
  if (tov_gl_enter(error, size) != 0) return -1;
  const int r = draw_polygon(static_cast<tov_gldc_target*>(target), vertices, x0, y0, x1, y1, m, error, size);
  return gldc_leave(r, error, size);
}

int tov_gldc_overlap(u32 start, u32 length, u32 write_start, u32 stride, u32 row_length, u32 rows) {
  if (!length || !row_length || !rows) return 0;
  start &= kVramByteMask, write_start &= kVramByteMask;
  length = std::min(length, kRing);
  if (rows == 1) return ring_meets(start, length, write_start, row_length);
  if (stride == kVramLineBytes && rows <= 512 && row_length <= kVramLineBytes) {
    // Rows tile a block of stride-long periods: a position meets them when it lies in the block
    // and in the first row_length bytes of its period.
    const u64 block = static_cast<u64>(rows - 1) * stride + row_length;
    // Without gaps between rows, or with a range long enough to span any gap, testing the whole
    // block is exact, because the block ends with a row.
    if (length >= stride || row_length == stride)
      return ring_meets(start, length, write_start, static_cast<u32>(std::min<u64>(block, kRing)));
    const u32 d = (start - write_start) & kVramByteMask;
    auto part = [&](u64 a, u64 b) {  // [a, b) relative to the block, b - a < stride
      b = std::min(b, block);
      if (a >= b) return false;
      if (a % stride < row_length) return true;
      // Starting in a gap, the range must reach the next row. With stride 2,048 and rows of 16,
      // bytes 100 to 200 miss, while 2,000 to 2,100 meet the row at 2,048.
      return (a / stride + 1) * stride < b;
    };
    // A range that starts near the ring's end and runs past it is tested as two parts, the second
    // from the block's first byte.
    if (d + length <= kRing) return part(d, d + length);
    return part(d, kRing) || part(0, d + length - kRing);
  }
  for (u32 i = 0; i < rows; ++i)
    if (ring_meets(start, length, write_start + i * stride, row_length)) return 1;
  return 0;
}

void gldc_atlas_write(const u8* memory, u32 offset, u32 length) {
  // Done even for an empty write, which is enough to make this memory the tracked one.
  track(memory);
  if (length == 0) return;
  const bool all = length >= kRing;
  offset &= kVramByteMask;
  for (tov_gldc_cache_entry& e : g_cache) {
    if (!e.valid || e.video_memory != memory) continue;
    if (all || touched(e, [&](u32 s, u32 l) { return ring_meets(s, l, offset, length); })) e.valid = 0;
  }
}

void gldc_atlas_write_rect(const u8* memory, u32 start, u32 stride, u32 row_length, u32 rows) {
  track(memory);
  if (!row_length || !rows) return;
  for (tov_gldc_cache_entry& e : g_cache) {
    if (!e.valid || e.video_memory != memory) continue;
    if (touched(e,
                [&](u32 s, u32 l) { return tov_gldc_overlap(s, l, start, stride, row_length, rows) != 0; }))
      e.valid = 0;
  }
}

// Without everything, valid entries keep their textures. With it, all entries return to stamp 0,
// so the clock can restart, and nothing is reused until the next write notice names a memory.
void gldc_cache_collect(bool everything) {
  for (tov_gldc_cache_entry& e : g_cache)
    if (everything || (!e.valid && e.bytes)) empty(e);
  if (everything) {
    g_cache_bytes = 0;
    g_cache_clock = 0;
    g_tracked_atlas = nullptr;
  }
}

const tov_gldc_cache_entry* tov_gldc_cache() { return g_cache; }
u64 tov_gldc_cache_bytes() { return g_cache_bytes; }
