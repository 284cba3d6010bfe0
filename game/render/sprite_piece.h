// The writers the rest of the renderer builds on: one placed sprite picture as packet pairs in
// both chains (sprites, or mirrored quads), the colour word of an effect under the screen tint,
// and a flat-coloured rectangle pair.
#pragma once

#include <cstring>

#include "game/render/arena.h"
#include "graphics/display_packet.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The game's 32 brightness colour words (red, green, blue, 0), indexed by effect bits 8-12.
inline constexpr u32 brightness_table = 0x460048;

// Effect word bits.
inline constexpr u32 kEffectNoSemiMode = 0x0001;  // the page word is written without bit 5
inline constexpr u32 kEffectFullTint = 0x00C0;    // with bit 15: the tint is not halved
inline constexpr u32 kEffectSemi = 0x8080;        // either bit: semi-transparent packets
inline constexpr u32 kEffectTinted = 0x8000;      // the colour is the (halved) tint itself
// Flip word bits.
inline constexpr u32 kFlipX = 0x80000000, kFlipY = 0x40000000;

// One quad of axis-aligned texels: corners 0 and 1 on the texels' top row, 2 and 3 on the bottom.
struct quad_shape {
  u32 colour;  // the colour word, command byte included
  u16 palette, page;
  i16 x[4], y[4];
  u8 u_left, u_right, v_top, v_bottom;
};
// One 8-byte word of a quad packet: a corner, its texel and the half-word after them.
inline u64 quad_corner_word(i16 x, i16 y, u8 u, u8 v, u16 after) {
  return static_cast<u64>(static_cast<u16>(x)) | static_cast<u64>(static_cast<u16>(y)) << 16 |
         static_cast<u64>(u) << 32 | static_cast<u64>(v) << 40 | static_cast<u64>(after) << 48;
}
inline void quad_copy_store(u8* at, const quad_shape& q, i16 dx, i16 dy) {
  auto x = [&](int i) { return static_cast<i16>(q.x[i] + dx); };
  auto y = [&](int i) { return static_cast<i16>(q.y[i] + dy); };
  // Each word goes straight to its place: gathered in an array first, the compiler would copy
  // it out in 16-byte loads of its own 8-byte stores.
  auto put = [at](u32 offset, u64 word) { std::memcpy(at + offset, &word, 8); };
  put(0, static_cast<u64>(q.colour) << 32);  // link 0 until the chain's next packet
  put(8, quad_corner_word(x(0), y(0), q.u_left, q.v_top, q.palette));
  put(16, quad_corner_word(x(1), y(1), q.u_right, q.v_top, q.page));
  put(24, quad_corner_word(x(2), y(2), q.u_left, q.v_bottom, 0));
  put(32, quad_corner_word(x(3), y(3), q.u_right, q.v_bottom, 0));
}
static_assert(sizeof(quad_packet) == 5 * sizeof(u64));

// Appends a quad's pair: the first copy to the current chain, the second moved back by the shift
// to the in-between one. Each copy is stored as five 8-byte words built in registers, so nothing
// is read back through narrower stores; each is stored before its chain's link points to it.
inline void quad_pair_append(const quad_shape& q, i16 shift_x, i16 shift_y) {
  const u32 block = packet_alloc(2 * sizeof(quad_packet));
  quad_copy_store(guest_host(block), q, 0, 0);
  chain_append(current_tail, block);
  quad_copy_store(guest_host(block + sizeof(quad_packet)), q, static_cast<i16>(-shift_x),
                  static_cast<i16>(-shift_y));
  chain_append(inbetween_tail, block + sizeof(quad_packet));
}

void sprite_emit_piece(u32 picture, u32 x, u32 y, u32 palette, u32 effect, u32 flips, u32 shift_x,
                       u32 shift_y);
u32 tint_shade_colour(u32 effect);
void packet_fill_rect(u32 rect, u32 x, u32 y, u32 width, u32 height, u32 colour, u32 effect);
