// The video-memory model: modulation table, palette and page addressing, chain links.
#include "graphics/video_memory.h"

#include <gtest/gtest.h>

#include "graphics/display_packet.h"

namespace {

// Checks the packing arithmetic of colours, addresses and packet words against values worked out
// by hand. Table entries are row x texel, capped at 511, over 16: 15 x 31 = 465 gives 29.
TEST(VideoMemory, ModulationTable) {
  u8 t[kModulationTableBytes];
  colour_modulation_table_build(t);
  for (int n = 0; n < 32; ++n) EXPECT_EQ(t[16 * 32 + n], n);  // colour byte 128: identity row
  EXPECT_EQ(t[31 * 32 + 31], 31);                             // 961 > 511
  EXPECT_EQ(t[17 * 32 + 30], 31);                             // 510 / 16
  EXPECT_EQ(t[8 * 32 + 1], 0);
  EXPECT_EQ(t[15 * 32 + 31], 29);
  EXPECT_EQ(t[0], 0);
}

TEST(VideoMemory, PaletteAndPageAddressing) {
  // The low six bits count 16-colour steps and the rest the line: 0x20 x 16 = 512, 0x7820 >> 6 =
  // 480.
  EXPECT_EQ(vram_palette_offset(0x7820), 480u * kVramLineBytes + 512 * 2);
  EXPECT_EQ(vram_palette_word(512, 480), 0x7820);
  EXPECT_EQ(vram_page_offset(0x0015), 5u * 128 + 0x80000);
  EXPECT_EQ(vram_page_depth(0x0015), kDepth4);
  EXPECT_EQ(vram_page_depth(0x0180), kDepthNone);
  EXPECT_EQ(vram_flat_colour(255, 8, 16), 0x1F | 1 << 5 | 2 << 10);
  // Each channel is halved before adding, so 31 and 31 give 15 + 15 = 30.
  EXPECT_EQ(vram_blend(0x7FFF, 0x7FFF), 0x7BDE);
}

TEST(VideoMemory, ChainLinksAndDrawModeWords) {
  EXPECT_TRUE(chain_link_is_end(0xFFFFFF));
  EXPECT_TRUE(chain_link_is_end(0x12FFFFFF));  // a top byte set before closing still ends
  EXPECT_FALSE(chain_link_is_end(0x00480000));
  EXPECT_EQ(draw_mode_word(0, 1, 0x1A5), 0xE10003A5u);
  EXPECT_EQ(draw_mode_word(1, 1, 0), 0xE1000600u);
  EXPECT_EQ(packet_kind(0x2E), kPacketQuad);
  EXPECT_TRUE(packet_semi(0x66));
}

}  // namespace
