// The cut-scene controller's beam drawn by the game's rasterizers, judged by ImageMagick: a
// solid beam at angle 0 covers the trapezoid that -draw polygon fills from its four corners,
// worked out here by hand for the scripted camera at scale 1 and 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/pe_build.h"
#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/actors/staging.h"
#include "game/collision/projection.h"
#include "game/flow/sprite_set.h"
#include "game/render/arena.h"
#include "game/render/fade.h"
#include "game/render/object_graphics.h"
#include "game/render/sprite_piece.h"
#include "game/render/sprites.h"
#include "graphics/frame_fixture.h"
#include "runtime/services.h"
#include "support/process.h"

namespace {

constexpr u32 kTexelX = 640;  // the beam's solid 8 x 8 picture in video memory (page 10)
constexpr u16 kWhite = 0x7FFF;

class BeamPicture : public frame_test::FrameTest {
 protected:
  tov_test::temp_dir dir{};
  u32 controller_ = 0;

  void SetUp() override {
    FrameTest::SetUp();
    packet_arena_reset();
    display_chain_reset();
    list_init(actor_free_list);  // an empty pool: the beam's spark is skipped
    screen_tint = 0x808080;
    for (u32 i = 0; i < 32; ++i) wr32(brightness_table + 4 * i, 0x808080);
    for (u32 y = 0; y < 8; ++y)
      for (u32 x = 0; x < 8; ++x) pixel(kTexelX + x, y, kWhite);
    sprite_fixed_slot_base = sprite_fixed_slot_table;
    wr16(sprite_fixed_slot_table, 10 | 2 << 7);
    wr8(sprite_fixed_slot_table + 2, 0);
    wr8(sprite_fixed_slot_table + 3, 0);
    const u32 picture = hle_alloc_guest(20 + 8);
    sprite_picture p{};
    p.width = 8 << 16;
    p.height = 8 << 16;
    p.flags = 2 | kPictureFixed;
    p.slot = 0;
    guest_write(picture, p);
    guest_write(picture + 20, sprite_picture_rect{28, 8, 8, 0, 0});
    const u32 piece = hle_alloc_guest(20), list = hle_alloc_guest(8), frame = hle_alloc_guest(36);
    guest_write(piece, sprite_piece_drawn{0, 0, picture, 0, 0});
    wr32(list, piece), wr32(list + 4, 0);
    // One frame for every animation: the beam's picture, and hot spot 0 at the origin.
    const u32 spots = hle_alloc_guest(12), sets = hle_alloc_guest(4), table = hle_alloc_guest(8);
    wr32(spots, 1), wr32(spots + 4, 0), wr32(spots + 8, 0);
    wr32(sets, spots);
    wr32(table, 0), wr32(table + 4, sets);
    guest_fill(frame, 0, 36);
    wr32(frame + offsetof(sprite_frame, pieces), list);
    wr32(frame + offsetof(sprite_frame, boxes), table);
    const u32 slots = hle_alloc_guest(8), anims = hle_alloc_guest(4 * 20), set = hle_alloc_guest(20);
    wr32(slots, frame), wr32(slots + 4, 0);
    for (u32 i = 0; i < 20; ++i) wr32(anims + 4 * i, slots);
    guest_fill(set, 0, 20);
    wr32(set, anims);
    controller_ = hle_alloc_guest(kActorBytes);
    guest_fill(controller_, 0, kActorBytes);
    actor* a = guest_rec<actor>(controller_);
    a->sprite_set = set;
    a->scale_x = a->scale_y = 0x10000;
    a->last_draw_frame = -5;
  }

  // The beam from (x, y) px drawn into a cleared display area, saved whole.
  std::string draw(const std::string& name, i32 x, i32 y) {
    for (u32 row = 0; row < 240; ++row) guest_fill(vram + row * 2048, 0, 640);
    display_chain_reset();
    guest_rec<actor>(controller_)->x = x << 16;
    guest_rec<actor>(controller_)->y = y << 16;
    beam_draw(controller_, 0);
    wr32(inbetween_tail, rd32(inbetween_tail) | kChainEnd);
    display_chain_draw(inbetween_chain_head(0));
    std::vector<u16> c;
    for (u32 row = 0; row < 240; ++row)
      for (u32 col = 0; col < 320; ++col) c.push_back(tov_renderer_bgr555_to_rgb565(vpixel(col, row)));
    const std::string f = dir.file(name);
    EXPECT_EQ(tov_host_screenshot(f.c_str(), c.data(), 320, 240, 640), 0);
    return f;
  }
  std::string polygon(const std::string& name, const std::string& points) {
    const std::string f = dir.file(name);
    const auto r = tov_test::run_process({tov_test::find_tool("convert"), "-size", "320x240", "xc:black",
                                          "+antialias", "-fill", "white", "-draw", "polygon " + points, f});
    EXPECT_EQ(r.status, 0) << r.err;
    return f;
  }
  // The picture as a mask of lit pixels, through ImageMagick (with extra operators first).
  static std::vector<bool> mask(const std::string& file, const std::vector<std::string>& ops = {}) {
    std::vector<std::string> argv = {tov_test::find_tool("convert"), file};
    argv.insert(argv.end(), ops.begin(), ops.end());
    argv.insert(argv.end(), {"-colorspace", "gray", "-depth", "8", "gray:-"});
    const auto r = tov_test::run_process(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<bool> m;
    for (char c : r.out) m.push_back(static_cast<u8>(c) > 64);
    EXPECT_EQ(m.size(), 320u * 240u);
    return m;
  }
};

// Scale 1, the camera 376 px down: the start (150, 476) is on screen at (150, 100), the corner
// beside it one pixel right and down, the floor end at (150, 200) and its other corner 6 px left.
// Scale 2 about (0, 0), the camera 952 px down: the start (75, 526) is at (150, 100), its corner
// at (152, 102), the floor end (75, 576) at (150, 200) and (69, 576) at (138, 200).
// The beam covers the fill shrunk by two pixels and stays inside it grown by one. The pixels
// where the two disagree (counted) lie on the edges: ImageMagick fills its edges inclusive, the
// quad rasterizer leaves its right edge out and steps its slanted left edge in runs that fall
// up to two pixels short (8 or 9 pixels of the fill shrunk by one stay dark).
TEST_F(BeamPicture, SolidBeamAtAngle0IsTheTrapezoid) {
  struct {
    i32 zoom, camera_y, x, y;
    const char* points;
    u32 edge_pixels;
  } cases[] = {
      {0x10000, 376, 150, 476, "150,100 151,101 150,200 144,200", 153},
      {0x8000, 952, 75, 526, "150,100 152,102 150,200 138,200", 157},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.zoom);
    camera_zoom = k.zoom;
    camera_position_x = 0;
    camera_position_y = k.camera_y << 16;
    const std::string drawn = draw("beam.bmp", k.x, k.y), want = polygon("want.bmp", k.points);
    const std::vector<bool> got = mask(drawn), fill = mask(want);
    const std::vector<bool> inner = mask(want, {"-morphology", "Erode", "Square:2"});
    const std::vector<bool> outer = mask(want, {"-morphology", "Dilate", "Square:1"});
    ASSERT_EQ(got.size(), fill.size());
    u32 uncovered = 0, outside = 0, differ = 0, lit = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      uncovered += inner[i] && !got[i];
      outside += got[i] && !outer[i];
      differ += got[i] != fill[i];
      lit += got[i];
    }
    EXPECT_GT(lit, 300u);
    EXPECT_EQ(uncovered, 0u);
    EXPECT_EQ(outside, 0u);
    EXPECT_EQ(differ, k.edge_pixels);
  }
}

}  // namespace
