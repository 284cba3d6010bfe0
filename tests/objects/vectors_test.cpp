// Direction lookup and step scaling; the 289 cells judged by Python's atan2.
#include "game/objects/vectors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "objects_fixture.h"

namespace objects_test {
namespace {

using Vectors = ObjectsTest;

// Each table is 17 by 17 words with cell (0, 0) at centre, so c and r run from -8 to 8. A negative
// offset wraps in the cast and the unsigned sum still lands below centre: cell (-8, -8) is 576
// bytes before it.
u32 cell(u32 centre, i32 c, i32 r) { return centre + static_cast<u32>(4 * (17 * r + c)); }

// Both components are expected to change by the same power of two: 0x8000 is multiplied by 8,
// 0x120000 divided by 4. The strongest factors in the rows are times 8, which leaves 0x7FFF just
// under 0x40000, and a division by 32 for 0x7FFFFFFF.
TEST_F(Vectors, ScaleToStep) {
  struct row {
    i32 x, y, want_x, want_y;
  } rows[] = {
      {0x50000, 0, 0x50000, 0},
      {0x8000, -0x8000, 0x40000, -0x40000},
      {0x120000, 0, 0x48000, 0},
      {0, 0, 0, 0},
      {0x1000000, -0x800000, 0x80000, -0x40000},
      {0x7FFFFFFF, 0, 0x3FFFFFF, 0},
      {-0x10000, 0x3000, -0x40000, 0xC000},
      {0x7FFF, 1, 0x3FFF8, 8},
      {static_cast<i32>(0x80000000), 0, 0, 0},
  };
  const u32 words = scratch(8);
  for (const row& r : rows) {
    wr32(words, static_cast<u32>(r.x));
    wr32(words + 4, static_cast<u32>(r.y));
    vector_scale_to_step(words, words + 4);
    EXPECT_EQ(static_cast<i32>(rd32(words)), r.want_x) << std::hex << r.x << " " << r.y;
    EXPECT_EQ(static_cast<i32>(rd32(words + 4)), r.want_y) << std::hex << r.x << " " << r.y;
  }
}

TEST_F(Vectors, LookupsReadTheirCellAndClampPastTheTables) {
  for (i32 r = -8; r <= 8; ++r)
    for (i32 c = -8; c <= 8; ++c) {
      wr32(cell(direction_table_centre, c, r), static_cast<u32>((c + 8) * 17 + (r + 8)) & 0xFF);
      wr32(cell(vector_second_table_centre, c, r), static_cast<u32>(1000 * c + r));
    }
  // The lookup adds a quarter turn, 64, to the stored byte: cell (-1, 0) holds 7 * 17 + 8 = 127
  // and 191 is expected. An x of -0x8000 must read column -1, so fractions round down, not toward
  // zero.
  const auto dir = [](i32 c, i32 r) { return (((c + 8) * 17 + (r + 8)) & 0xFF) + 64 & 0xFF; };
  EXPECT_EQ(vector_direction_lookup(-0x8000, 0), dir(-1, 0) << 16);
  EXPECT_EQ(vector_direction_lookup(0x200000, 0), dir(8, 0) << 16);
  EXPECT_EQ(vector_direction_lookup(0, -0x7FFFFFFF), dir(0, -8) << 16);
  EXPECT_EQ(vector_table_lookup(3, -2), 2998 << 16);
  EXPECT_EQ(vector_table_lookup(-15, 9), (-8000 + 8) * 65536);
}

TEST_F(Vectors, DirectionsOfAll289CellsAgreeWithAtan2) {
  // Python stores each cell as the game does, a quarter turn behind, and says what the angle
  // of the vector is.
  const char* script =
      "import math\n"
      "for r in range(-8, 9):\n"
      "  for c in range(-8, 9):\n"
      "    a = round(math.atan2(c, -r) * 128 / math.pi) % 256\n"
      "    print(c, r, (a - 64) % 256, a)\n";
  const std::string cmd = std::string("python3 -c '") + script + "'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  int c, r, stored, angle, n = 0;
  std::vector<std::array<int, 3>> want;
  while (std::fscanf(p, "%d %d %d %d", &c, &r, &stored, &angle) == 4) {
    wr32(cell(direction_table_centre, c, r), static_cast<u32>(stored));
    want.push_back({c, r, angle});
  }
  ASSERT_EQ(pclose(p), 0);
  for (const auto& [cc, rr, a] : want) {
    // Any point inside the cell's pixel reads it.
    EXPECT_EQ(vector_direction_lookup(cc * 0x10000 + 0x8000, rr * 0x10000 + 0xFFFF), a << 16)
        << cc << "," << rr;
    ++n;
  }
  // Short output from the script would leave cells untested without failing the loop above.
  EXPECT_EQ(n, 289);
}

}  // namespace
}  // namespace objects_test
