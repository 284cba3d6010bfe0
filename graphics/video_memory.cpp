/*
 * Builds the table scaling 5-bit colour channels; factor 16 is neutral.
 */
#include "graphics/video_memory.h"

void colour_modulation_table_build(u8* out) {
  for (u32 e = 0; e < kModulationTableBytes; ++e) {
    const u32 p = (e >> 5) * (e & 31);
    out[e] = static_cast<u8>(p > 511 ? 31 : p / 16);
  }
}
