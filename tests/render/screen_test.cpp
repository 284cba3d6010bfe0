// Screen set-up, the banner, the backdrop's clear colour and static grid, and the noise.
#include "game/render/screen.h"

#include <gtest/gtest.h>

#include <sstream>

#include "fixtures/pe_build.h"
#include "game/gpu/vram_lib.h"
#include "game/render/fade.h"
#include "game/render/sprite_piece.h"
#include "graphics/game_words.h"
#include "graphics/video_memory.h"
#include "render_fixture.h"
#include "support/process.h"

namespace {

using render_test::g_neighbours;

// Fixture that puts the static picture, its noise seed and its palette in place before each test.
// The tests judge packets, uploads and settings records read back from memory; the packet handler
// set by the base class draws nothing.
class Screen : public render_test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The static picture: one 64x32 4-bit rectangle, its pixels right after its entry.
    sprite_picture rec{};
    rec.width = 64 << 16;
    rec.height = 32 << 16;
    // Slot -1 marks the picture as not resident, so the first grid has to queue its upload.
    rec.slot = -1;
    guest_write(static_picture, rec);
    guest_write(static_picture + 20, sprite_picture_rect{kStaticPixels, 64, 32, 0, 0});
    // A seed of 1 gives the known sequence checked below; from 0 the recurrence would yield only
    // zeros.
    static_noise_state = 1;
    static_palette_index = 1;
    // Index 1 selects the entry at byte 4. The entry holds the palette block's address, which lies
    // 4 bytes before the handle that palette() returns.
    wr32(static_palette_table + 4, palette(false) - 4);
    fade_reset();
  }
  static std::vector<u16> noise_words() {
    std::vector<u16> out(kStaticWords);
    for (u32 i = 0; i < kStaticWords; ++i) out[i] = rd16(static_picture + kStaticPixels + 2 * i);
    return out;
  }
  // Command codes of a chain's packets in order: byte 7 is the top byte of the word after the
  // link.
  static std::vector<u8> codes(u32 head) {
    std::vector<u8> out;
    for (u32 p : chain(head)) out.push_back(rd8(p + 7));
    return out;
  }
};

TEST_F(Screen, NoiseFollowsTheGamesRecurrence) {
  backdrop_make_static();
  const std::vector<u16> w = noise_words();
  // Each word is the low half of the state before it advances: 15625 * 125 = 1953125, stored as
  // 1953125 - 29 * 65536 = 52581. The next product, 244140625, leaves 870964 modulo 2796203,
  // stored as 18996.
  EXPECT_EQ(std::vector<u16>(w.begin(), w.begin() + 5), (std::vector<u16>{1, 125, 15625, 52581, 18996}));
  // Two pictures' worth, against the same recurrence written in Python (32-bit signed product,
  // remainder with the product's sign).
  backdrop_make_static();
  // The second picture must carry on from the state the first one left, so both together match one
  // unbroken run of 1024 steps.
  std::vector<u16> both = w;
  const std::vector<u16> w2 = noise_words();
  both.insert(both.end(), w2.begin(), w2.end());
  const char* script =
      "s = 1\n"
      "out = []\n"
      "for _ in range(1024):\n"
      "    out.append(s & 0xFFFF)\n"
      "    p = (s * 125) & 0xFFFFFFFF\n"
      "    p = p - (1 << 32) if p >= (1 << 31) else p\n"
      "    s = abs(p) % 2796203 * (1 if p >= 0 else -1)\n"
      "print(' '.join(map(str, out)))\n"
      "print(s)\n";
  const auto r = tov_test::run_process({tov_test::find_tool("python3"), "-c", script});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(r.out);
  for (size_t i = 0; i < both.size(); ++i) {
    u32 v = 0;
    in >> v;
    ASSERT_EQ(both[i], v) << i;
  }
  i64 state = 0;
  in >> state;
  // The words show only the low 16 bits; this compares the whole state, sign included.
  EXPECT_EQ(static_noise_state.get(), state);
}

TEST_F(Screen, SameColourWithoutStaticDrawsNothingAndRecordsTheTails) {
  backdrop_draw(0x7C1F);
  // 0x7C1F has red and blue at 31 and green at 0; each 5-bit channel is shifted left by 3, so 31
  // becomes 0xF8. Both buffers' records must take the colour.
  EXPECT_EQ(rd8(draw_settings_records[0] + kDrawSettingsClearColour), 0xF8);
  EXPECT_EQ(rd8(draw_settings_records[1] + kDrawSettingsClearColour + 1), 0);
  EXPECT_EQ(rd8(draw_settings_records[1] + kDrawSettingsClearColour + 2), 0xF8);
  // With no packet linked yet, the recorded tail is the head cell itself.
  EXPECT_EQ(backdrop_tail_current.get(), current_chain_head(0));
  packet_fill_rect(0, 0, 0, 8 << 16, 8 << 16, 0, 0);
  backdrop_draw(0x7C1F);
  EXPECT_EQ(chain(current_chain_head(0)).size(), 2u);  // only the rectangle's pair
  EXPECT_EQ(backdrop_tail_current.get(), current_tail.get());
  EXPECT_EQ(backdrop_tail_inbetween.get(), inbetween_tail.get());
}

TEST_F(Screen, StaticGridUnderTheSameColour) {
  backdrop_draw(0x1234);
  backdrop_make_static();
  backdrop_draw(0x1234);
  for (u32 head : {current_chain_head(0), inbetween_chain_head(0)}) {
    const std::vector<u8> c = codes(head);
    // One draw-mode packet, then 5 columns of 8 cells: 5 * 64 = 320 wide and 8 * 32 = 256 high,
    // enough to cover 240 lines.
    ASSERT_EQ(c.size(), 41u);
    EXPECT_EQ(c[0], kPacketDrawMode);
    EXPECT_EQ(std::count(c.begin(), c.end(), kPacketSprite), 40);
  }
  const u32 slot = vram_cache_fetch_picture(static_picture);
  const vram_slot s = RenderTest::slot(slot);
  const std::vector<u32> cells = chain(inbetween_chain_head(0));
  // The page number takes x in steps of 64 and bit 8 of y: a slot at x 640, y 256 gives 10 | 0x10.
  EXPECT_EQ(rd32(cells[0] + 4), draw_mode_word(0, 1, ((s.x >> 6) & 15) | ((s.y >> 4) & 0x10) | 0x20));
  for (u32 i = 0; i < 40; ++i) {
    const sprite_packet p = guest_read<sprite_packet>(cells[1 + i]);
    // Cells run down each column first: cell 9 lies at x 64, y 32.
    EXPECT_EQ(p.x, static_cast<i16>(64 * (i / 8)));
    EXPECT_EQ(p.y, static_cast<i16>(32 * (i % 8)));
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 32);
    // One 16-bit word holds four 4-bit texels, and the cast keeps the offset within the page: x
    // 656 gives 2624, which becomes 64.
    EXPECT_EQ(p.u, static_cast<u8>(s.x * 4));
    EXPECT_EQ(p.v, static_cast<u8>(s.y));
    EXPECT_EQ(p.head.red, 128);
  }
  EXPECT_EQ(draw_mode_cache.get(), 0);  // left as it was
  // The picture and the palette were uploaded once each.
  EXPECT_EQ(upload_nodes().size(), 2u);
  backdrop_draw(0x1234);
  EXPECT_EQ(upload_nodes().size(), 2u);
  // A new colour clears the static: no grid now, nor with that colour again.
  const size_t before = chain(current_chain_head(0)).size();
  backdrop_draw(0x0001);
  backdrop_draw(0x0001);
  EXPECT_EQ(chain(current_chain_head(0)).size(), before);
}

TEST_F(Screen, StaticGridUnderABlackTint) {
  // A fade of 0 frames to black applies at once, with no fade_step.
  fade_start(0, 0, 0, 0, 0, 0, 0);
  backdrop_make_static();
  backdrop_draw(0);
  const std::vector<u32> cells = chain(current_chain_head(0));
  ASSERT_EQ(cells.size(), 41u);
  // The colour shares its word with the command code, so under a black tint only the code remains.
  // Cell 0 is the draw-mode packet.
  for (size_t i = 1; i < cells.size(); ++i) EXPECT_EQ(rd32(cells[i] + 4), u32{kPacketSprite} << 24);
}

TEST_F(Screen, StaticGridWithADamagedPaletteDrawsNothing) {
  wr32(static_palette_table + 4, 0xFFFFFFF0);
  backdrop_make_static();
  backdrop_draw(0);
  // Not even the draw-mode packet may be linked when the palette cannot be had.
  EXPECT_TRUE(chain(current_chain_head(0)).empty());
  static_palette_index = 0x40000000;  // the table entry lies outside memory
  backdrop_make_static();
  backdrop_draw(0);
  EXPECT_TRUE(chain(current_chain_head(0)).empty());
}

TEST_F(Screen, InitSetsUpBothBuffers) {
  // Starts at 1 so that the reset to 0 is seen.
  display_buffer_index = 1;
  screen_init();
  const display_settings d0 = guest_read<display_settings>(display_settings_records[0]);
  const display_settings d1 = guest_read<display_settings>(display_settings_records[1]);
  EXPECT_EQ((std::vector<u16>{d0.x, d0.y, d0.width, d0.height}), (std::vector<u16>{0, 0, 320, 240}));
  EXPECT_EQ((std::vector<u16>{d1.x, d1.y, d1.width, d1.height}), (std::vector<u16>{0, 240, 320, 240}));
  const draw_settings w0 = guest_read<draw_settings>(draw_settings_records[0]);
  const draw_settings w1 = guest_read<draw_settings>(draw_settings_records[1]);
  EXPECT_EQ(w0.y, 240);
  EXPECT_EQ(w1.y, 0);
  for (u32 r : draw_settings_records)
    EXPECT_EQ((std::vector<u8>{rd8(r + 22), rd8(r + 23), rd8(r + 24)}), (std::vector<u8>{0, 1, 1}));
  EXPECT_EQ(display_buffer_index.get(), 0u);
}

TEST_F(Screen, ClearAndShowBlacksBothAreas) {
  const u32 vram = scratch(kVramBytes);
  video_memory_pointer = vram;
  screen_init();
  // Filled with ones so that every zero found later was written by the clear.
  guest_fill(vram, 0xFF, kVramBytes);
  screen_clear_and_show();
  // First and last line of both areas; column 319 is the last one cleared and 320 must stay
  // untouched. A line is 2048 bytes.
  for (u32 y : {0u, 239u, 240u, 479u}) {
    EXPECT_EQ(rd16(vram + 2048 * y), 0) << y;
    EXPECT_EQ(rd16(vram + 2048 * y + 2 * 319), 0) << y;
    EXPECT_EQ(rd16(vram + 2048 * y + 2 * 320), 0xFFFF) << y;
  }
  EXPECT_EQ(rd16(vram + 2048 * 480), 0xFFFF);
}

TEST_F(Screen, BannerOnlyWhileItsFlagIs0) {
  banner_on_screen = 1;
  screen_show_banner_once();
  EXPECT_EQ(g_neighbours.banners, 0);
  banner_on_screen = 0;
  screen_show_banner_once();
  EXPECT_EQ(g_neighbours.banners, 1);
  EXPECT_EQ(g_neighbours.flushes, 1);
  EXPECT_EQ(banner_on_screen.get(), 1u);  // it stands until the frame is cleared
  screen_show_banner_once();
  EXPECT_EQ(g_neighbours.banners, 1);
}

}  // namespace
