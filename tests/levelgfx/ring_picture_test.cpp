// The ring boss's six parts drawn by their own draw handler through the frame's road, judged by
// ImageMagick: the part's picture scaled and placed where a Python model of the ring's maths
// puts each part.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/pe_build.h"
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/gpu/quad_raster.h"
#include "game/objects/ring_boss.h"
#include "game/render/arena.h"
#include "game/render/fade.h"
#include "game/render/object_graphics.h"
#include "game/render/sprite_piece.h"
#include "game/render/sprites.h"
#include "graphics/frame_fixture.h"
#include "runtime/services.h"
#include "support/picture.h"
#include "support/process.h"

namespace {

using tov_test::differing;

constexpr u32 kW = 24, kH = 16;  // the part's picture: three 8 x 16 rectangles, centred on the part
constexpr u32 kTexelX = 640;     // its texels in video memory (page 10, 15-bit)

// The ring: body at (160, 100) px, radius 48 px widened by the arena's 2 px a frame to 64 px,
// tilted by -20, dropped 10.5 px.
constexpr i32 kBodyX = 160 << 16, kBodyY = 100 << 16, kRadius = 48 << 16, kSpeed = -0x20000, kTilt = -20,
              kDrop = 0xA8000;

struct drawn_rect {
  i32 left, top, width, height;  // px
  i32 across, down;              // texels spread over the box
};
struct drawn_part {
  i32 angle, x, y, scale;
  i32 left, top, right, bottom;  // px, right and bottom outside
  std::vector<drawn_rect> rects;
};

class RingPicture : public frame_test::FrameTest {
 protected:
  tov_test::temp_dir dir{};
  u32 body_ = 0;
  u32 parts_[kRingParts] = {};
  std::vector<drawn_part> model_;

  void SetUp() override {
    FrameTest::SetUp();
    packet_arena_reset();
    display_chain_reset();
    screen_tint = 0x808080;
    // Neutral brightness everywhere: the front parts' second draw, with its effect value, lays
    // the same texels over the first.
    for (u32 i = 0; i < 32; ++i) wr32(brightness_table + 4 * i, 0x808080);
    run_model();
    if (HasFatalFailure()) return;
    for (u32 y = 0; y < kH; ++y)
      for (u32 x = 0; x < kW; ++x)
        pixel(kTexelX + x, y, static_cast<u16>(1 + x * 41 + y * 1024 + (x / 8) * 13));
    sprite_fixed_slot_base = sprite_fixed_slot_table;
    for (u32 i = 0; i < 3; ++i) {
      wr16(sprite_fixed_slot_table + 8 * i, 10 | 2 << 7);
      wr8(sprite_fixed_slot_table + 8 * i + 2, static_cast<u8>(8 * i));
      wr8(sprite_fixed_slot_table + 8 * i + 3, 0);
    }
    const u32 picture = hle_alloc_guest(20 + 32);
    guest_fill(picture, 0, 52);
    sprite_picture p{};
    p.width = kW << 16;
    p.height = kH << 16;
    p.origin_x = -static_cast<i32>(kW / 2) << 16;
    p.origin_y = -static_cast<i32>(kH / 2) << 16;
    p.flags = 2 | kPictureFixed;
    p.slot = 0;
    guest_write(picture, p);
    for (u32 i = 0; i < 3; ++i)
      guest_write(picture + 20 + 8 * i,
                  sprite_picture_rect{52, 8, static_cast<u8>(kH), static_cast<i16>(8 * i), 0});
    const u32 set = frame_test::one_frame_set(picture);
    // The body and the parts live in the actor pool, where the ring's reference words find them.
    const u32 pool = hle_alloc_guest(kActorPoolBytes);
    guest_fill(pool, 0, kActorPoolBytes);
    actor_pool = pool;
    for (u32 n = 0; n <= kRingParts; ++n) {
      const u32 a = pool + n * kActorBytes;
      actor* r = guest_rec<actor>(a);
      r->sprite_set = set;
      r->scale_x = r->scale_y = 0x10000;
      r->last_draw_frame = -5;  // not drawn last frame: both chains' copies alike
      r->type = n == 0 ? kBossBodyType : kBossRingPartType;
      if (n == 0) continue;
      const u32 i = n - 1;
      parts_[i] = a;
      ring_parts.set(i, a);
      wr32(a + ring_part_fields::index, i);
      wr32(a + ring_part_fields::angle, kRingAngleStep * i);
      wr32(a + ring_part_fields::previous_angle, kRingAngleStep * i);
    }
    body_ = pool;
    boss_b_body = body_;
    guest_rec<actor>(body_)->x = kBodyX;
    guest_rec<actor>(body_)->y = kBodyY;
    ring_radius = kRadius;
    arena_speed = kSpeed;
    ring_tilt = kTilt;
    ring_drop = kDrop;
  }

  // The quarter wave the ring's maths read, and each part's place, scale and box, from Python.
  void run_model() {
    std::vector<std::string> argv = {tov_test::find_tool("python3"),
                                     std::string(TOV_SOURCE_DIR) + "/tests/levelgfx/ring_maths.py"};
    for (const i32 v :
         {kBodyX, kBodyY, kRadius, kSpeed, kTilt, kDrop, static_cast<i32>(kW), static_cast<i32>(kH)})
      argv.push_back(std::to_string(v));
    for (u32 i = 0; i < kRingParts; ++i) argv.push_back(std::to_string(kRingAngleStep * i));
    const auto r = tov_test::run_process(argv);
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    std::string tag;
    u32 entries = 0;
    while (in >> tag) {
      if (tag == "T") {
        u32 i;
        i32 v;
        in >> i >> v;
        wr32(sine_quarter_wave + 4 * i, static_cast<u32>(v));
        ++entries;
      } else if (tag == "P") {
        drawn_part d{};
        in >> d.angle >> d.x >> d.y >> d.scale >> d.left >> d.top >> d.right >> d.bottom;
        model_.push_back(d);
      } else if (tag == "R" && !model_.empty()) {
        drawn_rect q{};
        in >> q.left >> q.top >> q.width >> q.height >> q.across >> q.down;
        model_.back().rects.push_back(q);
      } else {
        std::string rest;
        std::getline(in, rest);
        ADD_FAILURE() << "the model: " << tag << rest;
      }
    }
    ASSERT_EQ(entries, kQuarterWaveEntries);
    ASSERT_EQ(model_.size(), kRingParts);
    for (const drawn_part& d : model_) ASSERT_EQ(d.rects.size(), 3u);
  }

  // Draws the given parts, in order, into a cleared display area.
  void draw(const std::vector<u32>& which) {
    for (u32 y = 0; y < 240; ++y) guest_fill(vram + y * 2048, 0, 640);
    display_chain_reset();
    for (const u32 i : which) {
      guest_rec<actor>(parts_[i])->timer = 0;  // no flash: plain, the front half twice
      boss_b_ring_part_draw(parts_[i]);
    }
    wr32(inbetween_tail, rd32(inbetween_tail) | kChainEnd);
    display_chain_draw(inbetween_chain_head(0));
  }
  // The drawn pixels' bounding box, right and bottom outside.
  drawn_part bounds() {
    drawn_part b{0, 0, 0, 0, 320, 240, 0, 0};
    for (u32 y = 0; y < 240; ++y)
      for (u32 x = 0; x < 320; ++x)
        if (vpixel(x, y) != 0) {
          b.left = std::min(b.left, static_cast<i32>(x)), b.top = std::min(b.top, static_cast<i32>(y));
          b.right = std::max(b.right, static_cast<i32>(x) + 1),
          b.bottom = std::max(b.bottom, static_cast<i32>(y) + 1);
        }
    return b;
  }
  std::string save(const std::string& name, u32 x0, u32 y0, u32 w, u32 h) {
    std::vector<u16> c;
    for (u32 y = y0; y < y0 + h; ++y)
      for (u32 x = x0; x < x0 + w; ++x) c.push_back(tov_renderer_bgr555_to_rgb565(vpixel(x, y)));
    const std::string f = dir.file(name);
    EXPECT_EQ(tov_host_screenshot(f.c_str(), c.data(), static_cast<int>(w), static_cast<int>(h),
                                  static_cast<int>(2 * w)),
              0);
    return f;
  }
  std::string magick(const std::string& name, std::vector<std::string> args) {
    args.push_back(dir.file(name));
    tov_test::magick(args);
    return args.back();
  }
};

// Each part alone stands where the model puts it, at its scale, and covers exactly its box. All
// six together are ImageMagick's composite of the part's PNG sampled to each box: part 0 (depth
// 0, scale 1.0) exactly; the scaled five differ by the quads' resampling, pinned per part: a
// quad names the rectangle's last texel at its far edge, so each 8-texel rectangle is spread
// over one step fewer than -sample spreads it, in both directions, and as every texel of the
// picture differs from its neighbours nearly every scaled pixel counts (as for the actor
// pictures).
TEST_F(RingPicture, TheSixPartsAreThePictureScaledAndPlacedAsTheRingMathsSay) {
  for (u32 i = 0; i < kRingParts; ++i) {
    SCOPED_TRACE(i);
    const drawn_part& m = model_[i];
    ASSERT_EQ(m.angle, static_cast<i32>(kRingAngleStep * i));
    draw({i});
    const actor* r = guest_rec<actor>(parts_[i]);
    EXPECT_EQ(r->x, m.x);
    EXPECT_EQ(r->y, m.y);
    EXPECT_EQ(r->scale_x, m.scale);
    EXPECT_EQ(r->scale_y, m.scale);
    const drawn_part b = bounds();
    EXPECT_EQ(b.left, m.left);
    EXPECT_EQ(b.top, m.top);
    EXPECT_EQ(b.right, m.right);
    EXPECT_EQ(b.bottom, m.bottom);
  }
  // Front larger than 1.0, back smaller; the angle-0 part at depth 0.
  EXPECT_EQ(model_[0].scale, 0x10000);
  EXPECT_GT(model_[1].scale, 0x10000);
  EXPECT_LT(model_[4].scale, 0x10000);

  const std::string png = magick("part.png", {save("part.bmp", kTexelX, 0, kW, kH)});
  draw({0, 1, 2, 3, 4, 5});
  const std::string drawn = save("ring.bmp", 0, 0, 320, 240);
  std::vector<std::string> args = {"-size", "320x240", "xc:black"};
  for (const drawn_part& m : model_) {
    const std::string size = std::to_string(m.right - m.left) + "x" + std::to_string(m.bottom - m.top) + "!";
    args.insert(args.end(), {"(", png, "-sample", size, ")", "-geometry",
                             "+" + std::to_string(m.left) + "+" + std::to_string(m.top), "-composite"});
  }
  const std::string want = magick("ring_want.bmp", args);
  // The boxes do not overlap: each part's count is its own, and they are all there is.
  std::vector<long> counts;
  long sum = 0;
  for (u32 i = 0; i < kRingParts; ++i) {
    const drawn_part& m = model_[i];
    const std::string crop = std::to_string(m.right - m.left) + "x" + std::to_string(m.bottom - m.top) + "+" +
                             std::to_string(m.left) + "+" + std::to_string(m.top);
    const std::string got = magick("got_" + std::to_string(i) + ".bmp", {drawn, "-crop", crop});
    const std::string sampled = magick("want_" + std::to_string(i) + ".bmp", {want, "-crop", crop});
    counts.push_back(std::stol(differing(got, sampled)));
    sum += counts.back();
  }
  EXPECT_EQ(counts, (std::vector<long>{0, 844, 894, 356, 180, 180}));
  EXPECT_EQ(differing(drawn, want), std::to_string(sum));
}

// The same ring composed rectangle by rectangle: each of the picture's three rectangles sampled
// to the box the model divides from the part's box, a scaled part's from its texels but the last
// column and row (the quad's far edge names them), sampled at each step's start: the point 1%
// into the step, since at 0% ImageMagick's floating point lands a texel early on whole steps.
// The model warns (a failure here) of boxes where the quads' floored 16.16 step would fall
// short of that spread; this ring has none, and the picture is exact.
TEST_F(RingPicture, RectangleByRectangleTheCompositeIsExact) {
  const std::string png = magick("part.png", {save("part.bmp", kTexelX, 0, kW, kH)});
  draw({0, 1, 2, 3, 4, 5});
  const std::string drawn = save("ring.bmp", 0, 0, 320, 240);
  std::vector<std::string> args = {"-size", "320x240", "xc:black", "-define", "sample:offset=1x1"};
  for (const drawn_part& m : model_)
    for (u32 k = 0; k < 3; ++k) {
      const drawn_rect& q = m.rects[k];
      const std::string texels =
          std::to_string(q.across) + "x" + std::to_string(q.down) + "+" + std::to_string(kW / 3 * k) + "+0";
      const std::string size = std::to_string(q.width) + "x" + std::to_string(q.height) + "!";
      args.insert(args.end(), {"(", png, "-crop", texels, "+repage", "-sample", size, ")", "-geometry",
                               "+" + std::to_string(q.left) + "+" + std::to_string(q.top), "-composite"});
    }
  EXPECT_EQ(differing(drawn, magick("rects_want.bmp", args)), "0");
}

}  // namespace
