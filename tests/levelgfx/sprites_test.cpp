// The actor renderers: the product and turn against exact arithmetic, the margin test and the
// in-between shift, the routing between the variants, scaling, culling and warping, frames
// drawn without an actor, and palette cycling.
#include "game/render/sprites.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/actors/frames.h"
#include "game/flow/flow.h"
#include "game/render/arena.h"
#include "sprite_fixture.h"

namespace {

using levelgfx_test::frame_calls;
using levelgfx_test::SpriteTest;

// Builds guest-memory pictures, frames and actors, runs the sprite renderers on them, and reads
// the resulting packets back from the current and in-between display chains. The two product tests
// instead take expected values from a Python script whose rows arrive through a pipe. Table-driven
// cases reset the display chains before each row, so the packets read afterwards belong to that
// row alone. Packets compared byte for byte get their link cleared first, because it depends on
// where they lie in the chain.
class Sprites : public SpriteTest {};

// Shifts as unsigned so that negative pixels are well defined: px(-1) is 0xFFFF0000, which reads
// back as -65536.
constexpr i32 px(i32 p) { return static_cast<i32>(static_cast<u32>(p) << 16); }

// The rows of the exact-arithmetic table: 'T' quarter-wave entries (index, value), 'P' products
// (a, b, a x b) and 'R' turns (x, y, angle, turned x, turned y), in the script's order.
struct maths_row {
  char kind;
  long long v[5];
};
// Runs the script and hands its rows to f one at a time, in the order printed. One maths_row is
// reused throughout, so values beyond a row's own count are left over from earlier rows and must
// not be used.
template <class F>
void each_maths_row(F&& f) {
  const std::string cmd = "python3 " + std::string(TOV_SOURCE_DIR) + "/tests/levelgfx/sprite_maths.py";
  FILE* in = popen(cmd.c_str(), "r");
  ASSERT_NE(in, nullptr);
  // One letter and the terminating null that %1s writes.
  char kind[2];
  maths_row r{};
  // %1s skips the line break left by the previous row, and the loop ends when no further letter
  // can be read.
  while (std::fscanf(in, "%1s", kind) == 1) {
    r.kind = kind[0];
    const int n = r.kind == 'T' ? 2 : r.kind == 'P' ? 3 : 5;
    long long* v = r.v;
    const int got = n == 2   ? std::fscanf(in, "%lld %lld", v, v + 1)
                    : n == 3 ? std::fscanf(in, "%lld %lld %lld", v, v + 1, v + 2)
                             : std::fscanf(in, "%lld %lld %lld %lld %lld", v, v + 1, v + 2, v + 3, v + 4);
    // A truncated row fails here instead of passing on numbers left from the row before.
    ASSERT_EQ(got, n);
    f(r);
  }
  pclose(in);
}

TEST_F(Sprites, ProductAndTurnMatchExactArithmetic) {
  int products = 0, turns = 0;
  each_maths_row([&](const maths_row& r) {
    const long long a = r.v[0], b = r.v[1], c = r.v[2], d = r.v[3], e = r.v[4];
    if (r.kind == 'T') {
      // Table rows fill the guest's quarter wave, four bytes an entry: index 3 goes to offset 12.
      // The script has to print them before the turns that depend on them.
      wr32(sine_quarter_wave + 4 * static_cast<u32>(a), static_cast<u32>(b));
    } else if (r.kind == 'P') {
      EXPECT_EQ(sprite_fixed_mul(static_cast<i32>(a), static_cast<i32>(b)), c) << a << " x " << b;
      ++products;
    } else {
      // The point is turned in place: x and y are each passed by guest address, and the results
      // are read from the same two words.
      const u32 xy = scratch(8);
      wr32(xy, static_cast<u32>(a));
      wr32(xy + 4, static_cast<u32>(b));
      sprite_rotate_point(xy, xy + 4, static_cast<u32>(c));
      EXPECT_EQ(static_cast<i32>(rd32(xy)), d) << a << "," << b << " by " << c;
      EXPECT_EQ(static_cast<i32>(rd32(xy + 4)), e) << a << "," << b << " by " << c;
      ++turns;
    }
  });
  // popen succeeds even when the shell cannot run the script. The loop then sees no rows, and only
  // these minimum counts make the test fail.
  EXPECT_GT(products, 400);
  EXPECT_GT(turns, 100);
}

// The four-lane product that turns corners, against the same table: each row's product in one
// lane, beside the negated operand's and the factor's own square from the scalar product.
TEST_F(Sprites, LaneProductMatchesExactArithmetic) {
  int products = 0;
  each_maths_row([&](const maths_row& r) {
    // Leaves the lambda only, so the walk goes on with the next row.
    if (r.kind != 'P') return;
    const long long a = r.v[0], b = r.v[1], c = r.v[2];
    const u32 ua = static_cast<u32>(a), ub = static_cast<u32>(b);
    // All four lanes are multiplied by b: the operands a, -a, b and 0 give a x b, -a x b, b x b
    // and 0. The negation is unsigned so that it wraps for the most negative value too.
    const sprite_lanes got =
        sprite_fixed_mul(sprite_lanes{ua, 0u - ua, ub, 0}, sprite_fixed_split(static_cast<i32>(b)));
    EXPECT_EQ(static_cast<i32>(got[0]), c) << a << " x " << b;
    // Compared with the scalar routine and not with -c, so the test does not assume that negating
    // an operand merely negates the rounded result.
    EXPECT_EQ(static_cast<i32>(got[1]), sprite_fixed_mul(static_cast<i32>(0u - ua), static_cast<i32>(b)));
    EXPECT_EQ(static_cast<i32>(got[2]), sprite_fixed_mul(static_cast<i32>(b), static_cast<i32>(b)));
    EXPECT_EQ(got[3], 0u);
    ++products;
  });
  EXPECT_GT(products, 400);
}

// The actor's own position decides: x must lie strictly between -256 and 576 pixels, and y below
// 496. The piece offsets bring the picture back into view (575 - 400 = 175, -256 + 300 = 44), so a
// missing quad cannot be blamed on the picture's box being off screen.
TEST_F(Sprites, TheMarginFollowsTheView) {
  struct row {
    i32 rx, ry;  // 16.16
    i16 offset_x, offset_y;
    bool drawn;
  };
  const u32 pic = picture(0, {{8, 8, 0, 0}});
  for (const row& r :
       {row{px(575), 0, -400, 0, true}, row{px(576), 0, -400, 0, false}, row{-0xFFFFFF, 0, 300, 0, true},
        row{-0x1000000, 0, 300, 0, false}, row{0, px(495), 0, -400, true}, row{0, px(496), 0, -400, false}}) {
    SCOPED_TRACE(testing::Message() << r.rx << "," << r.ry);
    display_chain_reset();
    const u32 a = actor_at_view(set({frame({{r.offset_x, r.offset_y, 0, pic}})}), 0, 0);
    // Added after placement because actor_at_view takes whole pixels, while -0xFFFFFF lies one
    // 16.16 unit inside the limit.
    guest_rec<actor>(a)->x += r.rx;
    guest_rec<actor>(a)->y += r.ry;
    guest_rec<actor>(a)->angle = 0x8000;  // turned path, unturned by the table
    sprite_draw_actor(a);
    EXPECT_EQ(quads().size(), r.drawn ? 1u : 0u);
  }
}

// The in-between copy trails the current one by half the movement since the last drawing. The rows
// fit taking whole pixels rounded down, then halving towards zero: 3 px gives 1, -3 px gives -1,
// 1.5 px becomes 1 and gives 0, -1.5 px becomes -2 and gives -1. A move of (100, 102) drops both
// components, as do the flags2 bit and a last drawing of 48 instead of 49.
TEST_F(Sprites, InbetweenShifts) {
  struct row {
    i32 moved_x, moved_y;  // since the last drawing, 16.16
    u32 last, flags2;
    i16 sx, sy;
  };
  const u32 pic = picture(0, {{8, 8, 0, 0}});
  for (const row& r : {row{0x30000, 0, 49, 0, 1, 0}, row{-0x30000, 0, 49, 0, -1, 0},
                       row{0x10000, -0x10000, 49, 0, 0, 0}, row{-0x18000, 0x18000, 49, 0, -1, 0},
                       row{px(100), px(100), 49, 0, 50, 50}, row{px(100), px(102), 49, 0, 0, 0},
                       row{0x30000, 0, 49, 0x1000000, 0, 0}, row{0x30000, 0, 48, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << r.moved_x << "," << r.moved_y);
    display_chain_reset();
    const u32 a = actor_at_view(set({frame({{0, 0, 0, pic}})}), 100, 100);
    actor* ar = guest_rec<actor>(a);
    // An unscaled actor with angle 0 would come out as a sprite packet, which quads() is not meant
    // to return.
    ar->angle = 0x8000;
    ar->last_draw_frame = static_cast<i32>(r.last);
    ar->drawn_x = ar->x - r.moved_x;
    ar->drawn_y = ar->y - r.moved_y;
    ar->flags2 = r.flags2;
    sprite_draw_actor(a);
    const quad_packet q = quads()[0], q2 = quads(true)[0];
    // Opposite corners are both checked, so the copy must be moved as a whole and not stretched.
    EXPECT_EQ(q.x0 - q2.x0, r.sx);
    EXPECT_EQ(q.x3 - q2.x3, r.sx);
    EXPECT_EQ(q.y0 - q2.y0, r.sy);
  }
}

TEST_F(Sprites, TurnedAQuarterTheBoxLiesOnItsSide) {
  // A 20 x 10 picture right of the actor, a quarter turn: it hangs below, texel (0, 0) at the
  // top right.
  const u32 pic = picture(0, {{20, 10, 0, 0}});
  const u32 a = actor_at_view(set({frame({{0, 0, 0, pic}})}), 100, 100);
  // The whole part counts 256 steps to the turn. Offset (dx, dy) goes to (-dy, dx): corner (20, 0)
  // lands at (100, 120) and corner (0, 10) at (90, 100).
  guest_rec<actor>(a)->angle = 64 << 16;
  sprite_draw_actor(a);
  ASSERT_EQ(quads().size(), 1u);
  const quad_packet q = quads()[0];
  EXPECT_EQ(q.x0, 100);
  EXPECT_EQ(q.y0, 100);
  EXPECT_EQ(q.x1, 100);
  EXPECT_EQ(q.y1, 120);
  EXPECT_EQ(q.x2, 90);
  EXPECT_EQ(q.y2, 100);
  // Texture corners are inclusive, so 20 texels span 19, and the turn leaves them as they were.
  EXPECT_EQ(q.u1 - q.u0, 19);
  EXPECT_EQ(code(current()[0]), kPacketQuad);
}

TEST_F(Sprites, RoutingAndScaling) {
  const u32 pic = picture(0, {{16, 8, 0, 0}});
  // A box 8 .. 24 pixels right of the actor.
  const u32 s = set({frame({{8, 0, 0, pic}})});
  struct row {
    i32 scale_x, scale_y, at;
    u8 code;
    i16 x0, x1;  // 0, 0: not drawn
  };
  // Only a scale of exactly 1 on both axes gives a sprite; 0x10001 already makes a quad with the
  // same edges. Doubling gives 100 + 2 x 8 = 116 and 100 + 2 x 24 = 148. A scale of -1 gives 92
  // and 76, with x0 right of x1. At 10 the mirrored box would run from 2 to -14, and the row
  // expects an empty chain.
  for (const row& r :
       {row{0x10000, 0x10000, 100, kPacketSprite, 108, 124},
        row{0x10000, 0x10001, 100, kPacketQuad, 108, 124}, row{0x20000, 0x10000, 100, kPacketQuad, 116, 148},
        row{-0x10000, 0x10000, 100, kPacketQuad, 92, 76}, row{-0x10000, 0x10000, 10, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << r.scale_x << "," << r.scale_y);
    display_chain_reset();
    const u32 a = actor_at_view(s, r.at, 50);
    guest_rec<actor>(a)->scale_x = r.scale_x;
    guest_rec<actor>(a)->scale_y = r.scale_y;
    sprite_draw_actor(a);
    std::vector<u32> c = current();
    if (r.code == 0) {
      EXPECT_TRUE(c.empty());
      continue;
    }
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(code(c.back()), r.code);
    if (r.code == kPacketQuad) {
      EXPECT_EQ(quads()[0].x0, r.x0);
      EXPECT_EQ(quads()[0].x1, r.x1);
    } else {
      // A sprite packet stores one corner and a size, so there is no x1 to compare.
      EXPECT_EQ(guest_read<sprite_packet>(c.back()).x, r.x0);
    }
  }
}

// The 16-pixel box is still drawn at -16, where its right edge just touches 0, and is dropped one
// pixel further left. On the right, 319 is the last position drawn.
TEST_F(Sprites, SimpleVariantEdges) {
  const u32 pic = picture(0, {{16, 8, 0, 0}});
  const u32 s = set({frame({{0, 0, 0, pic}})});
  for (auto [x, drawn] :
       {std::pair{-16, true}, std::pair{-17, false}, std::pair{319, true}, std::pair{320, false}}) {
    SCOPED_TRACE(x);
    display_chain_reset();
    sprite_draw_actor_simple(actor_at_view(s, x, 50));
    EXPECT_EQ(current().empty(), !drawn);
  }
}

TEST_F(Sprites, MirrorsCancelButPlaceTheBox) {
  // Origin (4, 2) in a 16 x 8 picture; piece offset (10, 0). The actor's mirror flips the
  // offset and the anchor side; the piece's mirror moves the origin to w - 4.
  const u32 pic = picture(0, {{16, 8, 0, 0}});
  guest_rec<sprite_picture>(pic)->origin_x = px(4);
  guest_rec<sprite_picture>(pic)->origin_y = px(2);
  struct row {
    u32 actor_flags, piece_flags;
    i16 x;    // the sprite's left edge
    u8 code;  // sprite: no effective mirror
  };
  // The left edges come to 114, 78 and 70. Two mirrors restore the picture's direction, so a plain
  // sprite will do, yet the box still moves to the mirrored side.
  for (const row& r :
       {row{0, 0, 100 + 10 + 4, kPacketSprite}, row{0x80000000u, 0x80000000u, 100 - 10 - 12, kPacketSprite},
        row{0x80000000u, 0, 100 - 10 - 4 - 16, kPacketQuad}}) {
    SCOPED_TRACE(r.actor_flags ^ r.piece_flags);
    display_chain_reset();
    const u32 a = actor_at_view(set({frame({{10, 0, r.piece_flags, pic}})}), 100, 50);
    guest_rec<actor>(a)->flags = r.actor_flags;
    sprite_draw_actor_simple(a);
    const u32 last = current().back();
    ASSERT_EQ(code(last), r.code);
    // A mirrored quad can have x0 right of x1, so the smaller of them is the left edge.
    if (r.code == kPacketSprite)
      EXPECT_EQ(guest_read<sprite_packet>(last).x, r.x);
    else
      EXPECT_EQ(std::min(guest_read<quad_packet>(last).x0, guest_read<quad_packet>(last).x1), r.x);
  }
}

TEST_F(Sprites, WarpedOnAnUprightBoxEqualsScaled) {
  // Three rectangles side by side: their seams meet exactly.
  const u32 pic = picture(0, {{10, 8, 0, 0}, {10, 8, 10, 0}, {10, 8, 20, 0}});
  guest_rec<sprite_picture>(pic)->width = px(30);
  const u32 s = set({frame({{0, 0, 0, pic}})});
  const u32 a = actor_at_view(s, 40, 30);
  // Scales of 2.5 and 1.5 make each rectangle 25 x 12 pixels, with edges at 40, 65, 90 and 115.
  guest_rec<actor>(a)->scale_x = 0x28000;
  guest_rec<actor>(a)->scale_y = 0x18000;
  sprite_draw_actor_scaled(a);
  const std::vector<quad_packet> scaled = quads();
  ASSERT_EQ(scaled.size(), 3u);
  for (size_t i = 0; i + 1 < scaled.size(); ++i) {
    EXPECT_EQ(scaled[i].x1, scaled[i + 1].x0);
    EXPECT_EQ(scaled[i].x3, scaled[i + 1].x2);
  }
  const i16 x0 = scaled[0].x0, y0 = scaled[0].y0, x1 = scaled[2].x1, y1 = scaled[2].y3;
  display_chains_restart(0);  // the slots stay
  // The corners go round the box: top left, top right, bottom right, bottom left. A quad packet
  // numbers them differently, with corner 2 at the bottom left and corner 3 at the bottom right.
  sprite_draw_actor_warped(a, 0, px(x0), px(y0), px(x1), px(y0), px(x1), px(y1), px(x0), px(y1));
  const std::vector<quad_packet> warped = quads(), warped2 = quads(true);
  ASSERT_EQ(warped.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    quad_packet w = warped[i], v = scaled[i];
    w.head.link = v.head.link = 0;
    EXPECT_EQ(std::memcmp(&w, &v, sizeof w), 0);
    quad_packet w2 = warped2[i];
    w2.head.link = 0;
    EXPECT_EQ(std::memcmp(&w, &w2, sizeof w), 0);  // no shift
  }
  // Frame -1: not even the frame lookup. An index past the list: nothing.
  const u32 before = frame_calls(), next = packet_arena_next;
  guest_rec<actor>(a)->frame = -1;
  sprite_draw_actor_warped(a, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(frame_calls(), before);
  guest_rec<actor>(a)->frame = 0;
  // The frame holds a single piece, so index 1 is the first one past its list.
  sprite_draw_actor_warped(a, 1, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(packet_arena_next.get(), next);
}

TEST_F(Sprites, FramesWithoutAnActor) {
  const u32 pic = picture(0, {{8, 8, 0, 0}});
  const u32 other = picture(0, {{8, 8, 0, 0}});
  const u32 f0 = frame({{0, 0, 0x80000000u, pic}}), f1 = frame({{0, 0, 0, other}});
  const u32 s = set({f0, f1, f1, f1, f1});
  const u32 ref = scratch(sizeof(sprite_frame_ref));
  guest_write(ref, sprite_frame_ref{0x80000000u, s, 0, 5});
  // Without a parallax shift the in-between sprite has to equal the current one, which the byte
  // comparison below relies on.
  parallax_shift_x = 0;
  parallax_shift_y = 0;
  sprite_draw_frame(ref, 0x00128000, 0x00200000);
  EXPECT_EQ(guest_read<sprite_frame_ref>(ref).frame, 0);
  // Frame 0, both mirrored: no effective mirror, a sprite at the ref's mirror side.
  const std::vector<u32> c = current(), d = inbetween();
  ASSERT_EQ(code(c.back()), kPacketSprite);
  // 0x00128000 is 18.5 pixels; the fraction is dropped, and the mirrored 8-pixel box ends at 18.
  EXPECT_EQ(guest_read<sprite_packet>(c.back()).x, 18 - 8);
  EXPECT_EQ(guest_read<sprite_packet>(c.back()).y, 32);
  sprite_packet p1 = guest_read<sprite_packet>(c.back()), p2 = guest_read<sprite_packet>(d.back());
  p1.head.link = p2.head.link = 0;
  EXPECT_EQ(std::memcmp(&p1, &p2, sizeof p1), 0);
  // A negative number draws nothing.
  guest_write(ref, sprite_frame_ref{0, s, -1, 0});
  const u32 next = packet_arena_next;
  sprite_draw_frame(ref, 0, 0);
  EXPECT_EQ(packet_arena_next.get(), next);
}

TEST_F(Sprites, PaletteCycling) {
  for (u32 i = 0; i < 16; ++i) wr16(colour_cycle_table + 2 * i, static_cast<u16>(0x100 + i));
  // Differs from the frame counter set below, so the first step does rotate.
  colour_cycle_frame = 0;
  const u32 pal = palette(false, 0x2000);
  wr16(pal - 2, 7);  // resident
  frame_counter = 10;
  palette_cycle_step(pal);
  palette_cycle_step(pal);  // the same frame: no second rotation
  EXPECT_EQ(rd16(pal - 2), 0xFFFF);
  EXPECT_EQ(rd16(pal), 0x2000);
  EXPECT_EQ(rd16(pal + 30), 0x2000 + 15);
  // The table rotates by one within groups of four, and its first 14 colours go to palette entries
  // 1 to 14. Entries 0 and 15 keep their own colours, so the last group shows only 0x10D and
  // 0x10E.
  const std::vector<u16> once = {0x101, 0x102, 0x103, 0x100, 0x105, 0x106, 0x107,
                                 0x104, 0x109, 0x10A, 0x10B, 0x108, 0x10D, 0x10E};
  for (u32 i = 0; i < 14; ++i) EXPECT_EQ(rd16(pal + 2 + 2 * i), once[i]) << i;
  // Three more frames make four rotations in all, which brings each group of four back to its
  // start.
  for (i32 f = 11; f < 14; ++f) {
    frame_counter = f;
    palette_cycle_step(pal);
  }
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(rd16(colour_cycle_table + 2 * i), 0x100 + i);
  // An override alone cycles; the pieces' palettes stay.
  const u32 pic = picture(0, {{8, 8, 0, 0}});
  const u32 a = actor_at_view(set({frame({{0, 0, 0, pic}})}), 0, 0);
  const u32 own = palette(false, 0x3000);
  guest_rec<actor>(a)->colour_table = own;
  // A marker that shows whether the pieces' palette was written.
  wr16(palette_ + 2, 0x1111);
  // The frame counter is still 13, so nothing rotates again and entry 1 receives the table's first
  // colour, 0x100.
  palette_cycle_actor(a);
  EXPECT_EQ(rd16(own + 2), 0x100);
  EXPECT_EQ(rd16(palette_ + 2), 0x1111);
  guest_rec<actor>(a)->colour_table = 0;
  palette_cycle_actor(a);
  EXPECT_EQ(rd16(palette_ + 2), 0x100);
}

}  // namespace
