/*
 * Turns one placed picture, or a flat rectangle, into two copies of its packets, one for the
 * current chain and one for the in-between chain. sprite_emit_piece finds the texels and the
 * palette, then hands each rectangle to emit_sprite, or to emit_quad when a mirror is asked for.
 * They share draw_mode_cache, the last page word put in force: a sprite adds a mode packet only
 * when its page differs. Code that changes the page must store it there too, or later sprites
 * would sample the wrong page.
 */
#include "game/render/sprite_piece.h"

#include "game/gpu/vram_lib.h"
#include "game/render/arena.h"
#include "game/render/vram_cache.h"
#include "graphics/display_packet.h"
#include "graphics/video_memory.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

namespace {

// Where a rectangle's texels are: page word, u, v.
struct placement {
  u16 page;
  u8 u, v;
};

// Writes a draw-mode pair before the pair of packets at first and second.
void append_with_mode(u32 page, u32 first, u32 second) {
  // Each chain links packets through their own link words, so the mode packet is needed twice,
  // once per chain.
  const u32 mode = packet_alloc(2 * sizeof(draw_mode_packet));
  draw_mode_cache = static_cast<u16>(page);
  packet_set_draw_mode(mode, 0, 1, page);
  const u32 mode2 = mode + sizeof(draw_mode_packet);
  guest_write(mode2, guest_read<draw_mode_packet>(mode));
  chain_append_after_mode(current_tail, mode, first);
  chain_append_after_mode(inbetween_tail, mode2, second);
}

// One sprite copy: its colour word and the 12 bytes after it (the link is the chain's to write),
// as two 8-byte words built in registers.
void sprite_copy_store(u32 at, const sprite_picture_rect& r, placement where, u32 colour, u16 palette, i16 x,
                       i16 y) {
  // The u16 casts matter: a negative x would otherwise extend its sign over y. x -1, y 2 fills the
  // upper half with 0x0002FFFF.
  const u64 head =
      colour | static_cast<u64>(static_cast<u16>(x)) << 32 | static_cast<u64>(static_cast<u16>(y)) << 48;
  const u64 rest = where.u | static_cast<u64>(where.v) << 8 | static_cast<u64>(palette) << 16 |
                   static_cast<u64>(r.width) << 32 | static_cast<u64>(r.height) << 48;
  u8* p = guest_host(at) + offsetof(sprite_packet, head.red);
  std::memcpy(p, &head, 8);
  std::memcpy(p + 8, &rest, 8);
}
static_assert(offsetof(sprite_packet, x) == 8 && offsetof(sprite_packet, u) == 12);
static_assert(offsetof(sprite_packet, width) == 16 && sizeof(sprite_packet) == 20);

void emit_sprite(const sprite_picture_rect& r, placement at, u32 colour, u16 palette, i16 x, i16 y, i16 sx,
                 i16 sy) {
  const u32 block = packet_alloc(2 * sizeof(sprite_packet));
  const i16 px = static_cast<i16>(x + r.x), py = static_cast<i16>(y + r.y);
  sprite_copy_store(block, r, at, colour, palette, px, py);
  // The in-between copy sits back by the shift: at 100 with a shift of 6 it is drawn at 94.
  sprite_copy_store(block + sizeof(sprite_packet), r, at, colour, palette, static_cast<i16>(px - sx),
                    static_cast<i16>(py - sy));
  if (at.page != draw_mode_cache)
    append_with_mode(at.page, block, block + sizeof(sprite_packet));
  else
    chain_append_pair(block, block + sizeof(sprite_packet));
}

void emit_quad(const sprite_picture_rect& r, placement at, u32 depth, u32 colour, u16 palette, i16 x, i16 y,
               u32 flips, i16 sx, i16 sy) {
  // The anchor is the edge where the texture starts, and a mirrored quad runs back from it: x 100,
  // r.x 8, width 16 gives xa 92 and xb 76, where the plain one gives 108 and 124.
  const bool mx = (flips & kFlipX) != 0, my = (flips & kFlipY) != 0;
  quad_shape q;
  q.colour = colour;
  q.palette = palette;
  q.page = at.page;
  const i16 xa = static_cast<i16>(mx ? x - r.x : x + r.x),
            xb = static_cast<i16>(mx ? xa - r.width : xa + r.width);
  const i16 ya = static_cast<i16>(my ? y - r.y : y + r.y),
            yb = static_cast<i16>(my ? ya - r.height : ya + r.height);
  // Mirrored texels start one before the origin; the upload left that margin.
  u32 u = at.u, v = at.v, w = r.width, h = r.height;
  if (mx) {
    if (at.u > 0)
      u = at.u - 1u;
    else if (depth == kDepth8) {
      // A page is 64 words wide, which is 128 texels at 8 bits, so the texel before u 0 is u 127
      // of the page one column to the left.
      q.page = static_cast<u16>(q.page - 1);  // the page to the left
      u = 127;
    } else {
      // At u 0 there is no texel before the origin to start from, so the span is one texel shorter
      // instead.
      w = r.width - 1u;
    }
  }
  if (my) {
    if (at.v > 0)
      v = at.v - 1u;
    else
      h = r.height - 1u;
  }
  // With one mirror the axis that is not mirrored stops short of the 256th texel.
  if (my && !mx && at.u + r.width == 256) w = r.width - 1u;
  if (mx && !my && at.v + r.height == 256) h = r.height - 1u;
  q.x[0] = q.x[2] = xa;
  q.x[1] = q.x[3] = xb;
  q.y[0] = q.y[1] = ya;
  q.y[2] = q.y[3] = yb;
  q.u_left = static_cast<u8>(u);
  q.u_right = static_cast<u8>(u + w);
  q.v_top = static_cast<u8>(v);
  q.v_bottom = static_cast<u8>(v + h);
  quad_pair_append(q, sx, sy);
  // A quad carries its page word itself; recording it here makes the next sprite compare against
  // the page now in force.
  draw_mode_cache = q.page;
}

// Jump targets of the mirrored-quad path, reached only by the routine's own jumps.
[[noreturn]] void emit_interior(u32 entry) {
  hle_fatal("sprite_emit_piece: interior entry 0x%08X entered from outside its routine", entry);
}
RECOMP_ENTRY(0x43DF0E, emit_interior);
RECOMP_ENTRY(0x43DF3E, emit_interior);
RECOMP_ENTRY(0x43DF81, emit_interior);
RECOMP_ENTRY(0x43DFC4, emit_interior);
RECOMP_ENTRY(0x43DFDD, emit_interior);
RECOMP_ENTRY(0x43E127, emit_interior);
RECOMP_ENTRY(0x43E1F2, emit_interior);
RECOMP_ENTRY(0x43E20B, emit_interior);

}  // namespace

// x, y and the shifts are whole pixels, of which the low 16 bits are used. If the texels or the
// palette cannot be had, nothing is drawn and the caller is not told.
void sprite_emit_piece(u32 picture, u32 x, u32 y, u32 palette, u32 effect, u32 flips, u32 shift_x,
                       u32 shift_y) {
  const u32 rects = sprite_picture_rect_count(picture);
  // A picture with rectangles is readable; an empty one may not be.
  if (rects == 0 && !guest_span_ok(picture, kPictureRects)) return;
  const sprite_picture p = guest_read<sprite_picture>(picture);
  const u32 depth = p.flags & kPictureDepthMask;
  u32 slot = 0, entry = 0;
  if (p.flags & kPictureFixed) {
    const u32 base = sprite_fixed_slot_base;
    // The whole run of entries must fit the table, one for each rectangle, since the loop below
    // steps through them without another check.
    if (base == 0 || p.slot < 0 || static_cast<u32>(p.slot) + rects > kFixedSlotEntries) return;
    entry = base + 8u * static_cast<u32>(p.slot);
    if (!guest_span_ok(entry, 8 * rects)) return;
  } else {
    slot = rects > 1 ? vram_cache_fetch_picture_counted(picture, rects) : vram_cache_fetch_picture(picture);
    if (slot == 0) return;
  }
  u16 palette_word = 0;
  // Pictures of 15-bit depth hold colours in their texels and need no palette; for the others a
  // palette word of 0 means the fetch failed.
  if (depth != kDepth15) {
    palette_word = static_cast<u16>(vram_cache_fetch_palette(palette));
    if (palette_word == 0) return;
  }
  // True exactly when bit 31 or bit 30 is set; lower bits alone, however many, stay at or below
  // 0x3FFFFFFF.
  const bool quads = flips > 0x3FFFFFFF;
  u32 code = quads ? kPacketQuad : kPacketSprite;
  if (effect & kEffectSemi) code |= kPacketSemi;
  const u32 colour = (tint_shade_colour(effect) & 0xFFFFFF) | code << 24;
  const i16 px = static_cast<i16>(x), py = static_cast<i16>(y);
  const i16 sx = static_cast<i16>(shift_x), sy = static_cast<i16>(shift_y);
  for (u32 i = 0; i < rects; ++i) {
    const sprite_picture_rect r =
        guest_read<sprite_picture_rect>(picture + kPictureRects + i * sizeof(sprite_picture_rect));
    placement at;
    if (entry) {
      const u32 e = entry + 8 * i;
      at = {rd16(e), rd8(e + 2), rd8(e + 3)};
    } else {
      const vram_slot* s = guest_rec<vram_slot>(slot);
      at = {s->page, s->u, s->v};
    }
    if (!(effect & kEffectNoSemiMode)) at.page |= 0x20;
    if (quads)
      emit_quad(r, at, depth, colour, palette_word, px, py, flips, sx, sy);
    else
      emit_sprite(r, at, colour, palette_word, px, py, sx, sy);
    // The slots of a picture are chained through previous, one per rectangle. The link is followed
    // only when another rectangle is due, and a broken chain leaves the rest undrawn.
    if (slot && i + 1 < rects) {
      slot = guest_rec<vram_slot>(slot)->previous;  // the next rectangle's slot
      if (!vram_is_picture_slot(slot)) return;
    }
  }
}

// Position and size are 16.16 and the fraction is dropped: 0x00A08000 becomes 160. Both copies lie
// at the same place, as there is no shift here.
void packet_fill_rect(u32, u32 x, u32 y, u32 width, u32 height, u32 colour, u32 effect) {
  const u32 block = packet_alloc(2 * sizeof(rect_packet));
  const u32 mode = packet_alloc(2 * sizeof(draw_mode_packet));
  packet_set_draw_mode(mode, 1, 1, 0);
  // The mode packet written above has page 0, so the cache must say so, or the next sprite could
  // skip the mode packet it needs.
  draw_mode_cache = 0;
  rect_packet r{};
  const u8 code = (effect & kEffectSemi) ? (kPacketRect | kPacketSemi) : kPacketRect;
  const u32 word =
      packet_colour_word(static_cast<u8>((colour >> 7) & 0xF8), static_cast<u8>((colour >> 2) & 0xF8),
                         static_cast<u8>((colour << 3) & 0xF8), code);
  std::memcpy(&r.head.red, &word, 4);
  r.x = static_cast<i16>(static_cast<i32>(x) >> 16);
  r.y = static_cast<i16>(static_cast<i32>(y) >> 16);
  r.width = static_cast<i16>(static_cast<i32>(width) >> 16);
  r.height = static_cast<i16>(static_cast<i32>(height) >> 16);
  guest_write(block, r);
  guest_write(block + sizeof(rect_packet), r);
  const u32 mode2 = mode + sizeof(draw_mode_packet);
  guest_write(mode2, guest_read<draw_mode_packet>(mode));
  chain_append_after_mode(current_tail, mode, block);
  chain_append_after_mode(inbetween_tail, mode2, block + sizeof(rect_packet));
}
