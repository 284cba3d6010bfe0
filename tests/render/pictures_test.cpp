// Whole frames judged by ImageMagick: sprite pictures read from PNG files, emitted plain and
// mirrored, made resident, uploaded at the flush and drawn by the game's own rasterizers; a
// line of text against the font picture's glyph crops; the static backdrop against a tiling of
// its noise picture; and a fade looked at frame by frame.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/pe_build.h"
#include "font_builder.h"
#include "game/gpu/chain.h"
#include "game/platform/memory.h"
#include "game/render/fade.h"
#include "game/render/font.h"
#include "game/render/screen.h"
#include "game/render/sprite_piece.h"
#include "graphics/video_memory.h"
#include "road_picture.h"
#include "support/picture.h"
#include "support/process.h"

namespace {

using tov_test::differing;

using render_test::g_neighbours;
using render_test::palette_colour;
using render_test::rect_spec;
using render_test::rgb;

constexpr u32 kWidth = render_test::kRoadWidth, kHeight = render_test::kRoadHeight;

class Pictures : public render_test::RoadPictureTest {
 protected:
  // ImageMagick's decoding of a PNG: RGBA bytes.
  static std::vector<u8> read_png(const std::string& file) {
    const auto r = tov_test::run_process({tov_test::find_tool("convert"), file, "-depth", "8", "rgba:-"});
    EXPECT_EQ(r.status, 0) << r.err;
    return std::vector<u8>(r.out.begin(), r.out.end());
  }
  // The frame in video memory (lines 0..239, x below 320) as a PNG.
  std::string frame(const std::string& name) {
    std::vector<u8> rgba;
    for (u32 y = 0; y < kHeight; ++y)
      for (u32 x = 0; x < kWidth; ++x) {
        const auto c = rgb(rd16(vram + y * 2048 + 2 * x) & 0x7FFF);
        rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
      }
    return png(name, rgba, kWidth, kHeight);
  }
  // Pixels of the frame that are not black: something to compare.
  u32 painted() const {
    u32 n = 0;
    for (u32 y = 0; y < kHeight; ++y)
      for (u32 x = 0; x < kWidth; ++x) n += (rd16(vram + y * 2048 + 2 * x) & 0x7FFF) != 0;
    return n;
  }
  // One frame: flush the chains (uploads, then the drawing of the in-between chain).
  static void draw_frame() {
    screen_present(0);
    display_chain_flush(1);
  }
};

// A picture made as a PNG: each texel's colour is a palette index; index 0 is transparent.
struct png_picture {
  u32 w, h, depth;
  bool packed;
  std::string file;
};

TEST_F(Pictures, SpritePiecesPlainAndMirrored) {
  // The 16- and 256-colour palettes share their first 16 colours.
  const u32 pal16 = palette(false), pal256 = palette(true);
  for (u32 i = 0; i < 256; ++i) {
    if (i < 16) wr16(pal16 + 2 * i, palette_colour(i));
    wr16(pal256 + 2 * i, palette_colour(i % 16));
  }
  std::vector<png_picture> pics = {{24, 20, 0, false, ""}, {20, 16, 1, true, ""}, {16, 24, 0, true, ""}};
  for (size_t n = 0; n < pics.size(); ++n) {
    png_picture& p = pics[n];
    std::vector<u8> rgba;
    for (u32 y = 0; y < p.h; ++y)
      for (u32 x = 0; x < p.w; ++x) {
        const u32 i = (x * (n + 1) + y * 3 + x * y) % 16;
        const auto c = rgb(palette_colour(i));
        rgba.insert(rgba.end(), {c[0], c[1], c[2], static_cast<u8>(i ? 255 : 0)});
      }
    p.file = png("picture" + std::to_string(n), rgba, p.w, p.h);
  }
  // Each PNG, as ImageMagick reads it, becomes a sprite_picture of palette indices.
  std::vector<u32> records;
  for (const png_picture& p : pics) {
    const std::vector<u8> rgba = read_png(p.file);
    ASSERT_EQ(rgba.size(), 4u * p.w * p.h);
    const rect_spec r{static_cast<u8>(p.w), static_cast<u8>(p.h), 0, 0};
    std::vector<u8> bytes(render_test::rect_bytes(r, p.depth), 0);
    const u32 w8 = (p.w + 7) & ~7u;
    for (u32 y = 0; y < p.h; ++y)
      for (u32 x = 0; x < p.w; ++x) {
        const u8* c = &rgba[4 * (y * p.w + x)];
        u32 index = 0;
        for (u32 i = 1; i < 16 && c[3]; ++i)
          if (rgb(palette_colour(i)) == std::array<u8, 3>{c[0], c[1], c[2]}) index = i;
        if (p.depth == 1)
          bytes[y * w8 + x] = static_cast<u8>(index);
        else
          bytes[y * w8 / 2 + x / 2] |= static_cast<u8>(index << (4 * (x & 1)));
      }
    records.push_back(picture(p.depth, {r}, {bytes}, p.packed));
  }
  struct placed {
    size_t picture;
    i16 x, y;
    u32 flips;
  };
  const placed placements[] = {
      {0, 10, 10, 0},       {0, 80, 10, kFlipX}, {1, 10, 60, 0},       {1, 80, 60, kFlipX},
      {1, 150, 60, kFlipY}, {2, 10, 120, 0},     {2, 80, 120, kFlipY}, {0, 200, 150, kFlipX | kFlipY},
  };
  for (const placed& p : placements)
    sprite_emit_piece(records[p.picture], static_cast<u32>(p.x), static_cast<u32>(p.y),
                      pics[p.picture].depth == 1 ? pal256 : pal16, 0, p.flips, 0, 0);
  draw_frame();
  EXPECT_GT(painted(), 2000u);
  // The same frame composed by ImageMagick: mirrored pictures lie to the left of (flop) or
  // above (flip) their origin.
  std::vector<std::string> args = {"convert", "-size", "320x240", "xc:black"};
  for (const placed& p : placements) {
    const png_picture& pic = pics[p.picture];
    args.push_back("(");
    args.push_back(pic.file);
    if (p.flips & kFlipX) args.push_back("-flop");
    if (p.flips & kFlipY) args.push_back("-flip");
    args.push_back(")");
    const i32 x = (p.flips & kFlipX) ? p.x - static_cast<i32>(pic.w) : p.x;
    const i32 y = (p.flips & kFlipY) ? p.y - static_cast<i32>(pic.h) : p.y;
    args.insert(args.end(), {"-geometry", "+" + std::to_string(x) + "+" + std::to_string(y), "-composite"});
  }
  const std::string want = dir.file("want.png");
  args.push_back(want);
  run(args);
  EXPECT_EQ(differing(frame("frame"), want), "0");
}

TEST_F(Pictures, TextLineIsTheGlyphCropsAtTheirAdvance) {
  const std::vector<u8> file = render_test::font_file();
  const u32 block = mem_alloc(static_cast<u32>(file.size()));
  guest_copy_in(block, file.data(), file.size());
  // The font's colours are the test palette's.
  for (u32 i = 0; i < 16; ++i) wr16(block + kFontPalette + 2 * i, palette_colour(i));
  g_neighbours.member_block = block;
  const u32 record = scratch(sizeof(font_record));
  current_font = 0;
  font_load(record, 1, 1);
  const std::string line = "Tov 42!";
  text_draw_string(30 << 16, 100 << 16, text(line), 0);
  draw_frame();
  EXPECT_GT(painted(), 100u);
  // The font picture as a PNG, then each glyph cropped from it and placed.
  const u32 fw = 64, fh = 120;
  std::vector<u8> rgba;
  for (u32 y = 0; y < fh; ++y)
    for (u32 x = 0; x < fw; ++x) {
      const u32 i = (rd8(block + kFontPixels + y * fw / 2 + x / 2) >> (4 * (x & 1))) & 15;
      const auto c = rgb(palette_colour(i));
      rgba.insert(rgba.end(), {c[0], c[1], c[2], static_cast<u8>(i ? 255 : 0)});
    }
  const std::string font_png = png("font", rgba, fw, fh);
  std::vector<std::string> args = {"convert", "-size", "320x240", "xc:black"};
  i32 x = 30;
  for (char ch : line) {
    const char c = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
    const glyph_entry g = guest_read<glyph_entry>(block + kFontGlyphs + 8 * (c - 32));
    args.insert(args.end(), {"(", font_png, "-crop",
                             std::to_string(g.width) + "x" + std::to_string(g.height) + "+" +
                                 std::to_string(g.u) + "+" + std::to_string(g.v),
                             "+repage", ")", "-geometry", "+" + std::to_string(x) + "+100", "-composite"});
    x += g.width - 1;
  }
  const std::string want = dir.file("want.png");
  args.push_back(want);
  run(args);
  EXPECT_EQ(differing(frame("frame"), want), "0");
  font_free(record);
}

class StaticPictures : public Pictures {
 protected:
  void SetUp() override {
    Pictures::SetUp();
    sprite_picture rec{};
    rec.width = 64 << 16;
    rec.height = 32 << 16;
    rec.slot = -1;
    guest_write(static_picture, rec);
    guest_write(static_picture + 20, sprite_picture_rect{kStaticPixels, 64, 32, 0, 0});
    static_noise_state = 12345;
    static_palette_index = 0;
    const u32 pal = palette(false);
    for (u32 i = 0; i < 16; ++i) wr16(pal + 2 * i, palette_colour(i));
    wr32(static_palette_table, pal - 4);
  }
  // The noise picture as the game made it, as a PNG.
  std::string noise_png() {
    std::vector<u8> rgba;
    for (u32 y = 0; y < 32; ++y)
      for (u32 x = 0; x < 64; ++x) {
        const u32 i = (rd8(static_picture + kStaticPixels + y * 32 + x / 2) >> (4 * (x & 1))) & 15;
        const auto c = rgb(palette_colour(i));
        rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
      }
    return png("noise", rgba, 64, 32);
  }
};

TEST_F(StaticPictures, StaticBackdropIsATilingOfTheNoise) {
  backdrop_draw(0);
  backdrop_make_static();
  backdrop_draw(0);
  draw_frame();
  EXPECT_GT(painted(), 60000u);
  const std::string want = dir.file("want.png");
  // Colour 0 texels are not drawn: the black canvas shows through them, as in the frame.
  run({"convert", "-size", "320x256", "tile:" + noise_png(), "-crop", "320x240+0+0", "+repage", want});
  EXPECT_EQ(differing(frame("frame"), want), "0");
}

TEST_F(StaticPictures, AFadeToBlackFrameByFrame) {
  backdrop_make_static();
  backdrop_draw(0);
  draw_frame();
  const std::string first = frame("fade0");
  // Four frames of a fade to black, each a darker modulation of the first.
  fade_start(4, 0, 0, 0, 0, 0, 0);
  const u32 head = last_drawn_chain;
  u8 old[3] = {128, 128, 128};
  for (int n = 1; n <= 4; ++n) {
    fade_step();
    const u8 now[3] = {screen_tint_red, screen_tint_green, screen_tint_blue};
    fade_recolour(head, old, now);
    for (u32 c = 0; c < 3; ++c) old[c] = now[c] ? now[c] : 1;
    guest_fill(vram, 0, 2048 * kHeight);
    display_chain_draw(head);
    const std::string seen = frame("fade" + std::to_string(n));
    // Under a tint t the texels are modulated by t / 128 (the game's modulation table), which
    // ImageMagick's -fx reproduces on the 5-bit channels.
    const std::string want = dir.file("want" + std::to_string(n) + ".png");
    const double k = now[0] / 128.0;
    run({"convert", first, "-fx", "floor(floor(u*255/8+0.0001)*" + std::to_string(k) + "+0.0001)*8/255",
         want});
    EXPECT_EQ(differing(seen, want), "0") << n;
  }
  EXPECT_EQ(screen_tint.get(), 0u);
}

}  // namespace
