/*
 * Draws actors and single frames: each_piece walks a frame's piece list, place gives each picture
 * its box, and visible pieces become packet pairs. sprite_draw_actor handles turned actors itself
 * and passes unturned ones to sprite_draw_actor_scaled, which passes unscaled ones on to
 * sprite_draw_actor_simple. The simple and frame draws end in sprite_emit_piece; the turned,
 * scaled and warped ones end in draw_quads, which takes four corners in texture order. Positions
 * stay 16.16, relative to the view, until they are cut to whole pixels. The palette routines at
 * the end rotate colours in guest memory.
 */
#include "game/render/sprites.h"

#include <algorithm>
#include <cstring>

#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/flow/flow.h"
#include "game/flow/sprite_set.h"
#include "game/render/arena.h"
#include "game/render/span_cache.h"
#include "game/render/sprite_piece.h"
#include "game/render/vram_cache.h"
#include "graphics/display_packet.h"
#include "graphics/graphics_guest.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

namespace {

// 1.0 in 16.16. A scale equal to it skips the multiply.
constexpr i32 kOne = 0x10000;
constexpr u32 kDepth15 = 2;
constexpr u32 kMaxPieces = 4096;  // a piece list ends at its 0 word or here

// Signed overflow is undefined in C++, so the sum is made unsigned and wraps: 0x7FFFFFFF + 1 gives
// 0x80000000. Positions come from guest data and may be any value.
i32 wadd(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
i32 wsub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }

// A picture's box for one piece, with the effective mirrors.
struct piece_box {
  i32 x, y;         // the anchor X, Y (16.16)
  i32 left, right;  // 16.16
  i32 top, bottom;
  // Set when the picture ends up mirrored on that axis. The anchor is then the right or bottom
  // edge, and the box reaches back from it.
  bool ex, ey;
};

inline piece_box place(const sprite_picture& p, const sprite_piece_drawn& piece, i32 rx, i32 ry,
                       u32 owner_flags) {
  // The owner's mirror bits 31 and 30 move down to 29 and 28, so one word holds both: the upper
  // two mirror the picture, the lower two mirror its placing about the owner's point.
  const u32 f = piece.flags | (owner_flags >> 2);
  const bool px = (f >> 31) & 1, py = (f >> 30) & 1, ax = (f >> 29) & 1, ay = (f >> 28) & 1;
  // The offset packs two signed whole-pixel numbers, x in the high half and y in the low, and each
  // becomes 16.16: 0xFFF80010 is x -8, y 16.
  const i32 ox = static_cast<i32>(piece.offset & 0xFFFF0000u), oy = static_cast<i32>(piece.offset << 16);
  const i32 hx = px ? wsub(p.width, p.origin_x) : p.origin_x;
  const i32 hy = py ? wsub(p.height, p.origin_y) : p.origin_y;
  piece_box b;
  // With rx 100, no offset, width 32 and origin 4, the plain box is 104 to 136. The picture mirror
  // alone gives anchor 128 and box 96 to 128; the owner mirror alone gives anchor 96 and box 64 to
  // 96; both give anchor 72 and box 72 to 104.
  b.x = ax ? wsub(wsub(rx, ox), hx) : wadd(wadd(rx, ox), hx);
  b.y = ay ? wsub(wsub(ry, oy), hy) : wadd(wadd(ry, oy), hy);
  // Two mirrors on one axis cancel, so only an odd one turns the texture round.
  b.ex = px != ax;
  b.ey = py != ay;
  b.left = b.ex ? wsub(b.x, p.width) : b.x;
  b.right = b.ex ? b.x : wadd(b.x, p.width);
  b.top = b.ey ? wsub(b.y, p.height) : b.y;
  b.bottom = b.ey ? b.y : wadd(b.y, p.height);
  return b;
}

// The pieces of a frame record, in order, as far as its 0 word; each with a readable picture
// record and a first rectangle (pieces whose picture is empty are left out), and whether the
// longest rectangle list there can be is readable too (then its entries need no check).
template <class F>
void each_piece(u32 frame, F&& f) {
  // The span cache lives for this one walk, during which many pieces usually fall in the same few
  // windows.
  span_cache spans;
  if (!spans.ok(frame + offsetof(sprite_frame, pieces), 4)) return;
  const u32 list = rd32(frame + offsetof(sprite_frame, pieces));
  if (list == 0) return;
  // Usually the longest list there can be is readable: one check then covers every entry.
  const bool whole_list = spans.ok(list, 4 * kMaxPieces);
  for (u32 i = 0; i < kMaxPieces && (whole_list || spans.ok(list + 4 * i, 4)); ++i) {
    const u32 at = rd32(list + 4 * i);
    if (at == 0) return;
    // An unreadable piece record ends the walk, whereas an unreadable or empty picture further
    // down only skips its own piece.
    if (!spans.ok(at, sizeof(sprite_piece_drawn))) return;
    // Field by field: records copied whole were read back through the stack.
    const sprite_piece_drawn* rec = guest_rec<sprite_piece_drawn>(at);
    const sprite_piece_drawn piece{rec->offset, rec->flags, rec->picture, rec->palette, rec->effect};
    const bool whole =
        spans.ok(piece.picture, kPictureRects + kMaxPictureRects * sizeof(sprite_picture_rect));
    if (!whole && !spans.ok(piece.picture, kPictureRects + 2)) continue;
    if (rd16(piece.picture + kPictureRects) == 0) continue;
    const sprite_picture* pic = guest_rec<sprite_picture>(piece.picture);
    // The callback gets copies of both records, so its values stay as read even when a texture
    // fetch changes the guest's records while it draws.
    f(piece,
      sprite_picture{pic->width, pic->height, pic->origin_x, pic->origin_y, pic->flags, pic->unused,
                     pic->slot},
      whole);
  }
}

// The horizontal (then vertical) test of the unturned variants: the box against [0, view).
bool box_visible(const piece_box& b, const sprite_picture& p) {
  // The view size is taken to 16.16 to match the box.
  const i32 v = static_cast<i32>(static_cast<u32>(tov_graphics_view_width()) << 16);
  // Touching the near edge counts as visible, touching the far edge does not. With a 320 view and
  // width 32, a plain anchor passes from -32 to just under 320, and a mirrored one, being the
  // right edge, from 0 to just under 352.
  if (b.ex ? !(b.x >= 0 && wsub(b.x, p.width) < v) : !(wadd(b.x, p.width) >= 0 && b.x < v)) return false;
  const i32 h = static_cast<i32>(static_cast<u32>(tov_graphics_view_height()) << 16);
  return b.ey ? b.y >= 0 && wsub(b.y, p.height) < h : wadd(b.y, p.height) >= 0 && b.y < h;
}

// Where a picture's rectangles lie in video memory: a fixed place's entries or a slot chain.
struct texel_source {
  // At most one of the two is set: entry for a picture with a fixed place, slot for a cached one.
  // Both 0 means there are no texels, and ok() must be asked before at() or advance().
  u32 entry = 0, slot = 0;
  bool ok() const { return entry != 0 || slot != 0; }
  void at(u16& page, u8& u, u8& v) const {
    if (entry) {
      page = rd16(entry);
      u = rd8(entry + 2);
      v = rd8(entry + 3);
    } else {
      const vram_slot* s = guest_rec<vram_slot>(slot);
      page = s->page;
      u = s->u;
      v = s->v;
    }
  }
  bool advance() {
    if (entry) {
      // Fixed entries are 8 bytes each and lie in a row; fetch_source has already checked the
      // whole run.
      entry += 8;
      return true;
    }
    slot = guest_rec<vram_slot>(slot)->previous;  // the next rectangle's slot
    // False when the chain ends early; the source must not be read after that.
    return vram_is_picture_slot(slot);
  }
};

// A cached picture's slot chain (the fetch may take slots and queue uploads).
[[gnu::noinline]] texel_source fetch_cached_source(u32 picture) {
  texel_source s;
  // Rectangles are 8 bytes and a first half-word of 0 ends the list, so this asks whether there is
  // a second one. The read is checked because a picture with one rectangle may end right at the
  // edge of readable memory.
  const bool more = guest_span_ok(picture + kPictureRects + 8, 2) && rd16(picture + kPictureRects + 8) != 0;
  s.slot = more ? vram_cache_fetch_picture_alt(picture) : vram_cache_fetch_picture(picture);
  return s;
}

// Gives an empty source when the table is absent, the slot number is negative, or the run of
// entries would leave the table or readable memory. The caller then draws nothing for the piece.
inline texel_source fetch_source(u32 picture, const sprite_picture& p, u32 rects) {
  if (!(p.flags & kPictureFixed)) return fetch_cached_source(picture);
  texel_source s;
  const u32 base = sprite_fixed_slot_base;
  if (base == 0 || p.slot < 0 || static_cast<u32>(p.slot) + rects > kFixedSlotEntries) return s;
  s.entry = base + 8u * static_cast<u32>(p.slot);
  if (!guest_span_ok(s.entry, 8 * rects)) s.entry = 0;
  return s;
}

struct vertex {
  i16 x, y;
};
// The four texture-corner vertices of a picture (tl, tr, bl, br), as a quad's lanes.
struct corners {
  quad_lanes xy;
  static corners of(vertex tl, vertex tr, vertex bl, vertex br) {
    auto lane = [](vertex v) {
      // x goes in the low half and y in the high half. The u16 casts keep a negative x out of y:
      // (-2, 5) becomes 0x0005FFFE.
      return static_cast<u32>(static_cast<u16>(v.x)) | static_cast<u32>(static_cast<u16>(v.y)) << 16;
    };
    return {quad_lanes{lane(tl), lane(tr), lane(bl), lane(br)}};
  }
  vertex at(int k) const { return {static_cast<i16>(xy[k]), static_cast<i16>(xy[k] >> 16)}; }
};

// True when a lane of a comparison's result is set.
inline bool any_lane(sprite_signed_lanes m) {
#if defined(__SSE2__)
  // A comparison sets a lane to all ones or all zeros, so any bit in the byte mask means that some
  // lane held.
  return _mm_movemask_epi8(reinterpret_cast<__m128i>(m)) != 0;
#else
  return (m[0] | m[1] | m[2] | m[3]) != 0;
#endif
}

// The ends are the corners themselves: only rectangles strictly inside divide.
inline i16 lerp(i16 a, i16 b, i32 t, i32 n) {
  // Moves from a towards b by t parts of n: from 10 to 50, with t 8 of 32, gives 10 + 320 / 32 =
  // 20. An n of 0 gives a, which also keeps the division below from dividing by 0.
  if (n == 0 || t == 0 || a == b) return a;
  if (t == n) return b;
  const i32 d = static_cast<i32>(static_cast<u32>(b - a) * static_cast<u32>(t));
  // Dividing the lowest 32-bit number by -1 overflows and can trap, so that divisor is handled by
  // an unsigned negation, which wraps.
  return static_cast<i16>(a + static_cast<i16>(n == -1 ? static_cast<i32>(0u - static_cast<u32>(d)) : d / n));
}
inline vertex lerp(vertex a, vertex b, i32 t, i32 n) { return {lerp(a.x, b.x, t, n), lerp(a.y, b.y, t, n)}; }
// Goes along the top and bottom edges by u, then between the two results by v. Rectangles that
// share a corner inside the picture ask for the same u and v and get the same pixel, so they meet
// without a gap.
inline vertex point(const corners& c, i32 u, i32 v, i32 w, i32 h) {
  return lerp(lerp(c.at(0), c.at(1), u, w), lerp(c.at(2), c.at(3), u, w), v, h);
}
// The corners of a rectangle inside the picture. Out of line, so that the usual rectangle over
// the whole picture does not take the corners apart.
[[gnu::noinline]] quad_lanes inner_corners(corners c, sprite_picture_rect r, i32 w, i32 h) {
  return corners::of(point(c, r.x, r.y, w, h), point(c, r.x + r.width, r.y, w, h),
                     point(c, r.x, r.y + r.height, w, h), point(c, r.x + r.width, r.y + r.height, w, h))
      .xy;
}

// Every rectangle of the picture as a quad pair inside the corners; the second copy moved
// back by the shift.
[[gnu::always_inline]] inline void emit_rects(u32 picture, u32 rects, i32 w, i32 h, const corners& c,
                                              texel_source src, u32 effect, u32 command, u16 palette,
                                              quad_lanes shift) {
  for (u32 i = 0; i < rects; ++i) {
    const sprite_picture_rect r = guest_read<sprite_picture_rect>(picture + kPictureRects + 8 * i);
    // A rectangle that covers the whole picture lies on the corners themselves.
    quad_lanes xy = c.xy;
    if (!(r.x == 0 && r.y == 0 && r.width == w && r.height == h && w != 0 && h != 0))
      xy = inner_corners(c, r, w, h);
    u16 page;
    u8 tu, tv;
    src.at(page, tu, tv);
    if (!(effect & kEffectNoSemiMode)) page |= 0x20;
    // The quad carries its own page word, so the cache is brought in line for sprites that follow.
    draw_mode_cache = page;
    // The last texel is included here: u 0 with width 64 ends at 63, and a full 256 ends at 255,
    // which still fits a byte.
    quad_pair_append(command, xy,
                     quad_texel_lanes(tu, static_cast<u8>(tu + r.width - 1), tv,
                                      static_cast<u8>(tv + r.height - 1), palette, page),
                     shift);
    // The source advances only when another rectangle follows, so the link after the last one is
    // not needed. If the chain stops early, the quads already written stay.
    if (i + 1 < rects && !src.advance()) return;
  }
}

// Steps 8 to 12 of a visible piece: colour, texels, palette, then the quads. `whole` as
// each_piece gives it.
[[gnu::always_inline]] inline void draw_quads(const sprite_piece_drawn& piece, const sprite_picture& p,
                                              bool whole, const corners& c, const actor* a,
                                              quad_lanes shift) {
  // A non-zero effect on the actor replaces the piece's own for all its pieces; 0 leaves each
  // piece its own. The palette below follows the same rule with colour_table.
  const u32 effect = a && a->effect_value ? static_cast<u32>(a->effect_value) : piece.effect;
  const u32 colour = tint_shade_colour(effect) & 0xFFFFFF;
  const u32 rects = sprite_picture_rect_count_checked(piece.picture, whole);
  const texel_source src = fetch_source(piece.picture, p, rects);
  // Nothing has been written so far, so a piece without texels or palette leaves no half-made
  // packet in the chains.
  if (!src.ok()) return;
  u16 palette = 0;
  if ((p.flags & kPictureDepthMask) != kDepth15) {
    palette =
        static_cast<u16>(vram_cache_fetch_palette(a && a->colour_table ? a->colour_table : piece.palette));
    if (palette == 0) return;
  }
  const u32 command = colour | ((effect & kEffectSemi) ? 0x2Eu : 0x2Cu) << 24;
  // Picture sizes are 16.16 while rectangles count whole pixels, so the sizes are shifted down
  // before the two are compared.
  emit_rects(piece.picture, rects, p.width >> 16, p.height >> 16, c, src, effect, command, palette, shift);
}

// Null unless the whole record can be read, so callers need one test before they use its fields.
const actor* readable_actor(u32 a) { return guest_span_ok(a, kActorBytes) ? actor_at(a) : nullptr; }

// The addresses registered below lie inside the routines. Entering one from elsewhere stops with
// the routine's name and the address, as no function here can start halfway.
[[noreturn]] void actor_interior(u32 entry) {
  hle_fatal("sprite_draw_actor: interior entry 0x%08X entered from outside its routine", entry);
}
[[noreturn]] void rotate_interior(u32 entry) {
  hle_fatal("sprite_rotate_point: interior entry 0x%08X entered from outside its routine", entry);
}
[[noreturn]] void simple_interior(u32 entry) {
  hle_fatal("sprite_draw_actor_simple: interior entry 0x%08X entered from outside its routine", entry);
}
[[noreturn]] void warped_interior(u32 entry) {
  hle_fatal("sprite_draw_actor_warped: interior entry 0x%08X entered from outside its routine", entry);
}
[[noreturn]] void frame_interior(u32 entry) {
  hle_fatal("sprite_draw_frame: interior entry 0x%08X entered from outside its routine", entry);
}
#define ACTOR_ENTRY(va) RECOMP_ENTRY(va, actor_interior)
ACTOR_ENTRY(0x4412F0);
ACTOR_ENTRY(0x44134A);
ACTOR_ENTRY(0x441361);
ACTOR_ENTRY(0x441379);
ACTOR_ENTRY(0x441391);
ACTOR_ENTRY(0x4413B8);
ACTOR_ENTRY(0x4413F1);
ACTOR_ENTRY(0x4415DB);
ACTOR_ENTRY(0x4415E6);
ACTOR_ENTRY(0x4415E8);
ACTOR_ENTRY(0x441755);
ACTOR_ENTRY(0x441760);
ACTOR_ENTRY(0x441762);
ACTOR_ENTRY(0x4418CF);
ACTOR_ENTRY(0x441956);
ACTOR_ENTRY(0x441AE5);
ACTOR_ENTRY(0x441AF0);
ACTOR_ENTRY(0x441AF2);
ACTOR_ENTRY(0x441C57);
ACTOR_ENTRY(0x441C5E);
ACTOR_ENTRY(0x441C60);
ACTOR_ENTRY(0x44222E);
ACTOR_ENTRY(0x44235F);
ACTOR_ENTRY(0x4423AC);
ACTOR_ENTRY(0x4423B3);
ACTOR_ENTRY(0x44240B);
ACTOR_ENTRY(0x44243B);
ACTOR_ENTRY(0x4424A6);
ACTOR_ENTRY(0x4424E0);
ACTOR_ENTRY(0x4424E7);
ACTOR_ENTRY(0x442545);
ACTOR_ENTRY(0x44257F);
ACTOR_ENTRY(0x442586);
ACTOR_ENTRY(0x4425F6);
ACTOR_ENTRY(0x44263B);
ACTOR_ENTRY(0x442642);
ACTOR_ENTRY(0x4426A3);
ACTOR_ENTRY(0x4426DD);
ACTOR_ENTRY(0x4426E4);
ACTOR_ENTRY(0x442740);
ACTOR_ENTRY(0x44277A);
ACTOR_ENTRY(0x442781);
ACTOR_ENTRY(0x4427F1);
ACTOR_ENTRY(0x442836);
ACTOR_ENTRY(0x44283D);
ACTOR_ENTRY(0x44289B);
ACTOR_ENTRY(0x4428D5);
ACTOR_ENTRY(0x4428DC);
ACTOR_ENTRY(0x44293A);
ACTOR_ENTRY(0x442974);
ACTOR_ENTRY(0x44297B);
ACTOR_ENTRY(0x4429EE);
ACTOR_ENTRY(0x442A33);
ACTOR_ENTRY(0x442A3A);
ACTOR_ENTRY(0x442A9B);
ACTOR_ENTRY(0x442AD5);
ACTOR_ENTRY(0x442ADC);
ACTOR_ENTRY(0x442B38);
ACTOR_ENTRY(0x442B72);
ACTOR_ENTRY(0x442B79);
ACTOR_ENTRY(0x442BEC);
ACTOR_ENTRY(0x442C31);
ACTOR_ENTRY(0x442C38);
ACTOR_ENTRY(0x442D3C);
ACTOR_ENTRY(0x442DAC);
#undef ACTOR_ENTRY
RECOMP_ENTRY(0x442FDB, rotate_interior);
RECOMP_ENTRY(0x442FE6, rotate_interior);
RECOMP_ENTRY(0x442FE8, rotate_interior);
RECOMP_ENTRY(0x44313A, rotate_interior);
RECOMP_ENTRY(0x44313F, rotate_interior);
RECOMP_ENTRY(0x443141, rotate_interior);
RECOMP_ENTRY(0x443143, rotate_interior);
RECOMP_ENTRY(0x443250, rotate_interior);
RECOMP_ENTRY(0x4432A3, rotate_interior);
RECOMP_ENTRY(0x444695, simple_interior);
RECOMP_ENTRY(0x4446DD, simple_interior);
RECOMP_ENTRY(0x4446F7, simple_interior);
RECOMP_ENTRY(0x444757, simple_interior);
RECOMP_ENTRY(0x444772, simple_interior);
RECOMP_ENTRY(0x4447BB, simple_interior);
RECOMP_ENTRY(0x4447D9, simple_interior);
#define WARPED_ENTRY(va) RECOMP_ENTRY(va, warped_interior)
WARPED_ENTRY(0x443C8D);
WARPED_ENTRY(0x443CBD);
WARPED_ENTRY(0x443D40);
WARPED_ENTRY(0x443DB0);
WARPED_ENTRY(0x443E0E);
WARPED_ENTRY(0x443E47);
WARPED_ENTRY(0x443E4B);
WARPED_ENTRY(0x443EBF);
WARPED_ENTRY(0x443F2B);
WARPED_ENTRY(0x443F89);
WARPED_ENTRY(0x443FC2);
WARPED_ENTRY(0x443FC6);
WARPED_ENTRY(0x444039);
WARPED_ENTRY(0x4440A9);
WARPED_ENTRY(0x44410A);
WARPED_ENTRY(0x444143);
WARPED_ENTRY(0x444147);
WARPED_ENTRY(0x4441BB);
WARPED_ENTRY(0x444230);
WARPED_ENTRY(0x444292);
WARPED_ENTRY(0x4442CC);
WARPED_ENTRY(0x4442D3);
WARPED_ENTRY(0x4443CB);
#undef WARPED_ENTRY
RECOMP_ENTRY(0x440D27, frame_interior);
RECOMP_ENTRY(0x440D70, frame_interior);
RECOMP_ENTRY(0x440D8A, frame_interior);
RECOMP_ENTRY(0x440DE0, frame_interior);
RECOMP_ENTRY(0x440DFA, frame_interior);
RECOMP_ENTRY(0x440E51, frame_interior);

}  // namespace

i32 sprite_sine(i32 angle) {
  // A turn is 256 steps, held in the upper half of the angle; the fraction is dropped, and the
  // mask wraps negative angles: -1 becomes 255.
  const u32 m = static_cast<u32>(angle >> 16) & 255;
  auto t = [](u32 i) { return guest_read<i32>(sine_quarter_wave + 4 * i); };
  // The table holds entries 0 to 64, a quarter wave, and the other quarters mirror or negate it:
  // step 100 reads entry 28, step 160 gives minus entry 32, and step 255 gives minus entry 1.
  if (m <= 64) return t(m);
  if (m <= 128) return t(128 - m);
  if (m <= 192) return static_cast<i32>(0u - static_cast<u32>(t(m - 128)));
  return static_cast<i32>(0u - static_cast<u32>(t(256 - m)));
}

namespace {
// x' = x cos - y sin and y' = x sin + y cos. With sine 1 and cosine 0, (10, 0) becomes (0, 10): as
// y grows downwards, a positive angle turns clockwise on screen.
sprite_point turn_by(sprite_point p, i32 s, i32 c) {
  return {wsub(sprite_fixed_mul(p.x, c), sprite_fixed_mul(p.y, s)),
          wadd(sprite_fixed_mul(p.x, s), sprite_fixed_mul(p.y, c))};
}
}  // namespace

sprite_point sprite_turn(sprite_point p, i32 angle) {
  return turn_by(p, sprite_sine(angle), sprite_cosine(angle));
}

void sprite_rotate_point(u32 px, u32 py, u32 angle) {
  // Both addresses are checked before anything changes, so a bad one leaves the point as it was
  // rather than half turned.
  if (!guest_span_ok(px, 4) || !guest_span_ok(py, 4)) return;
  // Both coordinates are read before either is stored, since each result needs the old x and the
  // old y.
  const sprite_point t = sprite_turn({guest_read<i32>(px), guest_read<i32>(py)}, static_cast<i32>(angle));
  guest_write(px, t.x);
  guest_write(py, t.y);
}

void sprite_draw_actor(u32 actor_address) {
  const actor* a = readable_actor(actor_address);
  if (!a) return;
  // Without an angle the scaled path does the work, and it in turn drops to plain sprites when
  // there is no scale either.
  if (a->angle == 0) {
    sprite_draw_actor_scaled(actor_address);
    return;
  }
  const u32 frame = actor_current_frame_wrapped(actor_address);
  if (frame == 0) return;
  const i32 rx = wsub(a->x, static_cast<i32>(view_origin_x.get()));
  const i32 ry = wsub(a->y, static_cast<i32>(view_origin_y.get()));
  // The view does not change while the actor is drawn.
  const int view_width = tov_graphics_view_width(), view_height = tov_graphics_view_height();
  // More than 256 pixels left or above the view, or 256 past its far edges: not drawn. The
  // game's own bounds are those of the 320 x 240 view whatever its size; here they follow the
  // widened view on purpose, or a turned actor in the middle of a wide view (a turned player
  // 600 px across at 1920 x 1080) would not be drawn at all.
  const u32 across = (static_cast<u32>(view_width) + 256) << 16;
  const u32 down = (static_cast<u32>(view_height) + 256) << 16;
  // Adding 0xFFFFFF lets one unsigned compare test both ends. For a 320 view it passes rx from
  // just above -256 to just below 576; -256 itself turns into 0xFFFFFFFF and fails, as does 576.
  if (static_cast<u32>(rx) + 0xFFFFFF > across + 0xFFFFFE ||
      static_cast<u32>(ry) + 0xFFFFFF > down + 0xFFFFFE)
    return;
  const inbetween_shift shift = actor_inbetween_shift(actor_address);
  const quad_lanes shift_lanes = quad_shift_lanes(shift.x, shift.y);
  // The angle and the scales are the same for every piece, so their factors are split once,
  // outside the walk.
  const sprite_fixed_factor sine = sprite_fixed_split(sprite_sine(a->angle));
  const sprite_fixed_factor cosine = sprite_fixed_split(sprite_cosine(a->angle));
  const i32 scale_x = a->scale_x, scale_y = a->scale_y;
  const sprite_fixed_factor scale_x_factor = sprite_fixed_split(scale_x),
                            scale_y_factor = sprite_fixed_split(scale_y);
  each_piece(frame, [&](const sprite_piece_drawn& piece, const sprite_picture& p, bool whole) {
    const piece_box b = place(p, piece, rx, ry, a->flags);
    // The edges about the actor's point: x0, x1, y0, y1. Corner k pairs x edge k & 1 with y edge
    // k >> 1, so eight products turn all four corners, four at a time.
    const sprite_lanes edges =
        sprite_lanes{static_cast<u32>(b.left), static_cast<u32>(b.right), static_cast<u32>(b.top),
                     static_cast<u32>(b.bottom)} -
        sprite_lanes{static_cast<u32>(rx), static_cast<u32>(rx), static_cast<u32>(ry), static_cast<u32>(ry)};
    const sprite_lanes c = sprite_fixed_mul(edges, cosine), s = sprite_fixed_mul(edges, sine);
    // Lanes 0 to 3 are left-top, right-top, left-bottom and right-bottom: the first shuffle
    // repeats the x products, the second pairs them with the y products.
    sprite_lanes tx = __builtin_shufflevector(c, c, 0, 1, 0, 1) - __builtin_shufflevector(s, s, 2, 2, 3, 3);
    sprite_lanes ty = __builtin_shufflevector(s, s, 0, 1, 0, 1) + __builtin_shufflevector(c, c, 2, 2, 3, 3);
    // Scaling comes after the turn, so it stretches along the screen's axes and not the picture's.
    // Swapping the two steps would change the shape of every turned actor with unequal scales.
    if (scale_x != kOne) tx = sprite_fixed_mul(tx, scale_x_factor);
    if (scale_y != kOne) ty = sprite_fixed_mul(ty, scale_y_factor);
    // Whole pixels, each inside 16 bits already.
    const sprite_signed_lanes vx = reinterpret_cast<sprite_signed_lanes>(tx + static_cast<u32>(rx)) >> 16;
    // The shift is signed and rounds down: -0.5 becomes -1, so a corner just outside the view does
    // not count as row 0.
    const sprite_signed_lanes vy = reinterpret_cast<sprite_signed_lanes>(ty + static_cast<u32>(ry)) >> 16;
    // Some corner left of the view's far edge and some at or past its near one, both ways.
    if (!any_lane(vx < view_width) || !any_lane(vx >= 0)) return;
    // This tests the box around the four corners, so a turned piece whose box only overlaps the
    // view at a corner is still drawn.
    if (!any_lane(vy < view_height) || !any_lane(vy >= 0)) return;
    corners t{(reinterpret_cast<quad_lanes>(vx) & 0xFFFF) | reinterpret_cast<quad_lanes>(vy) << 16};
    // The corner that holds texel (0, 0) is across from the mirrored edges.
    if (b.ex) t.xy = __builtin_shufflevector(t.xy, t.xy, 1, 0, 3, 2);
    // The two swaps add up: with both mirrors the lanes end in the order 3, 2, 1, 0.
    if (b.ey) t.xy = __builtin_shufflevector(t.xy, t.xy, 2, 3, 0, 1);
    draw_quads(piece, p, whole, t, a, shift_lanes);
  });
}

// Draws with no turn or scale of its own: it does not look at those fields, so an actor that has
// them must come through sprite_draw_actor.
void sprite_draw_actor_simple(u32 actor_address) {
  const actor* a = readable_actor(actor_address);
  if (!a) return;
  const u32 frame = actor_current_frame_wrapped(actor_address);
  if (frame == 0) return;
  const i32 rx = wsub(a->x, static_cast<i32>(view_origin_x.get()));
  const i32 ry = wsub(a->y, static_cast<i32>(view_origin_y.get()));
  const inbetween_shift shift = actor_inbetween_shift(actor_address);
  each_piece(frame, [&](const sprite_piece_drawn& piece, const sprite_picture& p, bool) {
    const piece_box b = place(p, piece, rx, ry, a->flags);
    if (!box_visible(b, p)) return;
    // The anchor passed is the mirrored edge when the piece is mirrored, as sprite_emit_piece
    // expects. The exclusive or of the flag words makes a mirror set in both piece and actor
    // cancel out.
    sprite_emit_piece(piece.picture, static_cast<u32>(b.x >> 16), static_cast<u32>(b.y >> 16),
                      a->colour_table ? a->colour_table : piece.palette,
                      a->effect_value ? static_cast<u32>(a->effect_value) : piece.effect,
                      piece.flags ^ a->flags, static_cast<u32>(static_cast<i32>(shift.x)),
                      static_cast<u32>(static_cast<i32>(shift.y)));
  });
}

void sprite_draw_actor_scaled(u32 actor_address) {
  const actor* a = readable_actor(actor_address);
  if (!a) return;
  const i32 scale_x = a->scale_x, scale_y = a->scale_y;
  if (scale_x == kOne && scale_y == kOne) {
    sprite_draw_actor_simple(actor_address);
    return;
  }
  const u32 frame = actor_current_frame_wrapped(actor_address);
  if (frame == 0) return;
  const i32 rx = wsub(a->x, static_cast<i32>(view_origin_x.get()));
  const i32 ry = wsub(a->y, static_cast<i32>(view_origin_y.get()));
  const inbetween_shift shift = actor_inbetween_shift(actor_address);
  const quad_lanes shift_lanes = quad_shift_lanes(shift.x, shift.y);
  auto scaled = [](i32 e, i32 pivot, i32 scale) {
    // Only the distance from the actor's point is scaled, so that point stays put: an edge at 120
    // about 100 with scale 1.5 goes to 130. At scale 1 the edge is used as it is, without a
    // multiply.
    return static_cast<i16>((scale == kOne ? e : wadd(pivot, sprite_fixed_mul(wsub(e, pivot), scale))) >> 16);
  };
  each_piece(frame, [&](const sprite_piece_drawn& piece, const sprite_picture& p, bool whole) {
    const piece_box b = place(p, piece, rx, ry, a->flags);
    i16 x0 = scaled(b.left, rx, scale_x), x1 = scaled(b.right, rx, scale_x);
    i16 y0 = scaled(b.top, ry, scale_y), y1 = scaled(b.bottom, ry, scale_y);
    // The test reads x0 as the left edge and x1 as the right, so it has to come before the mirror
    // swaps below.
    if (!(x0 < tov_graphics_view_width() && x1 >= 0)) return;
    if (!(y0 < tov_graphics_view_height() && y1 >= 0)) return;
    // From here on x0 is the edge where the texture starts, which for a mirrored picture is the
    // right one.
    if (b.ex) std::swap(x0, x1);
    if (b.ey) std::swap(y0, y1);
    draw_quads(piece, p, whole, corners::of({x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}), a, shift_lanes);
  });
}

// Draws the one piece at index with its corners put at four given points, in 16.16. The points are
// view positions: neither the actor's place nor the view origin is applied, and no visibility test
// is made.
void sprite_draw_actor_warped(u32 actor_address, u32 index, u32 ax, u32 ay, u32 bx, u32 by, u32 cx, u32 cy,
                              u32 dx, u32 dy) {
  const actor* a = readable_actor(actor_address);
  if (!a || a->frame < 0) return;
  const u32 frame = actor_current_frame_wrapped(actor_address);
  if (frame == 0 || !guest_span_ok(frame + offsetof(sprite_frame, pieces), 4)) return;
  const u32 list = rd32(frame + offsetof(sprite_frame, pieces));
  if (list == 0) return;
  // The index counts entries before the list's 0 word; past it there is no piece.
  for (u32 i = 0; i <= index; ++i)
    if (i >= kMaxPieces || !guest_span_ok(list + 4 * i, 4) || rd32(list + 4 * i) == 0) return;
  const u32 at = rd32(list + 4 * index);
  if (!guest_span_ok(at, sizeof(sprite_piece_drawn))) return;
  const sprite_piece_drawn piece = guest_read<sprite_piece_drawn>(at);
  const bool whole =
      guest_span_ok(piece.picture, kPictureRects + kMaxPictureRects * sizeof(sprite_picture_rect));
  if (!whole && !guest_span_ok(piece.picture, kPictureRects + 2)) return;
  if (rd16(piece.picture + kPictureRects) == 0) return;
  const sprite_picture p = guest_read<sprite_picture>(piece.picture);
  // The shift is signed, so points left of or above the view keep their place: 0xFFFF0000 becomes
  // -1.
  auto v = [](u32 x, u32 y) {
    return vertex{static_cast<i16>(static_cast<i32>(x) >> 16), static_cast<i16>(static_cast<i32>(y) >> 16)};
  };
  // The points run round the outline, a, b, c, d, while the corners are wanted row by row, so d
  // goes before c; the other order would cross the quad. The shift is zero, so both copies land on
  // the same spot.
  draw_quads(piece, p, whole, corners::of(v(ax, ay), v(bx, by), v(dx, dy), v(cx, cy)), a, quad_lanes{});
}

void sprite_draw_frame(u32 ref, u32 x, u32 y) {
  if (!guest_span_ok(ref, sizeof(sprite_frame_ref))) return;
  const sprite_frame_ref r = guest_read<sprite_frame_ref>(ref);
  // The sign bit of the combined word is set when either number is negative, so one test covers
  // both.
  if ((r.anim | r.frame) < 0) return;
  if (!guest_span_ok(r.set, 4) || !guest_span_ok(rd32(r.set) + 4 * static_cast<u32>(r.anim), 4)) return;
  const u32 frames = rd32(rd32(r.set) + 4 * static_cast<u32>(r.anim));
  // A number at or past the table's 0 entry draws frame 0 and is stored as 0.
  u32 frame = 0;
  for (u32 i = 0;; ++i) {
    // The table has no stored length, so each entry is checked as the walk reaches it: frame 5 of
    // a table with three entries meets the 0 at entry 3.
    if (!guest_span_ok(frames + 4 * i, 4)) return;
    const u32 f = rd32(frames + 4 * i);
    if (f == 0) {
      // A table that starts with its 0 entry has no frame 0 to fall back on, so nothing is drawn.
      if (i == 0) return;
      frame = rd32(frames);
      // Written to the guest's reference, so the next call finds 0 at once; the local copy is used
      // only for its flags after this.
      guest_rec<sprite_frame_ref>(ref)->frame = 0;
      break;
    }
    if (i == static_cast<u32>(r.frame)) {
      frame = f;
      break;
    }
  }
  // Fractions are dropped before the pieces are placed.
  const i32 fx = static_cast<i32>(x & 0xFFFF0000u), fy = static_cast<i32>(y & 0xFFFF0000u);
  // The in-between shift comes from the parallax words and is the same for every piece. Widening
  // through i32 keeps its sign.
  const u32 sx = static_cast<u32>(static_cast<i32>(parallax_shift_x.get()));
  const u32 sy = static_cast<u32>(static_cast<i32>(parallax_shift_y.get()));
  each_piece(frame, [&](const sprite_piece_drawn& piece, const sprite_picture& p, bool) {
    const piece_box b = place(p, piece, fx, fy, r.flags);
    if (!box_visible(b, p)) return;
    sprite_emit_piece(piece.picture, static_cast<u32>(b.x >> 16), static_cast<u32>(b.y >> 16), piece.palette,
                      piece.effect, piece.flags ^ r.flags, sx, sy);
  });
}

void palette_cycle_step(u32 palette) {
  // The address points at the colours and the header lies before them, so the check starts at the
  // header and takes in all 16 colours of 2 bytes.
  if (!guest_span_ok(palette - kPalettePoolByte, kPalettePoolByte + 32)) return;
  const u32 now = static_cast<u32>(frame_counter.get());
  // The table turns at most once per frame number, however many palettes are stepped, so actors
  // drawn in the same frame show the same phase.
  if (now != colour_cycle_frame) {
    colour_cycle_frame = now;
    for (u32 g = 0; g < 16; g += 4) {
      const u32 at = colour_cycle_table + 2 * g;
      // Each group of four moves down one place and its first colour goes to the end: A B C D
      // becomes B C D A, back to the start after four turns.
      const u16 first = rd16(at);
      for (u32 i = 0; i < 3; ++i) wr16(at + 2 * i, rd16(at + 2 * i + 2));
      wr16(at + 6, first);
    }
  }
  // Fills colours 1 to 14 and leaves 0 and 15 as they are. The table's last two entries are not
  // copied directly, but reach the palette as their group turns.
  for (u32 i = 0; i < 14; ++i) wr16(palette + 2 + 2 * i, rd16(colour_cycle_table + 2 * i));
  // The colours have changed, so the slot number noted for the old ones is dropped.
  wr16(palette - kPaletteSlotField, 0xFFFF);
}

void palette_cycle_actor(u32 actor_address) {
  const actor* a = readable_actor(actor_address);
  if (!a || a->frame < 0) return;
  const u32 frame = actor_current_frame_wrapped(actor_address);
  if (frame == 0) return;
  // A colour table on the actor stands in for every piece's palette, as in draw_quads, so it is
  // the only one to step.
  if (a->colour_table != 0) {
    palette_cycle_step(a->colour_table);
    return;
  }
  if (!guest_span_ok(frame + offsetof(sprite_frame, pieces), 4)) return;
  const u32 list = rd32(frame + offsetof(sprite_frame, pieces));
  if (list == 0) return;
  // Pieces may share a palette; stepping it again in one frame writes the same colours, because
  // the table has already turned.
  for (u32 i = 0; i < kMaxPieces && guest_span_ok(list + 4 * i, 4); ++i) {
    const u32 at = rd32(list + 4 * i);
    if (at == 0 || !guest_span_ok(at, sizeof(sprite_piece_drawn))) return;
    const sprite_piece_drawn piece = guest_read<sprite_piece_drawn>(at);
    // The first word of a picture is its width, so pieces with an empty picture leave their
    // palette alone.
    if (guest_span_ok(piece.picture, 4) && guest_read<i32>(piece.picture) > 0)
      palette_cycle_step(piece.palette);
  }
}
