// Actor pictures through the frame's road, drawn by the game's rasterizers into video memory
// and judged by ImageMagick against its own transforms of the picture: mirrored (-flop),
// scaled twice (-sample 200%) and turned a quarter (-rotate 90).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixtures/pe_build.h"
#include "game/actors/actor.h"
#include "game/actors/attachment.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/actors/script_commands.h"
#include "game/collision/projection.h"
#include "game/flow/flow.h"
#include "game/flow/sprite_set.h"
#include "game/render/arena.h"
#include "game/render/fade.h"
#include "game/render/object_graphics.h"
#include "game/render/sprite_piece.h"
#include "game/render/sprites.h"
#include "graphics/frame_fixture.h"
#include "runtime/recomp.h"
#include "runtime/services.h"
#include "support/picture.h"
#include "support/process.h"

namespace {

using tov_test::differing;

constexpr u32 kW = 24, kH = 16;  // the picture: three 8 x 16 rectangles side by side
constexpr u32 kTexelX = 640;     // its texels in video memory (page 10, 15-bit)

class ActorPictures : public frame_test::FrameTest {
 protected:
  tov_test::temp_dir dir{};
  u32 actor_ = 0;

  void SetUp() override {
    FrameTest::SetUp();
    packet_arena_reset();
    display_chain_reset();
    screen_tint = 0x808080;
    for (u32 i = 0; i < 32; ++i) wr32(brightness_table + 4 * i, 0x808080);
    for (u32 i = 0; i < kQuarterWaveEntries; ++i)
      wr32(sine_quarter_wave + 4 * i,
           static_cast<u32>(static_cast<i32>(std::lround(std::sin(i * 2 * M_PI / 256) * 65536))));
    place_texels(0);
    const u32 picture = hle_alloc_guest(20 + 32);
    guest_fill(picture, 0, 52);
    sprite_picture p{};
    p.width = kW << 16;
    p.height = kH << 16;
    p.flags = 2 | kPictureFixed;
    p.slot = 0;
    guest_write(picture, p);
    for (u32 i = 0; i < 3; ++i)
      guest_write(picture + 20 + 8 * i,
                  sprite_picture_rect{52, 8, static_cast<u8>(kH), static_cast<i16>(8 * i), 0});
    const u32 set = frame_test::one_frame_set(picture);
    // Two records of a pool: the actor, and a child the attachment test links to it.
    actor_ = hle_alloc_guest(2 * kActorBytes);
    actor_pool = actor_;
    guest_fill(actor_, 0, kActorBytes);
    actor* a = guest_rec<actor>(actor_);
    a->sprite_set = set;
    a->x = 100 << 16;
    a->y = 60 << 16;
    a->scale_x = a->scale_y = 0x10000;
    a->last_draw_frame = -5;  // not drawn last frame: both copies alike
  }

  // The picture's texels from column u of its page: a pattern no transform maps onto itself,
  // never colour 0.
  void place_texels(u32 u) {
    texel_u_ = u;
    for (u32 y = 0; y < kH; ++y)
      for (u32 x = 0; x < kW; ++x)
        pixel(kTexelX + u + x, y, static_cast<u16>(1 + x * 41 + y * 1024 + (x / 8) * 13));
    sprite_fixed_slot_base = sprite_fixed_slot_table;
    for (u32 i = 0; i < 3; ++i) {
      wr16(sprite_fixed_slot_table + 8 * i, 10 | 2 << 7);
      wr8(sprite_fixed_slot_table + 8 * i + 2, static_cast<u8>(u + 8 * i));
      wr8(sprite_fixed_slot_table + 8 * i + 3, 0);
    }
  }
  u32 texel_u_ = 0;

  // Draws the actor into a cleared display area and saves the drawn pixels' bounding box, or
  // the given box.
  struct box {
    u32 x, y, w, h;
  };
  std::string draw(const std::string& name, void (*renderer)(u32), box want = {0, 0, 0, 0}) {
    for (u32 y = 0; y < 240; ++y) guest_fill(vram + y * 2048, 0, 640);
    display_chain_reset();
    renderer(actor_);
    wr32(inbetween_tail, rd32(inbetween_tail) | kChainEnd);
    display_chain_draw(inbetween_chain_head(0));
    u32 x0 = 320, y0 = 240, x1 = 0, y1 = 0;
    for (u32 y = 0; y < 240; ++y)
      for (u32 x = 0; x < 320; ++x)
        if (vpixel(x, y) != 0)
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    EXPECT_LT(x0, x1) << name << ": nothing drawn";
    if (x0 >= x1) return "";
    if (want.w) x0 = want.x, y0 = want.y, x1 = want.x + want.w - 1, y1 = want.y + want.h - 1;
    std::vector<u16> box;
    for (u32 y = y0; y <= y1; ++y)
      for (u32 x = x0; x <= x1; ++x) box.push_back(vpixel(x, y));
    return save(name, box, x1 - x0 + 1, y1 - y0 + 1);
  }
  std::string save(const std::string& name, const std::vector<u16>& bgr, u32 w, u32 h) {
    return tov_test::save_bgr555(dir.file(name), bgr, w, h);
  }
  std::string source() {
    std::vector<u16> t;
    for (u32 y = 0; y < kH; ++y)
      for (u32 x = 0; x < kW; ++x) t.push_back(vpixel(kTexelX + texel_u_ + x, y));
    return save("source.bmp", t, kW, kH);
  }
  std::string transformed(const std::string& name, const std::vector<std::string>& ops) {
    std::vector<std::string> argv = {tov_test::find_tool("convert"), source()};
    argv.insert(argv.end(), ops.begin(), ops.end());
    const std::string f = dir.file(name);
    argv.push_back(f);
    const auto r = tov_test::run_process(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    return f;
  }
  std::string magick(const std::string& name, std::vector<std::string> args) {
    args.push_back(dir.file(name));
    tov_test::magick(args);
    return args.back();
  }
  // The picture as the quads sample it, each 8 x 16 rectangle into a box of w x h: without its
  // last texel column and row (the quad's far edge names them), spread over the box and sampled
  // at each step's start (1% into it: at 0% ImageMagick's floating point lands a texel early).
  std::string sampled_as_quads(u32 w, u32 h) {
    const std::string src = source(), box = std::to_string(w) + "x" + std::to_string(h) + "!";
    std::vector<std::string> args = {"-size", std::to_string(3 * w) + "x" + std::to_string(h), "xc:black",
                                     "-define", "sample:offset=1x1"};
    for (u32 i = 0; i < 3; ++i)
      args.insert(
          args.end(),
          {"(", src, "-crop", "7x" + std::to_string(kH - 1) + "+" + std::to_string(8 * i) + "+0", "+repage",
           "-sample", box, ")", "-geometry", "+" + std::to_string(w * i) + "+0", "-composite"});
    return magick("quads_" + std::to_string(w) + ".bmp", args);
  }
};

// The plain actor is its picture. The others differ where the packets' own rules say so:
// - mirrored, one column (16 pixels): a mirrored piece is a quad whose texels start one before
//   the rectangle's origin; at u 0 of a 15-bit page there is none, so the first rectangle is
//   drawn a texel narrower and its neighbour shows through;
// - scaled and turned, the resampling: a quad names the rectangle's last texel (u + w - 1) at its
//   far edge, so w texels are spread over w - 1 steps of the box; the scaled actor equals
//   ImageMagick's sampling of the rectangles so cut exactly, and -sample's counts are pinned
//   so that any other change shows. A quarter turn also covers the column of the actor's own x
//   (the quad's near edge), which is left out of the box compared.
TEST_F(ActorPictures, PlainMirroredScaledAndTurned) {
  EXPECT_EQ(differing(draw("plain.bmp", sprite_draw_actor_simple), source()), "0");
  guest_rec<actor>(actor_)->flags = 0x80000000u;
  EXPECT_EQ(differing(draw("mirrored.bmp", sprite_draw_actor_simple), transformed("flop.bmp", {"-flop"})),
            "16");
  guest_rec<actor>(actor_)->flags = 0;
  guest_rec<actor>(actor_)->scale_x = guest_rec<actor>(actor_)->scale_y = 0x20000;
  const std::string scaled = draw("scaled.bmp", sprite_draw_actor_scaled, {100, 60, 48, 32});
  EXPECT_EQ(differing(scaled, transformed("sample.bmp", {"-sample", "200%"})), "1401");
  EXPECT_EQ(differing(scaled, sampled_as_quads(16, 32)), "0");
  guest_rec<actor>(actor_)->scale_x = guest_rec<actor>(actor_)->scale_y = 0x10000;
  guest_rec<actor>(actor_)->angle = 64 << 16;
  const std::string turned = draw("turned.bmp", sprite_draw_actor, {84, 60, 16, 24});
  EXPECT_EQ(differing(turned, transformed("rotate.bmp", {"-rotate", "90"})), "336");
}

// Two actors of the same frame drawn by their handlers through actor_draw_frame_at, in list
// order: list 2's plain one under list 3's mirrored one. Texels one column into their page, so
// the mirrored quad has its texel before the origin and the picture is exact.
u32 g_frame_actors[2];
i32 g_frame_at[2][2];
void draw_frame_handler(u32 a) {
  const int i = a == g_frame_actors[1];
  actor_draw_frame_at(a, 0, 0, g_frame_at[i][0], g_frame_at[i][1]);
}
constexpr u32 kFrameHandler = 0x0E300000;
RECOMP_CDECL(kFrameHandler, draw_frame_handler);

TEST_F(ActorPictures, AMirroredFrameInAListAfterAnotherIsDrawnOverIt) {
  place_texels(8);
  const u32 second = hle_alloc_guest(kActorBytes);
  guest_copy_in(second, guest_host(actor_), kActorBytes);
  g_frame_actors[0] = actor_, g_frame_actors[1] = second;
  // Where the records stand is not where they are drawn; the mirrored frame's right edge is at
  // its x.
  g_frame_at[0][0] = 100 << 16, g_frame_at[0][1] = 60 << 16;
  g_frame_at[1][0] = 134 << 16, g_frame_at[1][1] = 64 << 16;
  for (u32 i = 0; i < 2; ++i) {
    actor* r = guest_rec<actor>(g_frame_actors[i]);
    r->x = r->y = 7 << 16;
    r->draw = kFrameHandler;
    r->flags = i == 1 ? kActorFlipX | 3u : 2u;
    list_init(actor_list_header(2 + i));
    list_add_tail(actor_list_header(2 + i), g_frame_actors[i]);
  }
  const std::string drawn = draw("lists.bmp",
                                 [](u32) {
                                   for (u32 n = 2; n <= 3; ++n) actor_list_draw(rd32(actor_list_header(n)));
                                 },
                                 {100, 60, 34, 20});
  const std::string want =
      magick("lists_want.bmp", {"-size", "34x20", "xc:black", source(), "-geometry", "+0+0", "-composite",
                                transformed("flop.bmp", {"-flop"}), "-geometry", "+10+4", "-composite"});
  EXPECT_EQ(differing(drawn, want), "0");
  for (u32 i = 0; i < 2; ++i) EXPECT_EQ(guest_rec<actor>(g_frame_actors[i])->x, 7 << 16);  // put back
}

// The scripted camera at zoom 2.0 about (160, 120): an actor at (200, 100) is drawn at half its
// size at (180, 110), exactly as the quads sample it; -sample's count is pinned: the quads' far
// edge names the last texel, so 8 texels over 4 pixels are texels 0, 1, 3 and 5 where -sample
// takes 0, 2, 4 and 6.
TEST_F(ActorPictures, AnActorProjectedAtZoomTwoIsHalfItsSizeAtTheProjectedPoint) {
  camera_zoom = 0x20000;
  projection_centre_x = 160 << 16;
  projection_centre_y = 120 << 16;
  camera_shift_x = 0;
  camera_shift_y = 0;
  actor* a = guest_rec<actor>(actor_);
  a->type = 5;
  a->x = 200 << 16, a->y = 100 << 16;
  a->drawn_x = a->x, a->drawn_y = a->y;
  camera_apply_projection(actor_);
  EXPECT_EQ(a->x, 180 << 16);
  EXPECT_EQ(a->y, 110 << 16);
  EXPECT_EQ(a->scale_x, 0x8000);
  const std::string drawn = draw("projected.bmp", sprite_draw_actor_scaled, {180, 110, 12, 8});
  EXPECT_EQ(differing(drawn, transformed("half.bmp", {"-sample", "50%"})), "93");
  EXPECT_EQ(differing(drawn, sampled_as_quads(4, 8)), "0");
  // Nothing is drawn outside the box at the projected point.
  u32 shown = 0;
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x) shown += vpixel(x, y) != 0;
  EXPECT_EQ(shown, 12u * 8u);
}

// An attached actor's position is relative to its parent: made absolute, it is drawn there,
// beside the parent, as ImageMagick composes the two pictures.
TEST_F(ActorPictures, AnAttachedActorIsDrawnAtItsAbsolutePosition) {
  const u32 child = actor_ + kActorBytes;
  guest_copy_in(child, guest_host(actor_), kActorBytes);
  actor* c = guest_rec<actor>(child);
  c->parent = actor_;
  c->x = 30 << 16, c->y = 4 << 16;
  guest_rec<actor>(actor_)->first_child = child;
  attachment_to_absolute(child);
  EXPECT_EQ(c->x, 130 << 16);
  EXPECT_EQ(c->drawn_y, 64 << 16);
  static u32 g_child;
  g_child = child;
  const std::string drawn = draw("attached.bmp",
                                 [](u32 parent) {
                                   sprite_draw_actor_simple(parent);
                                   sprite_draw_actor_simple(g_child);
                                 },
                                 {100, 60, 54, 20});
  const std::string want =
      magick("attached_want.bmp", {"-size", "54x20", "xc:black", source(), "-geometry", "+0+0", "-composite",
                                   source(), "-geometry", "+30+4", "-composite"});
  EXPECT_EQ(differing(drawn, want), "0");
}

// The script's warped draw on an upright box twice the frame's size, its corners the frame's
// hot spots 0-3 from the actor: the picture at twice its size, exactly as the quads sample it,
// and -sample 200% counted as for the scaled actor.
TEST_F(ActorPictures, AWarpedDrawOnAnUprightBoxTwiceTheSizeIsThePictureSampledTwice) {
  const u32 frame = actor_current_frame(actor_);
  ASSERT_NE(frame, 0u);
  const i32 corners[4][2] = {{0, 0}, {48, 0}, {48, 32}, {0, 32}};
  const u32 table = hle_alloc_guest(8), sets = hle_alloc_guest(16);
  wr32(table, 3);
  wr32(table + 4, sets);
  for (u32 k = 0; k < 4; ++k) {
    const u32 set = hle_alloc_guest(12);
    wr32(set, 1);
    wr32(set + 4, static_cast<u32>(corners[k][0]) << 16);
    wr32(set + 8, static_cast<u32>(corners[k][1]) << 16);
    wr32(sets + 4 * k, set);
  }
  wr32(frame + kFrameHotSpots, table);
  camera_position_x = 0;
  camera_position_y = 0;
  // Frame 0 of animation 0; a clamp box wider than the view; hot spots 0, 1, 2, 3.
  static u32 g_pc;
  g_pc = hle_alloc_guest(22);
  guest_fill(g_pc, 0, 22);
  wr32(g_pc + 2, 0x80000000u);
  wr32(g_pc + 6, 0x80000000u);
  wr32(g_pc + 10, 0x7FFFFFFF);
  wr32(g_pc + 14, 0x7FFFFFFF);
  for (u32 k = 0; k < 4; ++k) wr8(g_pc + 18 + k, static_cast<u8>(k));
  const std::string drawn = draw(
      "warped.bmp", [](u32 a) { EXPECT_EQ(script_cmd_draw_warped(g_pc, a), g_pc + 22); }, {100, 60, 48, 32});
  EXPECT_EQ(differing(drawn, transformed("warp_sample.bmp", {"-sample", "200%"})), "1401");
  EXPECT_EQ(differing(drawn, sampled_as_quads(16, 32)), "0");
}

}  // namespace
