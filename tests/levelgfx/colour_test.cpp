// Colour maths: the conversions' own cases, every 15-bit colour against Python's colorsys, and
// palettes recoloured through them.
#include "game/render/colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "level_fixture.h"

namespace {

using levelgfx_test::LevelTest;

colour_hsv rgb(i32 r, i32 g, i32 b, i32 hue = -7) { return colour_hsv{r, g, b, hue, 0, 0}; }
colour_hsv hsv(i32 h, i32 s, i32 v) { return colour_hsv{0, 0, 0, h, s, v}; }

TEST(Colour, RgbToHsvCases) {
  struct row {
    colour_hsv in;
    i32 hue, saturation, value;
  };
  for (const row& r : {row{rgb(255, 0, 0), 360, 255, 255}, row{rgb(0, 255, 0), 120, 255, 255},
                       row{rgb(0, 0, 255), 240, 255, 255}, row{rgb(255, 255, 0), 60, 255, 255},
                       row{rgb(255, 128, 0), 30, 255, 255}, row{rgb(128, 128, 128), -7, 0, 128},
                       row{rgb(300, -5, 0), 360, 255, 255}, row{rgb(0, 0, 0), -7, 0, 0}}) {
    colour_hsv c = r.in;
    colour_rgb_to_hsv(c);
    SCOPED_TRACE(testing::Message() << r.in.red << "," << r.in.green << "," << r.in.blue);
    EXPECT_EQ(c.hue, r.hue);
    EXPECT_EQ(c.saturation, r.saturation);
    EXPECT_EQ(c.value, r.value);
    EXPECT_EQ(c.red, r.in.red);  // the channels are clamped, not rewritten
  }
}

TEST(Colour, HsvToRgbCases) {
  struct row {
    colour_hsv in;
    i32 r, g, b;
  };
  colour_hsv h0 = hsv(0, 200, 100), h330 = hsv(330, 200, 100);
  colour_hsv_to_rgb(h0);
  colour_hsv_to_rgb(h330);
  for (const row& r :
       {row{hsv(30, 255, 255), 255, 127, 0}, row{hsv(360, 200, 100), h0.red, h0.green, h0.blue},
        row{hsv(-30, 200, 100), h330.red, h330.green, h330.blue}, row{hsv(77, 0, 90), 90, 90, 90},
        row{hsv(120, 300, -4), 0, 0, 0}}) {
    colour_hsv c = r.in;
    colour_hsv_to_rgb(c);
    SCOPED_TRACE(r.in.hue);
    EXPECT_EQ(c.red, r.r);
    EXPECT_EQ(c.green, r.g);
    EXPECT_EQ(c.blue, r.b);
    EXPECT_EQ(c.hue, r.in.hue);  // hue, saturation and value are not written
  }
  // Outside one step of the range: all three channels are q.
  colour_hsv far = hsv(800, 255, 255);
  colour_hsv_to_rgb(far);
  EXPECT_EQ(far.red, far.green);
  EXPECT_EQ(far.green, far.blue);
}

// Hue within 1.5 degrees (on the circle, where the saturation is not 0), saturation within 1,
// value exact; back to red, green and blue within kRoundTrip of each channel (the sector
// position is kept in 0..250 and every step truncates).
constexpr int kRoundTrip = 6;
TEST(Colour, EveryColourAgreesWithColorsys) {
  const std::string cmd = "python3 " + std::string(TOV_SOURCE_DIR) + "/tests/levelgfx/colorsys_table.py";
  FILE* in = popen(cmd.c_str(), "r");
  ASSERT_NE(in, nullptr);
  int r, g, b, n = 0, worst = 0;
  double h, s, v;
  while (std::fscanf(in, "%d %d %d %lf %lf %lf", &r, &g, &b, &h, &s, &v) == 6) {
    ++n;
    colour_hsv c = rgb(r, g, b, 0);
    colour_rgb_to_hsv(c);
    ASSERT_GE(c.hue, 0);
    ASSERT_LE(c.hue, 360);
    ASSERT_LE(std::abs(c.saturation - s), 1.0) << r << " " << g << " " << b;
    ASSERT_EQ(c.value, static_cast<int>(std::lround(v))) << r << " " << g << " " << b;
    if (c.saturation > 0) {
      const double d = std::fmod(std::abs(c.hue - h), 360.0);
      ASSERT_LE(std::min(d, 360 - d), 1.5) << r << " " << g << " " << b;
    }
    colour_hsv back = c;
    colour_hsv_to_rgb(back);
    for (int ch : {back.red, back.green, back.blue}) {
      ASSERT_GE(ch, 0);
      ASSERT_LE(ch, 255);
    }
    worst = std::max({worst, std::abs(back.red - r), std::abs(back.green - g), std::abs(back.blue - b)});
  }
  pclose(in);
  EXPECT_LE(worst, kRoundTrip);
  EXPECT_EQ(n, 32768);
}

class PaletteAdjust : public LevelTest {
 protected:
  // A palette of 16 or 256 colours: the header word, then the colours.
  u32 colours(bool big, std::vector<u16> first) {
    const u32 count = big ? 256 : 16;
    const u32 block = scratch(4 + 2 * count);
    wr32(block, big ? 0xFFFF0001u : 0xFFFF0000u);
    for (size_t i = 0; i < first.size(); ++i) wr16(block + 4 + 2 * static_cast<u32>(i), first[i]);
    return block + 4;
  }
  std::vector<u16> adjust(u32 source, u32 count, i32 shift, i32 sat, i32 val) {
    const u32 dest = colours(count == 256, std::vector<u16>(count, 0x1234));
    wr32(dest - 4, 0x00050002);
    palette_adjust_hsv(source, dest, static_cast<u32>(shift), static_cast<u32>(sat), static_cast<u32>(val));
    header_ = rd32(dest - 4);
    std::vector<u16> out;
    for (u32 i = 0; i < count; ++i) out.push_back(rd16(dest + 2 * i));
    return out;
  }
  u32 header_ = 0;
};

TEST_F(PaletteAdjust, Cases) {
  const u32 src = colours(false, {0x001F, 0, 0x7FFF, 0x03E0});
  // Nothing to change: only the header word (pool copied, not resident).
  EXPECT_EQ(adjust(src, 16, 0, 0, 0)[0], 0x1234);
  EXPECT_EQ(header_, 0xFFFFFF00u);
  const std::vector<u16> green = adjust(src, 16, 120, 0, 0);
  EXPECT_EQ(green[0], 0x83E0);
  EXPECT_EQ(green[1], 0);
  EXPECT_EQ(green[2], 0xFFFF);  // white stays white, marked
  const std::vector<u16> black = adjust(src, 16, 0, 0, -100);
  EXPECT_EQ(black[0], 0x8000);
  EXPECT_EQ(black[2], 0x8000);
  EXPECT_EQ(black[1], 0);
  for (u16 c : adjust(src, 16, 0, -100, 0)) {
    if (c == 0) continue;
    EXPECT_EQ(c & 0x8000, 0x8000);
    EXPECT_EQ(c & 31, (c >> 5) & 31);
    EXPECT_EQ(c & 31, (c >> 10) & 31);
  }
  // A 256-colour source: every entry.
  const u32 big = colours(true, std::vector<u16>(256, 0x001F));
  const std::vector<u16> all = adjust(big, 256, 120, 0, 0);
  EXPECT_EQ(header_, 0xFFFFFF01u);
  EXPECT_EQ(all[255], 0x83E0);
}

}  // namespace
