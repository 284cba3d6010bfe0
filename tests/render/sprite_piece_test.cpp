// Sprite pieces as packet pairs: draw-mode pairs only on a new page, the mirror rules of the
// quads, the in-between shift, effect and tint colours, and filled rectangles.
#include "game/render/sprite_piece.h"

#include <gtest/gtest.h>

#include "game/render/fade.h"
#include "render_fixture.h"

namespace {

using render_test::rect_spec;
using render_test::RenderTest;

// Emits sprite pieces into guest memory and reads the resulting packets back from two chains, the
// current one and the in-between one. An emission appends matching packets to both, so a test can
// check one copy in detail and compare the other with it. The page held in draw_mode_cache lasts
// from one emission to the next and decides whether a draw-mode packet comes first, so the order
// of calls within a test matters.
class SpritePiece : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // Entry i holds 4i, 4i + 1 and 4i + 2, so a mixed-up channel or index shows: entry 5 reads 20,
    // 21, 22.
    for (u32 i = 0; i < 32; ++i)
      wr32(brightness_table + 4 * i, (4 * i) | (4 * i + 1) << 8 | (4 * i + 2) << 16);
    set_tint(128, 128, 128);
  }
  static void set_tint(u8 r, u8 g, u8 b) {
    screen_tint_red = r;
    screen_tint_green = g;
    screen_tint_blue = b;
    screen_tint = r | g << 8 | b << 16;
  }
  static u8 code(u32 p) { return rd8(p + 7); }
  static std::vector<u8> codes(u32 head) {
    std::vector<u8> out;
    for (u32 p : chain(head)) out.push_back(code(p));
    return out;
  }
  // Emits a one-rectangle picture whose slot is made to lie at texel (u, v) of its page.
  std::pair<quad_packet, quad_packet> mirrored(u32 depth, u8 w, u8 h, u8 u, u8 v, u32 flips) {
    const u32 p = picture(depth, {{w, h, 0, 0}});
    // Fetching first makes the picture resident, so the emission below uses the u and v forced
    // into its slot; set before the fetch, they would be replaced by the upload's own.
    const u32 s = vram_cache_fetch_picture(p);
    guest_rec<vram_slot>(s)->u = u;
    guest_rec<vram_slot>(s)->v = v;
    sprite_emit_piece(p, 100, 50, palette(depth == 1), 0, flips, 0, 0);
    const u32 second = inbetween_tail, first = current_tail;
    return {guest_read<quad_packet>(first), guest_read<quad_packet>(second)};
  }
};

TEST_F(SpritePiece, DrawModePairsOnlyForANewPage) {
  const u32 p = picture(0, {{64, 32, 0, 0}, {32, 32, 64, 0}});
  const u32 pal = palette(false);
  sprite_emit_piece(p, 10, 20, pal, 0, 0, 0, 0);
  EXPECT_EQ(codes(current_chain_head(0)), (std::vector<u8>{kPacketDrawMode, kPacketSprite, kPacketSprite}));
  EXPECT_EQ(codes(inbetween_chain_head(0)), (std::vector<u8>{kPacketDrawMode, kPacketSprite, kPacketSprite}));
  const u32 mode = chain(current_chain_head(0))[0];
  // 1008 >> 6 is 15, the lower half adds 0x10 to make 0x1F, and 0x20 is the semi-transparency
  // mode: 0x3F in all.
  const u32 page = 0x1F | 0x20;  // x 1008, lower half
  EXPECT_EQ(rd32(mode + 4), draw_mode_word(0, 1, page));
  EXPECT_EQ(draw_mode_cache.get(), page);
  // The same page again: sprites only.
  sprite_emit_piece(p, 10, 20, pal, 0, 0, 0, 0);
  EXPECT_EQ(chain(current_chain_head(0)).size(), 5u);
  const sprite_packet s = guest_read<sprite_packet>(chain(current_chain_head(0))[2]);
  EXPECT_EQ(s.x, 10 + 64);
  EXPECT_EQ(s.y, 20);
  EXPECT_EQ(s.width, 32);
  EXPECT_EQ(s.height, 32);
  // Four texels share a unit at 4 bits, so 1009 * 4 = 4036, and its low byte is 196.
  EXPECT_EQ(s.u, (1009 * 4) & 0xFF);  // 32 wide: one unit of margin
  EXPECT_EQ(s.palette, vram_cache_fetch_palette(pal));
  // Effect bit 0: the page is written without the semi-transparency mode, a new page.
  sprite_emit_piece(p, 10, 20, pal, 1, 0, 0, 0);
  EXPECT_EQ(draw_mode_cache.get(), page & ~0x20u);
  EXPECT_EQ(chain(current_chain_head(0)).size(), 8u);
}

// A mirrored axis starts one texel early, or at 0 if it cannot: u 40 with width 24 gives 39 to 63,
// v 0 with height 16 gives 0 to 15. An unmirrored axis whose end reaches 256 is cut to 255, the
// largest value a byte holds: u 192 with width 64 gives 192 to 255.
TEST_F(SpritePiece, MirrorRules) {
  struct row {
    const char* name;
    u32 depth;
    u8 w, h, u, v;
    u32 flips;
    u8 u0, u1, v0, v2;
    // At 8 bits a page step of 64 units is 128 texels, so u 0 is also u 128 of the page to the
    // left; one texel early is 127, and 127 + 24 = 151.
    int page_step;
  };
  const row rows[] = {
      {"4-bit at u 0", 0, 24, 20, 0, 5, kFlipX, 0, 23, 5, 25, 0},
      {"8-bit at u 0: the page to the left", 1, 24, 20, 0, 5, kFlipX, 127, 151, 5, 25, -1},
      {"at u 40", 0, 24, 20, 40, 5, kFlipX, 39, 63, 5, 25, 0},
      {"vertical only at u 192, width 64", 0, 64, 32, 192, 7, kFlipY, 192, 255, 6, 38, 0},
      {"vertical at v 0", 0, 16, 16, 8, 0, kFlipY, 8, 24, 0, 15, 0},
      {"vertical only at v 224, height 32: no cut on the mirrored axis", 0, 16, 32, 8, 224, kFlipY, 8, 24,
       223, 255, 0},
      {"horizontal only at u 192, width 64: no cut on the mirrored axis", 0, 64, 32, 192, 7, kFlipX, 191, 255,
       7, 39, 0},
      {"horizontal only at v 224, height 32", 0, 24, 32, 40, 224, kFlipX, 39, 63, 224, 255, 0},
      {"both at v 200", 0, 16, 56, 8, 200, kFlipX | kFlipY, 7, 23, 199, 255, 0},
  };
  for (const row& r : rows) {
    display_chain_reset();
    const auto [a, b] = mirrored(r.depth, r.w, r.h, r.u, r.v, r.flips);
    EXPECT_EQ(a.head.code, kPacketQuad) << r.name;
    EXPECT_EQ(a.u0, r.u0) << r.name;
    EXPECT_EQ(a.u2, r.u0) << r.name;
    EXPECT_EQ(a.u1, r.u1) << r.name;
    EXPECT_EQ(a.u3, r.u1) << r.name;
    EXPECT_EQ(a.v0, r.v0) << r.name;
    EXPECT_EQ(a.v2, r.v2) << r.name;
    EXPECT_EQ(static_cast<int>(a.page), static_cast<int>(0x1F | 0x20 | r.depth << 7) + r.page_step) << r.name;
    // Positions keep the full size; mirrored axes run backwards from the origin.
    EXPECT_EQ(a.x1 - a.x0, (r.flips & kFlipX) ? -r.w : r.w) << r.name;
    EXPECT_EQ(a.y2 - a.y0, (r.flips & kFlipY) ? -r.h : r.h) << r.name;
    EXPECT_EQ(std::memcmp(&a.head.red, &b.head.red, sizeof a - 4), 0) << r.name;
    EXPECT_EQ(draw_mode_cache.get(), b.page);
  }
}

TEST_F(SpritePiece, ShiftMovesOnlyTheSecondCopies) {
  const u32 p = picture(0, {{16, 16, 3, 4}});
  const u32 pal = palette(false);
  sprite_emit_piece(p, 100, 50, pal, 0, 0, 0, 0);
  EXPECT_EQ(std::memcmp(guest_host(current_tail + 4), guest_host(inbetween_tail + 4), 16), 0);
  sprite_emit_piece(p, 100, 50, pal, 0, 0, 0xFFFF0002, 0x10003);  // low 16 bits: 2 and 3
  const sprite_packet a = guest_read<sprite_packet>(current_tail),
                      b = guest_read<sprite_packet>(inbetween_tail);
  // The rectangle's own offset gives 100 + 3 and 50 + 4; the second copy then has the shift
  // subtracted, 103 - 2 and 54 - 3.
  EXPECT_EQ(a.x, 103);
  EXPECT_EQ(a.y, 54);
  EXPECT_EQ(b.x, 101);
  EXPECT_EQ(b.y, 51);
  sprite_emit_piece(p, 100, 50, pal, 0, kFlipX, 2, 0);
  const quad_packet qa = guest_read<quad_packet>(current_tail), qb = guest_read<quad_packet>(inbetween_tail);
  EXPECT_EQ(qa.x0, 97);
  EXPECT_EQ(qb.x0, 95);
  EXPECT_EQ(qb.x3, qa.x3 - 2);
  EXPECT_EQ(qb.y3, qa.y3);
}

TEST_F(SpritePiece, EffectAndTintColours) {
  struct row {
    const char* name;
    u8 r, g, b;
    u32 effect;
    u32 colour;
    bool semi;
  };
  // Bits 8 to 12 of the effect pick the brightness entry: 0x0500 takes entry 5 and 0x1F00 entry
  // 31. Under a tint, that entry's red, 124, is scaled by channel / 128: 124 * 64 / 128 = 62 and
  // 124 * 255 / 128 = 247.
  const row rows[] = {
      {"0x80C0: the tint unhalved", 200, 100, 50, 0x80C0, 200 | 100 << 8 | 50 << 16, true},
      {"0x8000: the tint halved", 200, 101, 50, 0x8000, 100 | 50 << 8 | 25 << 16, true},
      {"0x0080: brightness entry 0", 128, 128, 128, 0x0080, 0 | 1 << 8 | 2 << 16, true},
      {"neutral: an entry whole", 128, 128, 128, 0x0500, 20 | 21 << 8 | 22 << 16, false},
      {"tinted: the entry's red scales each channel", 64, 128, 255, 0x1F00, 62 | 124 << 8 | 247 << 16, false},
      {"a black tint", 0, 0, 0, 0x1F00, 0, false},
  };
  for (const row& r : rows) {
    set_tint(r.r, r.g, r.b);
    EXPECT_EQ(tint_shade_colour(r.effect), r.colour) << r.name;
    sprite_emit_piece(picture(2, {{8, 8, 0, 0}}), 0, 0, 0, r.effect, 0, 0, 0);
    EXPECT_EQ(rd32(current_tail + 4), r.colour | (r.semi ? 0x66u : 0x64u) << 24) << r.name;
  }
}

TEST_F(SpritePiece, FifteenBitPicturesFetchNoPalette) {
  sprite_emit_piece(picture(2, {{8, 8, 0, 0}}), 0, 0, 0xDEAD0000, 0, 0, 0, 0);
  EXPECT_EQ(chain(current_chain_head(0)).size(), 2u);
  // An 8-bit picture whose palette cannot be fetched draws nothing.
  sprite_emit_piece(picture(1, {{8, 8, 0, 0}}), 0, 0, 0x7FFF0000, 0, 0, 0, 0);
  EXPECT_EQ(chain(current_chain_head(0)).size(), 2u);
}

TEST_F(SpritePiece, FixedPictures) {
  const u32 table = scratch(8 * kFixedSlotEntries);
  for (u32 i = 998; i < 1000; ++i) {
    // An entry is a page halfword, then u, then v: entry 998 has u 32 and entry 999 has u 48, both
    // at v 64.
    wr16(table + 8 * i, 0x1F);
    wr8(table + 8 * i + 2, static_cast<u8>(32 + 16 * (i - 998)));
    wr8(table + 8 * i + 3, 64);
  }
  const u32 p = picture(0, {{16, 16, 0, 0}, {16, 16, 16, 0}}, {}, false, kPictureFixed);
  guest_rec<sprite_picture>(p)->slot = 998;
  const u32 pal = palette(false);
  sprite_emit_piece(p, 0, 0, pal, 0, 0, 0, 0);  // no table yet
  EXPECT_TRUE(chain(current_chain_head(0)).empty());
  sprite_fixed_slot_base = table;
  sprite_emit_piece(p, 0, 0, pal, 0, 0, 0, 0);
  const auto packets = chain(current_chain_head(0));
  ASSERT_EQ(packets.size(), 3u);  // entries 998 and 999
  EXPECT_EQ(rd32(packets[0] + 4), draw_mode_word(0, 1, 0x3F));
  EXPECT_EQ(guest_read<sprite_packet>(packets[1]).u, 32);
  EXPECT_EQ(guest_read<sprite_packet>(packets[1]).v, 64);
  EXPECT_TRUE(upload_nodes().size() == 1u);  // the palette only
  guest_rec<sprite_picture>(p)->slot = 999;  // its second entry would lie outside the table
  sprite_emit_piece(p, 0, 0, pal, 0, 0, 0, 0);
  // Entry 999 itself is valid, yet the picture is refused whole, with no packet for its first
  // rectangle.
  EXPECT_EQ(chain(current_chain_head(0)).size(), 3u);
}

TEST_F(SpritePiece, FilledRectangles) {
  // Positions and sizes are 16.16 fixed point and lose their fraction, so 40 << 16 | 0xFFFF is 40
  // wide. The colour has five bits per channel, red highest, each shifted left by 3: 0x1F becomes
  // 0xF8 and 0x11 becomes 0x88.
  packet_fill_rect(0, 3 << 16, -2 * 65536, 40 << 16 | 0xFFFF, 10 << 16, 0x7C00 | 0x03E0 | 0x0011, 0x80);
  const auto packets = chain(inbetween_chain_head(0));
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(rd32(packets[0] + 4), draw_mode_word(1, 1, 0));
  const rect_packet r = guest_read<rect_packet>(packets[1]);
  EXPECT_EQ(r.head.code, kPacketRect | kPacketSemi);
  EXPECT_EQ(r.head.red, 0xF8);
  EXPECT_EQ(r.head.green, 0xF8);
  EXPECT_EQ(r.head.blue, 0x88);
  EXPECT_EQ(r.x, 3);
  EXPECT_EQ(r.y, -2);
  EXPECT_EQ(r.width, 40);
  EXPECT_EQ(r.height, 10);
  EXPECT_EQ(std::memcmp(guest_host(packets[1] + 4), guest_host(chain(current_chain_head(0))[1] + 4), 12), 0);
  // The rectangle's draw-mode packet selected page 0, so the cache must say so too, or a later
  // sprite would rely on a page no longer in force.
  EXPECT_EQ(draw_mode_cache.get(), 0);
}

}  // namespace
