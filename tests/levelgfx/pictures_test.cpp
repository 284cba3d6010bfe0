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
#include "game/actors/frames.h"
#include "game/flow/flow.h"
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
    // Texels: a pattern no transform maps onto itself, never colour 0.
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
    p.flags = 2 | kPictureFixed;
    p.slot = 0;
    guest_write(picture, p);
    for (u32 i = 0; i < 3; ++i)
      guest_write(picture + 20 + 8 * i,
                  sprite_picture_rect{52, 8, static_cast<u8>(kH), static_cast<i16>(8 * i), 0});
    const u32 piece = hle_alloc_guest(20), list = hle_alloc_guest(8), frame = hle_alloc_guest(36);
    guest_write(piece, sprite_piece_drawn{0, 0, picture, 0, 0});
    wr32(list, piece);
    wr32(list + 4, 0);
    guest_fill(frame, 0, 36);
    wr32(frame + offsetof(sprite_frame, pieces), list);
    const u32 slots = hle_alloc_guest(8), anims = hle_alloc_guest(8), set = hle_alloc_guest(20);
    wr32(slots, frame);
    wr32(slots + 4, 0);
    wr32(anims, slots);
    guest_fill(set, 0, 20);
    wr32(set, anims);
    actor_ = hle_alloc_guest(kActorBytes);
    guest_fill(actor_, 0, kActorBytes);
    actor* a = guest_rec<actor>(actor_);
    a->sprite_set = set;
    a->x = 100 << 16;
    a->y = 60 << 16;
    a->scale_x = a->scale_y = 0x10000;
    a->last_draw_frame = -5;  // not drawn last frame: both copies alike
  }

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
    std::vector<u16> c(bgr.size());
    for (size_t i = 0; i < c.size(); ++i) c[i] = tov_renderer_bgr555_to_rgb565(bgr[i]);
    const std::string f = dir.file(name);
    EXPECT_EQ(tov_host_screenshot(f.c_str(), c.data(), static_cast<int>(w), static_cast<int>(h),
                                  static_cast<int>(2 * w)),
              0);
    return f;
  }
  std::string source() {
    std::vector<u16> t;
    for (u32 y = 0; y < kH; ++y)
      for (u32 x = 0; x < kW; ++x) t.push_back(vpixel(kTexelX + x, y));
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
  static std::string differing(const std::string& a, const std::string& b) {
    const auto r = tov_test::run_process({tov_test::find_tool("compare"), "-metric", "AE", a, b, "null:"});
    return r.err;
  }
};

// The plain actor is its picture. The others differ where the packets' own rules say so:
// - mirrored, one column (16 pixels): a mirrored piece is a quad whose texels start one before
//   the rectangle's origin; at u 0 of a 15-bit page there is none, so the first rectangle is
//   drawn a texel narrower and its neighbour shows through;
// - scaled and turned, the resampling: a quad names the rectangle's last texel (u + w - 1) at its
//   far edge, so w texels are spread over w - 1 steps of the box (texel 0 is drawn three pixels
//   wide at twice the size, texel 7 once); the counts are pinned so that any other change shows.
//   A quarter turn also covers the column of the actor's own x (the quad's near edge), which is
//   left out of the box compared.
TEST_F(ActorPictures, PlainMirroredScaledAndTurned) {
  EXPECT_EQ(differing(draw("plain.bmp", sprite_draw_actor_simple), source()), "0");
  guest_rec<actor>(actor_)->flags = 0x80000000u;
  EXPECT_EQ(differing(draw("mirrored.bmp", sprite_draw_actor_simple), transformed("flop.bmp", {"-flop"})),
            "16");
  guest_rec<actor>(actor_)->flags = 0;
  guest_rec<actor>(actor_)->scale_x = guest_rec<actor>(actor_)->scale_y = 0x20000;
  const std::string scaled = draw("scaled.bmp", sprite_draw_actor_scaled, {100, 60, 48, 32});
  EXPECT_EQ(differing(scaled, transformed("sample.bmp", {"-sample", "200%"})), "1506");
  guest_rec<actor>(actor_)->scale_x = guest_rec<actor>(actor_)->scale_y = 0x10000;
  guest_rec<actor>(actor_)->angle = 64 << 16;
  const std::string turned = draw("turned.bmp", sprite_draw_actor, {84, 60, 16, 24});
  EXPECT_EQ(differing(turned, transformed("rotate.bmp", {"-rotate", "90"})), "336");
}

}  // namespace
