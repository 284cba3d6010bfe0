// The chain walker, the software dispatcher's routing by the executable's tables, and the
// video-memory library routines, on a fake image with a small video memory.
#include "game/gpu/chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game/gpu/vram_lib.h"
#include "graphics/display_packet.h"
#include "graphics/game_words.h"
#include "graphics/video_memory.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "support/game_kit.h"

namespace {

// A routine of the fake executable that the table routes some codes to; it logs its packet.
std::vector<u32> g_routed;
constexpr u32 kRecorderEntry = 0x4B0000;
void routed_handler(u32 packet) { g_routed.push_back(packet); }
RECOMP_CDECL(kRecorderEntry, routed_handler);

constexpr u32 kHead = 0x467178;  // a head cell in the game's data

class Chain : public tov_test::GameTest {
 protected:
  std::optional<tov_test::game_image> image;
  u32 vram = 0;
  u32 next = packet_block_start;

  void SetUp() override {
    GameTest::SetUp();
    g_routed.clear();
    image.emplace();
    image->install();
    vram = hle_alloc_guest(kVramBytes + 64);
    ASSERT_NE(vram, 0u);
    video_memory_pointer = vram;
    // Handler addresses: index 0 none, 1 the recorder, 2 draw mode, 3 quad, 4 the empty one.
    const u32 handlers[] = {kHandlerNone, kRecorderEntry, kHandlerDrawMode, kHandlerQuad, kHandlerNone};
    for (u32 i = 0; i < 5; ++i) wr32(packet_handler_addresses + 4 * i, handlers[i]);
    for (u32 code = kFirstPacketCode; code <= kLastPacketCode; ++code) route(code, 0);
    route(kPacketQuad, 3);
    route(kPacketQuad | kPacketSemi, 3);
    route(kPacketDrawMode, 2);
    const u32 depth_handlers[] = {kHandlerQuadNone, kHandlerQuadNone, kHandlerQuadNone, kHandlerQuadNone};
    for (u32 i = 0; i < 4; ++i) wr32(quad_depth_table + 4 * i, depth_handlers[i]);
  }
  void route(u32 code, u8 index) { wr8(packet_handler_table + code, index); }
  // A packet of n bytes in the packet block, linked after `after`.
  u32 add(u32 after, u8 code, u32 n) {
    const u32 p = next;
    next += n;
    guest_fill(p, 0, n);
    wr32(p, kChainEnd);
    wr8(p + 7, code);
    wr32(after, (rd32(after) & 0xFF000000u) | p);
    return p;
  }
};

TEST_F(Chain, EmptyHeadDrawsNothing) {
  wr32(kHead, kChainEnd);
  display_chain_draw(kHead);
  EXPECT_TRUE(g_routed.empty());
}

TEST_F(Chain, CodesGoWhereTheExecutablesTableRoutesThem) {
  route(0x2D, 1);
  route(0x61, 2);  // the draw-mode handler reads +4 of whatever packet it is given
  route(0xE0, 1);
  wr32(kHead, kChainEnd);
  const u32 a = add(kHead, 0x2D, 40);
  const u32 b = add(a, 0x61, 16);
  wr32(b + 4, 0x61000095);  // page 5 at line 256, depth 1
  const u32 c = add(b, 0xE0, 8);
  const u32 d = add(c, 0xF0, 8);  // above the table: nothing
  add(d, 0x2B, 8);                // below it: nothing
  display_chain_draw(kHead);
  EXPECT_EQ(g_routed, (std::vector<u32>{a, c}));
  EXPECT_EQ(raster_page_base.get(), vram + 5 * 128 + 0x80000);
  EXPECT_EQ(raster_page_depth.get(), 1);
}

TEST_F(Chain, QuadPageStaysForLaterPackets) {
  wr32(kHead, kChainEnd);
  const u32 q = add(kHead, kPacketQuad, 40);
  wr16(q + 22, 0x0080 | 3);  // depth 1, page 3
  display_chain_draw(kHead);
  EXPECT_EQ(raster_page_depth.get(), 1);
  EXPECT_EQ(raster_page_base.get(), vram + 3 * 128);
}

TEST_F(Chain, CycleAndStrayLinkEndTheChainWithOneLine) {
  route(0x2D, 1);
  wr32(kHead, kChainEnd);
  const u32 a = add(kHead, 0x2D, 8);
  const u32 b = add(a, 0x2D, 8);
  wr32(b, a);  // b links back to a
  testing::internal::CaptureStderr();
  display_chain_draw(kHead);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cycle"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  EXPECT_GT(g_routed.size(), 2u);

  g_routed.clear();
  wr32(b, 0x00123456);  // outside the packet block and the storage
  testing::internal::CaptureStderr();
  display_chain_draw(kHead);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("stray link to 0x00123456"), std::string::npos) << err;
  EXPECT_EQ(g_routed, (std::vector<u32>{a, b}));
  // A record that would run past the block's end is stray too.
  wr32(b, packet_block_end - 4);
  testing::internal::CaptureStderr();
  display_chain_draw(kHead);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("stray"), std::string::npos);
}

TEST_F(Chain, SpriteRasterizersArePlacedWhereTheImagesTablesSay) {
  wr32(sprite_raster_table_opaque + 4, 0x44A000);
  wr32(sprite_raster_table_semi + 8, 0x44B000);
  wr32(sprite_raster_table_semi + 12, 0x0F000000);  // outside the image: not placed
  recomp_place_boot_routines();
  EXPECT_NE(recomp_lookup(0x44A000), nullptr);
  EXPECT_NE(recomp_lookup(0x44B000), nullptr);
  EXPECT_EQ(recomp_lookup(0x0F000000), nullptr);
}

TEST_F(Chain, LibraryWords) {
  EXPECT_EQ(vram_palette_word(512, 480), 0x7820);
  EXPECT_EQ(vram_palette_word(15, 0), 0);
  EXPECT_EQ(vram_texture_page_word(0, 0, 640, 0), 0x000Au);
  EXPECT_EQ(vram_texture_page_word(2, 1, 960, 256), 0x013Fu);
  const u32 p = hle_alloc_guest(12);
  struct row {
    u32 a, b, page, word, result;
  } rows[] = {
      {1, 0, 0x1FF, 0xE10005FFu, 0x1FF},
      {0, 1, 0x20A, 0xE100020Au, 0x00A},
      {2, 0, 0, 0xE1000800u, 0},  // a flag beyond 1 carries into higher bits
  };
  for (const row& r : rows) {
    EXPECT_EQ(packet_set_draw_mode(p, r.a, r.b, r.page), r.result);
    EXPECT_EQ(rd32(p + 4), r.word);
  }
  const u32 ds = hle_alloc_guest(20), dr = hle_alloc_guest(92);
  guest_fill(dr, 0xAA, 92);
  EXPECT_EQ(display_settings_init(ds, 0x7FF, 0x3FF, 320, 240), ds);
  const display_settings d = guest_read<display_settings>(ds);
  EXPECT_EQ(d.x, 0x3FF);
  EXPECT_EQ(d.y, 0x1FF);
  EXPECT_EQ(d.second_width, 256);
  EXPECT_EQ(d.second_height, 240);
  EXPECT_EQ(draw_settings_init(dr, 0, 240, 320, 240), dr);
  const draw_settings s = guest_read<draw_settings>(dr);
  EXPECT_EQ(s.origin_y, 240);
  EXPECT_EQ(s.page, 0x000A);
  EXPECT_EQ(s.flag_a, 1);
  EXPECT_EQ(s.flag_b, 1);
  EXPECT_EQ(s.rest[0], 0);
  EXPECT_EQ(vram_wait_idle(0), 0u);
  EXPECT_EQ(graphics_lib_init(0), 1u);
}

TEST_F(Chain, ResetBuildsTheTableAndZeroesVideoMemory) {
  wr32(vram + 100, 0x12345678);
  EXPECT_EQ(vram_reset(0), 1u);
  EXPECT_EQ(rd32(vram + 100), 0u);
  const u8* t = guest_host(colour_modulation_table.addr);
  EXPECT_EQ(t[16 * 32 + 7], 7);
  EXPECT_EQ(t[31 * 32 + 31], 31);
}

TEST_F(Chain, FillsAndUploadsStayInsideVideoMemory) {
  const u32 guard = vram + kVramBytes;
  guest_fill(guard, 0x5A, 64);
  const u32 rect = hle_alloc_guest(8);
  auto set_rect = [&](i16 x, i16 y, i16 w, i16 h) { guest_write(rect, vram_rect{x, y, w, h}); };
  set_rect(10, 2, 3, 2);
  vram_fill_rect(rect, 255, 128, 7);
  EXPECT_EQ(rd16(vram + 2 * 2048 + 20), 0x021F);
  EXPECT_EQ(rd16(vram + 3 * 2048 + 24), 0x021F);
  EXPECT_EQ(rd16(vram + 3 * 2048 + 26), 0);
  set_rect(1000, 511, 100, 4);  // past the last line
  vram_fill_rect(rect, 255, 255, 255);
  EXPECT_EQ(rd16(vram + kVramBytes - 2), 0x7FFF);
  set_rect(-5, -1, -4, 3);  // negative width: nothing
  vram_fill_rect(rect, 255, 255, 255);
  const u32 src = hle_alloc_guest(2 * 64 * 4);
  for (u32 i = 0; i < 64 * 4; ++i) wr16(src + 2 * i, static_cast<u16>(i + 1));
  set_rect(1020, 510, 64, 4);
  vram_upload_rect(rect, src);
  EXPECT_EQ(rd16(vram + 510 * 2048 + 1020 * 2), 1);
  EXPECT_EQ(rd16(vram + 511 * 2048 + 0), 5);  // the row runs on at the next line
  for (u32 i = 0; i < 64; ++i) EXPECT_EQ(rd8(guard + i), 0x5A) << i;
  wr16(vram, 0x1111);
  set_rect(0, 0, 2, 1);
  vram_upload_rect(rect, 0xFFFFFFF0u);  // a source outside guest memory: nothing
  EXPECT_EQ(rd16(vram), 0x1111);
}

}  // namespace
