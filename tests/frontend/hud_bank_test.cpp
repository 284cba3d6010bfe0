// The HUD bank reader refuses every broken size, reference and dimension with its own error and
// leaves nothing allocated; a good bank links the hand in place.
#include "frontend/hud_bank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

// A bundle of one member: a set whose one animation has one frame with one 4x3 piece; edit
// changes the member's words before it is packed.
std::string bank(const std::function<void(std::vector<u32>&)>& edit = {}) {
  std::vector<u32> m(64, 0);
  auto ref = [](u32 offset) { return offset | 1; };
  m[0] = ref(32);
  m[8] = ref(48);
  m[12] = ref(64);
  m[16 + 6] = ref(112);
  m[28] = ref(128);
  m[32 + 2] = ref(160);
  m[32 + 3] = ref(200);
  m[40] = 4 | 3 << 16;
  if (edit) edit(m);
  std::string member(reinterpret_cast<const char*>(m.data()), m.size() * 4);
  std::string file(32, '\0');
  const u32 head[8] = {1, 0, 0, 0, 0, 0, static_cast<u32>(member.size()), 32};
  std::memcpy(file.data(), head, 32);
  return file + member;
}

class HudBank : public tov_test::GameTest {};

TEST_F(HudBank, AGoodBankLinksTheHand) {
  const std::string f = bank();
  tov_hud_hand h{};
  ASSERT_EQ(tov_hud_bank_read(reinterpret_cast<const u8*>(f.data()), f.size(), &h), TOV_HUD_OK);
  EXPECT_EQ(h.frame, h.block + 64);
  EXPECT_EQ(rd32(h.frame + 24), h.block + 112);
  EXPECT_EQ(h.piece, h.block + 128);
  EXPECT_EQ(rd32(h.piece + 8), h.block + 160);
  EXPECT_EQ(rd32(h.piece + 12), h.block + 204);  // the palette handle: its address plus 4
  EXPECT_EQ(h.palette, h.block + 204);
  EXPECT_EQ(h.width, 4u);
  EXPECT_EQ(h.height, 3u);
  hle_free_guest(h.block);
}

TEST_F(HudBank, BrokenBanksAreRefusedWithTheirError) {
  struct broken {
    const char* what;
    std::string file;
    tov_hud_error error;
  };
  std::string huge_count = bank();
  huge_count[1] = 0x10;  // 4,097 members: more directory than file
  std::string outside = bank();
  outside[28] = 40;  // the member starts beyond what the file holds
  const broken cases[] = {
      {"too short", bank().substr(0, 20), TOV_HUD_BAD_HEADER},
      {"directory beyond the file", huge_count, TOV_HUD_BAD_HEADER},
      {"member beyond the file", outside, TOV_HUD_BAD_CHUNK},
      {"no animation", bank([](std::vector<u32>& m) { m[8] = 0; }), TOV_HUD_BAD_MODEL},
      {"no piece", bank([](std::vector<u32>& m) { m[28] = 0; }), TOV_HUD_BAD_MODEL},
      {"two pieces", bank([](std::vector<u32>& m) { m[29] = 128 | 1; }), TOV_HUD_MULTI_PART},
      {"empty picture", bank([](std::vector<u32>& m) { m[40] = 0; }), TOV_HUD_BAD_DIMENSIONS},
      {"picture past the member", bank([](std::vector<u32>& m) { m[40] = 200 | 200 << 16; }),
       TOV_HUD_BAD_DIMENSIONS},
      {"reference into block 5", bank([](std::vector<u32>& m) { m[12] = 5 << 20 | 64 | 1; }),
       TOV_HUD_BAD_POINTER},
      {"reference at the member's end", bank([](std::vector<u32>& m) { m[0] = 254 | 1; }),
       TOV_HUD_BAD_POINTER},
      // A palette is its 4-byte head and 16 colours (pool byte 0) or 256: all in the member.
      {"16 colours past the member", bank([](std::vector<u32>& m) { m[32 + 3] = 240 | 1; }),
       TOV_HUD_BAD_POINTER},
      {"256 colours past the member", bank([](std::vector<u32>& m) { m[50] = 1; }), TOV_HUD_BAD_POINTER},
  };
  for (const broken& c : cases) {
    SCOPED_TRACE(c.what);
    tov_hud_hand h{};
    EXPECT_EQ(tov_hud_bank_read(reinterpret_cast<const u8*>(c.file.data()), c.file.size(), &h), c.error);
    EXPECT_EQ(h.block, 0u);
    if (c.error == TOV_HUD_BAD_POINTER) {
      EXPECT_NE(h.bad_pointer, 0u);
    }
  }
}

}  // namespace
