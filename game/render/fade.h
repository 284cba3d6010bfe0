// The screen tint and fades: every packet colour goes through the global tint, and a fade moves
// it to a target over a number of frames, one step per frame in 16.16 fixed point.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The tint's channel bytes (128 = neutral) and their packed word red | green << 8 | blue << 16.
inline constexpr guest_word<u8> screen_tint_blue{0x4A2AF8};
inline constexpr guest_word<u8> screen_tint_green{0x4A2AF9};
inline constexpr guest_word<u8> screen_tint_red{0x4A2AFA};
inline constexpr guest_word<u32> screen_tint{0x4A2AFC};
inline constexpr u32 kTintNeutral = 0x808080;
// 1 while a fade runs; other game code waits for it to become 0.
inline constexpr guest_word<u32> fade_active{0x4A2B00};

// Per channel (red, green, blue): the exact tint, its change per frame and where the fade ends,
// all 16.16.
struct fade_state {
  i32 current[3];
  i32 step[3];
  i32 target[3];
};
const fade_state& fade_progress();

void fade_start(u32 frames, u32 red_a, u32 red_b, u32 green_a, u32 green_b, u32 blue_a, u32 blue_b);
void fade_step();
void fade_reset();
// One pass of fade_run over a closed chain (red, green, blue): a colour byte equal to the old
// tint follows the new one exactly, others are scaled by new / old; draw-mode packets and the
// head cell are left alone.
void fade_recolour(u32 head, const u8 old[3], const u8 now[3]);
// Blocking fade of the frozen picture: recolours the last drawn chain in step with the tint,
// drawing and presenting it each pass, until the fade ends.
void fade_run();
