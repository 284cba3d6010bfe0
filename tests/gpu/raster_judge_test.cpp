// The host's packet rasterizer as an independent judge of the game's sprite and fill
// rasterizers: the same random packets drawn into a 320x224 world target and into video
// memory must leave the target equal to the display area, pixel for pixel.
#include <gtest/gtest.h>

#include <random>

#include "game/gpu/sprite_raster.h"
#include "graphics/raster.h"
#include "raster_world.h"

namespace {

using namespace raster_world;

// Starts a host target and the display area from the same pixels, then sends 400 random sprites,
// rectangles and squares through both rasterizers and compares the whole area after each one. Both
// read the same textures, palettes and modulation table, but clip, page and blending reach them by
// separate routes and must be set alike. Drawing accumulates, so later packets blend over earlier
// results.
class RasterJudge : public RasterWorld {};

TEST_F(RasterJudge, HostRasterizerAgreesOnSpritesAndFills) {
  std::mt19937 rng(32);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  u8* vm = guest_host(vram);
  // Roughly a sixth of the bytes are forced to 0, so zero texels and palette entries turn up more
  // often.
  for (u32 i = 0; i < kVramBytes; ++i) vm[i] = pick(0, 5) ? static_cast<u8>(rng()) : 0;
  set_clip(kScreenClip);

  tov_raster_target* target = tov_raster_create(kHistoryWidth, kHistoryHeight);
  ASSERT_NE(target, nullptr);
  u16* pixels = tov_raster_pixels(target);
  for (int y = 0; y < kHistoryHeight; ++y)
    for (int x = 0; x < kHistoryWidth; ++x) pixels[y * kHistoryWidth + x] = px(x, y + 8);
  const std::vector<u16> before(pixels, pixels + kHistoryPixels);

  tov_raster_state st = {};
  st.video_memory = vm;
  st.modulation_table = guest_host(colour_modulation_table.addr);
  st.clip_x0 = 0, st.clip_x1 = 320, st.clip_y0 = 8, st.clip_y1 = 232;
  st.screen_kind = kScreenWorld;

  static constexpr u8 kColours[] = {128, 127, 0, 255, 8, 200};
  auto colour = [&]() -> u8 { return pick(0, 2) ? kColours[pick(0, 5)] : static_cast<u8>(rng()); };
  using member = void (*)(u32);
  static constexpr member kSprites[2][3] = {
      {raster_sprite_4bit, raster_sprite_8bit, raster_sprite_15bit},
      {raster_sprite_4bit_semi, raster_sprite_8bit_semi, raster_sprite_15bit_semi}};
  int kinds[3] = {};
  for (int round = 0; round < 400; ++round) {
    const u8 r = colour(), g = pick(0, 3) ? colour() : r, b = pick(0, 3) ? colour() : r;
    const bool semi = pick(0, 1);
    const int kind = pick(0, 2);
    ++kinds[kind];
    std::string what;
    if (kind == 0) {
      const u32 depth = static_cast<u32>(pick(0, 2));
      const u32 page_x = static_cast<u32>(pick(0, 15));
      page(page_x, 1, depth);
      st.page = page_word(page_x, 1, depth);
      const int w = pick(-2, 120), h = pick(-2, 100);
      const int u = pick(0, std::max(0, 256 - w)), v = pick(0, std::max(0, 256 - h));
      const u16 clut =
          vram_palette_word(16 * static_cast<u32>(pick(0, 48)), static_cast<u32>(pick(232, 255)));
      const u32 p = sprite(pick(-60, 330), pick(-60, 250), u, v, w, h, clut, r, g, b);
      // The host reads blending from the packet's code byte, while the game side gets it from the
      // choice of function below.
      if (semi) wr8(p + 7, kPacketSprite | kPacketSemi);
      kSprites[semi][depth](p);
      tov_raster_packet(target, guest_rec<display_packet>(p), &st);
      what = "sprite depth " + std::to_string(depth);
    } else {
      const int x = pick(-60, 330), y = pick(-60, 250);
      static constexpr u8 kSquares[] = {kPacketSquare1, kPacketSquare8, kPacketSquare16};
      const u8 code = kind == 1 ? static_cast<u8>(kPacketRect) : kSquares[pick(0, 2)];
      const int size = square_packet_size(code);
      // A square's size follows from its code alone; a rectangle may get a zero or negative size,
      // which both sides must treat alike.
      const int w = kind == 1 ? pick(-3, 340) : size, h = kind == 1 ? pick(-3, 240) : size;
      rect_packet rp = {};
      rp.head = {kChainEnd, r, g, b, static_cast<u8>(code | (semi ? kPacketSemi : 0))};
      rp.x = static_cast<i16>(x), rp.y = static_cast<i16>(y);
      rp.width = static_cast<i16>(w), rp.height = static_cast<i16>(h);
      const u32 p = put(&rp, sizeof rp);
      raster_fill_rect(x, y, w, h, vram_flat_colour(r, g, b), semi ? 2 : 0);
      tov_raster_packet(target, guest_rec<display_packet>(p), &st);
      what = kind == 1 ? "rectangle" : "square";
    }
    for (int y = 0; y < kHistoryHeight; ++y)
      for (int x = 0; x < kHistoryWidth; ++x)
        ASSERT_EQ(pixels[y * kHistoryWidth + x], px(x, y + 8))
            << "round " << round << ", " << what << (semi ? " semi" : "") << ", colour " << int(r) << ","
            << int(g) << "," << int(b) << ", pixel (" << x << ", " << y + 8 << ")";
  }
  // Equal images would also result if neither side drew, so over half the pixels must have
  // changed.
  int changed = 0;
  for (int i = 0; i < kHistoryPixels; ++i) changed += pixels[i] != before[i];
  EXPECT_GT(changed, kHistoryPixels / 2);
  tov_raster_destroy(target);
  EXPECT_GT(kinds[0], 100);
  EXPECT_GT(kinds[1] + kinds[2], 200);
}

}  // namespace
