// A burning actor through the game's rasterizers, judged by ImageMagick: its 16-colour picture
// drawn through the burn's override equals the picture's index image recoloured through the
// same sixteen entries (-clut).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/pe_build.h"
#include "game/actors/actor.h"
#include "game/flow/sprite_set.h"
#include "game/gpu/chain.h"
#include "game/objects/burning.h"
#include "game/render/fade.h"
#include "game/render/screen.h"
#include "game/render/sprite_piece.h"
#include "game/render/sprites.h"
#include "graphics/video_memory.h"
#include "road_picture.h"
#include "support/process.h"

namespace {

using render_test::palette_colour;
using render_test::rgb;

constexpr u32 kWidth = render_test::kRoadWidth, kHeight = render_test::kRoadHeight;
constexpr u32 kPicW = 24, kPicH = 16;
constexpr i32 kX = 100, kY = 60;

u16 ramp_colour(u32 i) { return static_cast<u16>(0x7C00 | ((i * 3) % 32) << 5 | (31 - i)); }

class BurnPicture : public render_test::RoadPictureTest {
 protected:
  // The frame's pixels of the picture's box as a PNG.
  std::string drawn(const std::string& name) {
    std::vector<u8> bytes;
    for (u32 y = kY; y < kY + kPicH; ++y)
      for (u32 x = kX; x < kX + kPicW; ++x) {
        const auto c = rgb(rd16(vram + y * 2048 + 2 * x) & 0x7FFF);
        bytes.insert(bytes.end(), c.begin(), c.end());
      }
    return png(name, bytes, kPicW, kPicH);
  }
};

TEST_F(BurnPicture, ASixteenColourActorIsItsIndexImageThroughTheOverride) {
  // The picture: 4-bit indices, 0 (transparent) on a few texels; as a grey image, index i is
  // grey 17 i.
  std::vector<u8> texels(render_test::rect_bytes({kPicW, kPicH, 0, 0}, 0), 0);
  std::vector<u8> grey;
  for (u32 y = 0; y < kPicH; ++y)
    for (u32 x = 0; x < kPicW; ++x) {
      const u32 i = (x * 5 + y * 3 + x * y) % 16;
      texels[y * ((kPicW + 7) & ~7u) / 2 + x / 2] |= static_cast<u8>(i << (4 * (x & 1)));
      grey.insert(grey.end(), {static_cast<u8>(17 * i), static_cast<u8>(17 * i), static_cast<u8>(17 * i)});
    }
  const std::string index_png = png("index", grey, kPicW, kPicH);
  const u32 picture = this->picture(0, {{kPicW, kPicH, 0, 0}}, {texels});
  const u32 pal = palette(false);
  for (u32 i = 0; i < 16; ++i) wr16(pal + 2 * i, palette_colour(i));
  // A frame of that one piece, a sprite set and an actor.
  const u32 piece = scratch(20), list = scratch(8), frame = scratch(36);
  guest_write(piece, sprite_piece_drawn{0, 0, picture, pal, 0});
  wr32(list, piece);
  wr32(frame + offsetof(sprite_frame, pieces), list);
  const u32 slots = scratch(8), anims = scratch(8), set = scratch(20);
  wr32(slots, frame), wr32(anims, slots), wr32(set, anims);
  const u32 a = scratch(kActorBytes);
  actor* r = guest_rec<actor>(a);
  r->sprite_set = set;
  r->x = kX << 16, r->y = kY << 16;
  r->scale_x = 0x10000;
  // The ramp (mode 1: no sparks), its window seven colours into it after seven draws.
  constexpr u32 kDraws = 7;
  const u32 ramp = scratch(4 + 2 * 64);
  for (u32 i = 0; i < 63; ++i) wr16(ramp + 4 + 2 * i, ramp_colour(i));
  wr16(ramp + 4 + 2 * 63, kBurnRampEnd);
  burn_ramp_table.set(1, ramp);
  r->scale_y = 0x10000 + static_cast<i32>(kDraws) * 256;  // unscaled at the last draw
  burn_tree_start(a, 0);
  for (u32 n = 0; n < kDraws; ++n) {
    for (u32 y = 0; y < kHeight; ++y) guest_fill(vram + y * 2048, 0, 2 * kWidth);
    EXPECT_EQ(burn_draw_ramp(a, 1), 0u);
    screen_present(0);
    display_chain_flush(1);
  }
  // The override of the last draw: S 6, t 7: entries 1..6 ramp colours 6..11, then the palette.
  std::vector<u8> clut;
  for (u32 j = 0; j < 16; ++j) {
    const u16 want = j == 0 ? 0 : j < kDraws ? ramp_colour(kDraws - 1 + j - 1) : palette_colour(j);
    EXPECT_EQ(rd16(a + kOwnOverrideColours + 2 * j), want) << j;
    const auto c = rgb(want);
    clut.insert(clut.end(), c.begin(), c.end());
  }
  const std::string clut_png = png("clut", clut, 16, 1);
  const std::string want = dir.file("want.png");
  run({"convert", index_png, clut_png, "-interpolate", "Integer", "-clut", want});
  const auto diff =
      tov_test::run_process({tov_test::find_tool("compare"), "-metric", "AE", drawn("drawn"), want, "null:"});
  EXPECT_EQ(diff.err, "0");
}

}  // namespace
