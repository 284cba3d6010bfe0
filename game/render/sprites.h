// The actor renderers: an actor's current frame into the display chains, turned and scaled as
// quads, unturned through the lighter variants, bent into four given corners, or from a frame
// reference without an actor; the 16.16 product and the turn they share; palette cycling.
#pragma once

#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// A sprite piece as the renderer reads it (frame +24 lists them).
struct __attribute__((packed)) sprite_piece_drawn {
  u32 offset;   // x offset in the high half, y in the low, signed pixels
  u32 flags;    // bit 31 / 30 mirror the piece; bits 29 / 28 count as the actor's mirrors
  u32 picture;  // sprite_picture
  u32 palette;  // palette_handle, unless the actor overrides it
  u32 effect;   // effect word, unless the actor overrides it
};
static_assert(sizeof(sprite_piece_drawn) == 20);
static_assert(offsetof(sprite_piece_drawn, effect) == 16);

// A frame named without an actor: mirror flags, sprite set, animation, frame.
struct __attribute__((packed)) sprite_frame_ref {
  u32 flags;
  u32 set;
  i32 anim;
  i32 frame;
};
static_assert(sizeof(sprite_frame_ref) == 16);

// The in-between shift of sprite_draw_frame's packets, set by its caller.
inline constexpr guest_word<i16> parallax_shift_x{0x4A0270};
inline constexpr guest_word<i16> parallax_shift_y{0x4A0272};

// Sixteen colours in four groups of four, rotated at most once per frame; the frame counter at
// the last rotation.
inline constexpr u32 colour_cycle_table = 0x4610A0;
inline constexpr guest_word<u32> colour_cycle_frame{0x47EDB0};

// The 16.16 product as the game forms it from the magnitudes' 16-bit halves, negated when the
// signs differ. Its low halves' product is taken as signed before the shift, so from 2^31 on
// the result is one unit of 1.0 short of the floored product: the same sum in one 64-bit
// multiply. A factor split once into magnitude and sign serves every product it is in.
struct sprite_fixed_factor {
  u32 magnitude, sign;  // sign: 0, or all ones when negative
};
inline sprite_fixed_factor sprite_fixed_split(i32 a) {
  const u32 sign = static_cast<u32>(a >> 31);
  return {(static_cast<u32>(a) ^ sign) - sign, sign};
}
inline i32 sprite_fixed_mul(sprite_fixed_factor a, sprite_fixed_factor b) {
  const u32 short_by = (((a.magnitude & 0xFFFF) * (b.magnitude & 0xFFFF)) >> 31) << 16;
  const u32 m = static_cast<u32>((static_cast<u64>(a.magnitude) * b.magnitude) >> 16) - short_by;
  // A zero factor makes m 0, which negating leaves 0: the signs alone decide.
  const u32 negate = a.sign ^ b.sign;
  return static_cast<i32>((m ^ negate) - negate);
}
inline i32 sprite_fixed_mul(i32 a, i32 b) {
  return sprite_fixed_mul(sprite_fixed_split(a), sprite_fixed_split(b));
}

// Four products at once: lane i is sprite_fixed_mul(a[i], b). The corners of a turned picture
// take eight, and the scale eight more.
using sprite_lanes = u32 __attribute__((vector_size(16)));
using sprite_signed_lanes = i32 __attribute__((vector_size(16)));
inline sprite_lanes sprite_fixed_mul(sprite_lanes a, sprite_fixed_factor b) {
  const sprite_lanes sign = reinterpret_cast<sprite_lanes>(reinterpret_cast<sprite_signed_lanes>(a) >> 31);
  const sprite_lanes magnitude = (a ^ sign) - sign;
#if defined(__SSE2__)
  // The 64-bit products of lanes 0 and 2, then 1 and 3, each shifted down 16 and gathered.
  const __m128i m = reinterpret_cast<__m128i>(magnitude),
                factor = _mm_set1_epi32(static_cast<int>(b.magnitude));
  const __m128i even = _mm_srli_epi64(_mm_mul_epu32(m, factor), 16);
  const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(m, 32), factor), 16);
  const __m128i shifted = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
  // The low halves' product's upper 16 bits (the factor's high word is 0 in the high halves).
  const __m128i low = _mm_mulhi_epu16(m, _mm_set1_epi32(static_cast<int>(b.magnitude & 0xFFFF)));
  const sprite_lanes m16 =
      reinterpret_cast<sprite_lanes>(shifted) - ((reinterpret_cast<sprite_lanes>(low) >> 15) << 16);
#else
  sprite_lanes m16;
  for (int i = 0; i < 4; ++i)
    m16[i] = static_cast<u32>((static_cast<u64>(magnitude[i]) * b.magnitude) >> 16) -
             ((((magnitude[i] & 0xFFFF) * (b.magnitude & 0xFFFF)) >> 31) << 16);
#endif
  const sprite_lanes negate = sign ^ b.sign;
  return (m16 ^ negate) - negate;
}
// Sine of whole 256ths of a turn (the angle word's fraction ignored) from the game's quarter
// wave; the cosine is the sine a quarter turn on.
i32 sprite_sine(i32 angle);
inline i32 sprite_cosine(i32 angle) {
  return sprite_sine(static_cast<i32>(static_cast<u32>(angle) + 0x400000));
}
struct sprite_point {
  i32 x, y;
};
sprite_point sprite_turn(sprite_point p, i32 angle);
void sprite_rotate_point(u32 px, u32 py, u32 angle);

void sprite_draw_actor(u32 actor);
void sprite_draw_actor_simple(u32 actor);
void sprite_draw_actor_scaled(u32 actor);
void sprite_draw_actor_warped(u32 actor, u32 index, u32 ax, u32 ay, u32 bx, u32 by, u32 cx, u32 cy, u32 dx,
                              u32 dy);
void sprite_draw_frame(u32 ref, u32 x, u32 y);

void palette_cycle_step(u32 palette);
void palette_cycle_actor(u32 actor);
