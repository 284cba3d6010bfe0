// The screen tint and fades: every packet colour goes through the global tint, and a fade moves
// it to a target over a number of frames.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The tint's channel bytes (128 = neutral) and their packed word red | green << 8 | blue << 16.
inline constexpr guest_word<u8> screen_tint_blue{0x4A2AF8};
inline constexpr guest_word<u8> screen_tint_green{0x4A2AF9};
inline constexpr guest_word<u8> screen_tint_red{0x4A2AFA};
inline constexpr guest_word<u32> screen_tint{0x4A2AFC};
inline constexpr u32 kTintNeutral = 0x808080;
