// The writers the rest of the renderer builds on: one placed sprite picture as packet pairs in
// both chains (sprites, or mirrored quads), the colour word of an effect under the screen tint,
// and a flat-coloured rectangle pair.
#pragma once

#include "game/render/fade.h"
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

void sprite_emit_piece(u32 picture, u32 x, u32 y, u32 palette, u32 effect, u32 flips, u32 shift_x,
                       u32 shift_y);
// The colour word of an effect under the screen tint (inline: every packet's colour is one).
inline u32 tint_shade_colour(u32 effect) {
  const u32 tint = screen_tint;
  if (effect & kEffectTinted)
    return (effect & kEffectFullTint) == kEffectFullTint ? tint : (tint >> 1) & 0x7F7F7F;
  const u32 e = rd32(brightness_table + 4 * ((effect >> 8) & 31));
  if (tint == kTintNeutral) return e;
  const u32 b = e & 0xFF;
  const u32 red = ((tint & 0xFF) * b >> 7) & 0xFF;
  const u32 green = (((tint >> 8) & 0xFF) * b >> 7) & 0xFF;
  const u32 blue = (((tint >> 16) & 0xFF) * b >> 7) & 0xFF;
  return red | green << 8 | blue << 16;
}
void packet_fill_rect(u32 rect, u32 x, u32 y, u32 width, u32 height, u32 colour, u32 effect);
