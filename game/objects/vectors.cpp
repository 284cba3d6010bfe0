/*
 * Turns a motion vector into an angle by table lookup, for callers that first shrink or enlarge
 * the vector with vector_scale_to_step.
 */
#include "game/objects/vectors.h"

#include <algorithm>

#include "game/collision/fixed.h"
#include "runtime/guest_mem.h"
#include "runtime/recomp.h"

namespace {

// Components past the tables (256 px or more per step) read the outermost row or column.
i32 clamp_reach(i32 v) { return std::clamp(v, -kVectorTableReach, kVectorTableReach); }
i32 entry(u32 centre, i32 c, i32 r) {
  // Negative rows and columns work because the unsigned addition wraps: row 1, column -2 is 60
  // bytes past the centre, row -1 is 68 before it.
  return guest_read<i32>(centre + static_cast<u32>(4 * (17 * clamp_reach(r) + clamp_reach(c))));
}
i32 magnitude(i32 v) { return v < 0 ? wneg(v) : v; }

}  // namespace

i32 vector_direction_lookup(i32 x, i32 y) {
  const i32 e = entry(direction_table_centre, x >> 16, y >> 16);
  // Adds a quarter turn in 256ths and wraps: 10 gives 74, 200 gives 8.
  const i32 turned = wadd(e, 64) < 256 ? wadd(e, 64) : wsub(e, 192);
  return static_cast<i32>(static_cast<u32>(turned) << 16);
}
RECOMP_CDECL(0x439130, vector_direction_lookup);

i32 vector_table_lookup(i32 x, i32 y) {
  return static_cast<i32>(static_cast<u32>(entry(vector_second_table_centre, x, y)) << 16);
}
RECOMP_CDECL(0x439110, vector_table_lookup);

void vector_scale_to_step(u32 x_word, u32 y_word) {
  const i32 x = guest_read<i32>(x_word), y = guest_read<i32>(y_word);
  const i32 m = std::max(magnitude(x), magnitude(y));
  i32 i = 0, bound = 0x10000;
  while (i < 8 && m >= bound) bound <<= 1, ++i;
  // One shift for both components keeps the direction. 3 px doubles to 6; 20 px is quartered to 5.
  // Below 1 px the shift stays at 3, so a quarter pixel reaches only 2.
  const i32 s = 3 - i;
  const auto scale = [s](i32 v) {
    if (s > 0) return static_cast<i32>(static_cast<u32>(v) << s);
    if (s < 0) return v >> -s;
    return v;
  };
  guest_write<i32>(x_word, scale(x));
  guest_write<i32>(y_word, scale(y));
}
RECOMP_CDECL(0x4374A0, vector_scale_to_step);
