/*
 * Subtracts part of a turn and adds one turn to a negative result: 0x100000 less a quarter gives
 * 0xD00000.
 */
#include "game/objects/angles.h"

#include "game/collision/fixed.h"
#include "runtime/recomp.h"

namespace {

inline constexpr i32 kTurn = 0x1000000;

i32 turn_back(i32 angle, i32 by) {
  const i32 a = wsub(angle, by);
  // One correction is enough for angles within a turn, as `by` is below one.
  return a >= 0 ? a : wadd(a, kTurn);
}

}  // namespace

i32 angle_minus_quarter(i32 angle) { return turn_back(angle, 0x400000); }
RECOMP_CDECL(0x439170, angle_minus_quarter);

i32 angle_minus_half(i32 angle) { return turn_back(angle, 0x800000); }
RECOMP_CDECL(0x439190, angle_minus_half);

i32 angle_plus_quarter(i32 angle) { return turn_back(angle, 0xC00000); }
RECOMP_CDECL(0x4391B0, angle_plus_quarter);
