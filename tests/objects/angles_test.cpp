// Quarter, half and three-quarter turns of actor angles.
#include "game/objects/angles.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "objects_fixture.h"
#include "runtime/recomp.h"

namespace objects_test {
namespace {

using Angles = ObjectsTest;

TEST_F(Angles, TurnsStayWithinOneTurn) {
  struct row {
    i32 (*turn)(i32);
    i32 in, want;
  } rows[] = {
      {angle_minus_quarter, 0, 0xC00000},
      {angle_minus_quarter, 0x400000, 0},
      {angle_minus_quarter, 0x3FFFFF, 0xFFFFFF},
      {angle_minus_quarter, 0xFFFFFF, 0xBFFFFF},
      {angle_minus_half, 0x800000, 0},
      {angle_minus_half, 0, 0x800000},
      {angle_minus_half, 0x7FFFFF, 0xFFFFFF},
      {angle_minus_half, 0xC00000, 0x400000},
      {angle_plus_quarter, 0xC00000, 0},
      {angle_plus_quarter, 0, 0x400000},
      {angle_plus_quarter, 0xBFFFFF, 0xFFFFFF},
      {angle_plus_quarter, 0xFFFFFF, 0x3FFFFF},
      // Past a turn only one turn comes back; the 32-bit wrap holds at the far end.
      {angle_minus_half, 0x2000000, 0x1800000},
      {angle_minus_quarter, static_cast<i32>(0x80000000), 0x7FC00000},
  };
  for (const row& r : rows) EXPECT_EQ(r.turn(r.in), r.want) << std::hex << r.in;
}

TEST_F(Angles, RegisteredAtTheirEntries) {
  EXPECT_EQ(recomp_icall(0x439170, {0}), 0xC00000u);
  EXPECT_EQ(recomp_icall(0x439190, {0x800000}), 0u);
  EXPECT_EQ(recomp_icall(0x4391B0, {0xC00000}), 0u);
}

}  // namespace
}  // namespace objects_test
