// The font: loading and refusing font files, glyph packets and their advance, measuring, the
// player's in-between shift, and printing formatted lines.
#include "game/render/font.h"

#include <gtest/gtest.h>

#include "font_builder.h"
#include "game/actors/actor_words.h"
#include "game/platform/memory.h"
#include "game/render/fade.h"
#include "game/render/text_format.h"
#include "graphics/game_words.h"
#include "graphics/video_memory.h"
#include "render_fixture.h"

namespace {

using render_test::font_file;
using render_test::font_file_spec;
using render_test::g_neighbours;

// Each test gets its own video memory and font record and starts with no current font, so what a
// load uploads or sets can be read back directly.
class Font : public render_test::RenderTest {
 protected:
  u32 vram = 0, record = 0;
  void SetUp() override {
    RenderTest::SetUp();
    vram = scratch(kVramBytes);
    video_memory_pointer = vram;
    // Puts the tint back to neutral; the red of 128 expected in the glyph packets relies on it.
    fade_reset();
    current_font = 0;
    record = scratch(sizeof(font_record));
  }
  // Loads a font file into `font` through the whole-member read.
  void load(const std::vector<u8>& file, u32 font) {
    u32 block = 0;
    if (!file.empty()) {
      block = mem_alloc(static_cast<u32>(file.size()));
      ASSERT_NE(block, 0u);
      guest_copy_in(block, file.data(), file.size());
    }
    // The block is what font_load receives as the member it asks for. An empty file leaves it 0,
    // which stands for a member that could not be had.
    g_neighbours.member_block = block;
    font_load(font, 0x1234, 1);
  }
  // Keeps only the packets whose code byte, at offset 7, is a sprite's, so draw-mode packets drop
  // out. Chain order is kept, so index i is the i-th glyph drawn.
  static std::vector<sprite_packet> glyphs(u32 head) {
    std::vector<sprite_packet> out;
    for (u32 p : chain(head))
      if (rd8(p + 7) == kPacketSprite) out.push_back(guest_read<sprite_packet>(p));
    return out;
  }
  // Reads through current_font, so a font must be loaded first, and c must be 32 or above: 'A'
  // (65) is entry 33, 264 bytes into the table.
  static glyph_entry entry(char c) {
    return guest_read<glyph_entry>(guest_rec<font_record>(current_font)->file + kFontGlyphs + 8 * (c - 32));
  }
};

TEST_F(Font, LoadFillsTheRecordAndUploadsThePicture) {
  const std::vector<u8> file = font_file();
  load(file, record);
  EXPECT_EQ(g_neighbours.last_file, 0x1234u);
  EXPECT_EQ(g_neighbours.last_member, 1u);
  const font_record f = guest_read<font_record>(record);
  EXPECT_NE(f.file, 0u);
  EXPECT_EQ(f.palette, f.file + 4);
  EXPECT_EQ(f.first, 32);
  EXPECT_EQ(f.last, 127);
  EXPECT_EQ(f.spacing, -1);
  EXPECT_EQ(current_font.get(), record);
  // These place the picture within its texture page: page 0x1F starts at (960, 256), and 192
  // texels at four to a unit are 48 units, giving x 1008 and y 256 + 128 = 384.
  EXPECT_EQ((std::vector<u32>{font_texel_u, font_texel_v, font_page}), (std::vector<u32>{192, 128, 0x1F}));
  // Row 5 of the picture at (1008, 389): 16 units of 4 texels.
  EXPECT_EQ(std::memcmp(guest_host(vram + 389 * 2048 + 1008 * 2), &file[kFontPixels + 5 * 32], 32), 0);
  // The slots under it are withdrawn for good.
  const vram_slot s = slot(picture_slot(43 * 15 + 12));  // x 1008, y 384
  EXPECT_EQ(s.next, 0u);
  EXPECT_EQ(s.previous, 0u);
  // A second font replaces the picture, not the current font.
  const u32 other = scratch(sizeof(font_record));
  load(font_file(), other);
  EXPECT_EQ(current_font.get(), record);
  font_free(other);
  font_free(record);
}

TEST_F(Font, DamagedFontsAreRefused) {
  struct row {
    const char* name;
    std::vector<u8> file;
  };
  font_file_spec wide, tall, empty;
  // Each size is just past its limit. The width of 0 gives a file with no pixel bytes at all, so
  // it must be refused for its size and not for missing data.
  wide.width = 66;
  tall.height = 130;
  empty.width = 0;
  std::vector<u8> cut = font_file();
  // The default 64 x 120 picture takes 3840 bytes; one byte less must already be refused.
  cut.resize(cut.size() - 1);
  // The 500-byte file cannot hold even the 96 glyph entries, which take 768 bytes.
  const row rows[] = {
      {"no member", {}},
      {"shorter than its glyph table", std::vector<u8>(500, 1)},
      {"wider than 64", font_file(wide)},
      {"taller than 128", font_file(tall)},
      {"no picture", font_file(empty)},
      {"shorter than its picture", cut},
  };
  for (const row& r : rows) {
    // Cleared for each row so that the zero expected at (1008, 384) proves this load uploaded
    // nothing; font_file never writes a zero pixel byte.
    guest_fill(vram, 0, kVramBytes);
    testing::internal::CaptureStderr();
    load(r.file, record);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[font] member 1 of the font file"), std::string::npos) << r.name << ": " << err;
    EXPECT_EQ(guest_rec<font_record>(record)->file, 0u) << r.name;
    EXPECT_EQ(current_font.get(), 0u) << r.name;
    EXPECT_EQ(rd16(vram + 384 * 2048 + 1008 * 2), 0) << r.name;
    EXPECT_NE(slot(picture_slot(43 * 15 + 12)).previous, 0u) << r.name;  // not reserved
  }
  // Text with no usable font draws nothing at all.
  current_font = record;
  // The record's file is still 0 after the last refusal, and that alone must stop both drawing and
  // measuring.
  text_draw_string(0, 0, text("HI"), 0);
  EXPECT_TRUE(chain(current_chain_head(0)).empty());
  EXPECT_EQ(text_width(text("HI")), 0u);
}

TEST_F(Font, GlyphsAdvanceByTheirWidthsLessOne) {
  load(font_file(), record);
  // Eleven characters give nine glyphs: the newline and 0x80 are skipped, and lower-case letters
  // are drawn with the capitals' entries. The letter after \x80 must not be a hex digit, or the
  // escape would swallow it.
  text_draw_string(10 << 16, static_cast<u32>(-(3 << 16)), text("AbC\ndEfgH\x80I"), 0);
  const std::vector<sprite_packet> first = glyphs(current_chain_head(0));
  ASSERT_EQ(first.size(), 9u);
  const std::string shown = "ABCDEFGHI";
  // The pen in whole pixels: 'A' is 6 wide, so 'B' starts at 10 + 5 = 15.
  i32 x = 10;
  for (size_t i = 0; i < shown.size(); ++i) {
    const glyph_entry g = entry(shown[i]);
    EXPECT_EQ(first[i].x, x) << i;
    EXPECT_EQ(first[i].y, -3);
    EXPECT_EQ(first[i].u, static_cast<u8>(g.u + 192)) << i;
    EXPECT_EQ(first[i].v, static_cast<u8>(g.v + 128)) << i;
    EXPECT_EQ(first[i].width, g.width);
    EXPECT_EQ(first[i].height, g.height);
    EXPECT_EQ(first[i].head.code, kPacketSprite);
    EXPECT_EQ(first[i].head.red, 128);
    x += g.width - 1;
  }
  EXPECT_EQ(text_position_x.get(), x);
  // Measured as stored: lower-case entries are 2 wider here; skipped bytes count nothing.
  i32 stored = 0;
  for (char c : std::string("AbCdEfgHI")) stored += entry(c).width - 1;
  EXPECT_EQ(text_width(text("AbC\ndEfgH\x80I")), static_cast<u32>(stored) << 16);
  // The glyphs drawn advance 36 pixels and the stored widths sum to 37. Other letters or another
  // lower_extra could make the two equal, and this check would then fail.
  EXPECT_NE(stored, x - 10);
  EXPECT_EQ(text_width(text("")), 0u);
  // The pair of draw-mode packets first, selecting the font's page.
  const u32 mode = chain(inbetween_chain_head(0))[0];
  EXPECT_EQ(rd32(mode + 4), draw_mode_word(0, 1, 0x1F));
  EXPECT_EQ(draw_mode_cache.get(), 0x1F);
}

TEST_F(Font, AnEmptyStringWritesOnlyTheDrawModePair) {
  load(font_file(), record);
  const u32 before = packet_arena_next;
  text_draw_string(0, 0, text(""), 0);
  // The pair comes first in the arena, the palette's upload (a first fetch) after it.
  EXPECT_EQ(chain(current_chain_head(0))[0], before);
  EXPECT_GT(packet_arena_next - before, 24u);
  // The upload takes arena space but is linked into neither chain, so each holds a single packet.
  EXPECT_EQ(chain(current_chain_head(0)).size(), 1u);
  EXPECT_EQ(chain(inbetween_chain_head(0)).size(), 1u);
  EXPECT_EQ(rd8(chain(current_chain_head(0))[0] + 7), kPacketDrawMode);
}

TEST_F(Font, SecondCopiesFollowThePlayersShift) {
  load(font_file(), record);
  const u32 actor = scratch(516);
  player_actor = actor;
  frame_counter = 50;
  // One less than frame_counter marks the actor as drawn in the previous frame, which makes the
  // old position in the next two words usable for the shift.
  wr32(actor + 500, 49);
  wr32(actor + 504, 100 << 16);
  wr32(actor + 508, 40 << 16);
  wr32(actor + 120, 106 << 16);  // 6 pixels right
  wr32(actor + 124, 40 << 16);
  // Half the player's movement less this step is the shift: 6 / 2 - 2 = 1 pixel, subtracted from
  // the second copy's x. Vertically both parts are 0.
  view_half_step_x = 2;
  view_half_step_y = 0;
  text_draw_string(20 << 16, 30 << 16, text("AB"), 0);
  const std::vector<sprite_packet> first = glyphs(current_chain_head(0));
  const std::vector<sprite_packet> second = glyphs(inbetween_chain_head(0));
  ASSERT_EQ(second.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(second[i].x, first[i].x - 1);  // sx = 3 - 2
    EXPECT_EQ(second[i].y, first[i].y);
  }
  // Not drawn in the previous frame: no shift.
  wr32(actor + 500, 47);
  text_draw_string(20 << 16, 30 << 16, text("A"), 0);
  // The glyphs of "AB" are still in this chain, so the new one is the last; it keeps the x of 20
  // it was drawn at.
  EXPECT_EQ(glyphs(inbetween_chain_head(0)).back().x, 20);
}

TEST_F(Font, PrintFormatsTheLine) {
  wr8(number_zero_text, '0');
  load(font_file(), record);
  text_print(5 << 16, 6 << 16, text("%03d%s"), {7, text("!")});
  // The line is "007!", one glyph for each character.
  EXPECT_EQ(glyphs(current_chain_head(0)).size(), 4u);
  text_print(0, 0, text("%s"), {text(std::string(150, 'A'))});
  // The 150 letters are cut to 99 glyphs, added to the four already in the chain.
  EXPECT_EQ(glyphs(current_chain_head(0)).size(), 4u + 99u);
}

}  // namespace
