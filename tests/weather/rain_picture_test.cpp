// A rain frame through the frame's road, judged by ImageMagick: the drop's frame composited at
// the 64 positions a Python model of the rain and the C runtime's generator gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/pe_build.h"  // find_tool
#include "game/actors/actor.h"
#include "game/flow/sprite_set.h"
#include "game/objects/weather.h"
#include "game/platform/crt.h"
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

using tov_test::magick;

// Turns whole pixels into 16.16 fixed point: px(1000) is 0x3E80000. The cast comes before the
// shift, so the shift works on an unsigned value.
constexpr u32 px(i32 v) { return static_cast<u32>(v) << 16; }
constexpr u32 kDropX = 768, kDropW = 4, kDropH = 8;  // the drop's picture in video memory
// The game's run and the Python model both take these values, so changing one here keeps the two
// in step.
constexpr i32 kCamX = 1000, kCamY = 500, kDensity = 400, kFrames = 12;

// An opaque diagonal streak, one colour, so that overlapping drops look the same in any order.
u16 texel(u32 x, u32 y) { return x == (kDropW - 1) - y / 2 ? 0x7FE0 : 0; }

// Each side of the comparison starts from texel(): the game draws the streak from video memory,
// while ImageMagick composites the same streak from a file in dir.
class RainPicture : public frame_test::FrameTest {
 protected:
  tov_test::temp_dir dir{};

  // Builds the sprite set in guest memory: 36 zeroed bytes hold the picture record, with its
  // single rectangle at offset 20. Zeroing first leaves no stray values in bytes that are not
  // written afterwards.
  static u32 drop_set() {
    const u32 pic = hle_alloc_guest(20 + 16);
    guest_fill(pic, 0, 36);
    sprite_picture rec{};
    rec.width = static_cast<i32>(px(kDropW));
    rec.height = static_cast<i32>(px(kDropH));
    rec.flags = 2 | kPictureFixed;
    // Goes with the values the test stores at offsets 8 and 10 of sprite_fixed_slot_table.
    rec.slot = 1;
    guest_write(pic, rec);
    guest_write(pic + 20, sprite_picture_rect{36, static_cast<u8>(kDropW), static_cast<u8>(kDropH), 0, 0});
    return frame_test::one_frame_set(pic);
  }
  std::string save(const std::string& name, const std::vector<u16>& bgr, u32 w, u32 h) {
    return tov_test::save_bgr555(dir.file(name), bgr, w, h);
  }
};

// The model's active drops after the frames: view-relative whole pixels.
std::vector<std::pair<int, int>> model_drops() {
  // The order of the rand() calls matters: one per frame, then two per new drop, speed before
  // place. With seed 1 the first value is 41, so the first frame may start int((400 - 41) / 8) + 1
  // = 45 drops. A new drop first moves in the next frame, and a slot freed in a frame is not
  // refilled in that frame. A place p up to 319 lies on the top edge; p = 400 lies on the right
  // edge, 80 pixels down.
  const std::string script =
      "seed = 1\n"
      "def rand():\n"
      "  global seed\n"
      "  seed = (seed * 214013 + 2531011) & 0xFFFFFFFF\n"
      "  return (seed >> 16) & 0x7FFF\n"
      "d = " +
      std::to_string(kDensity) + "; cx = " + std::to_string(kCamX << 16) +
      "; cy = " + std::to_string(kCamY << 16) +
      "\n"
      "act = [0] * 64; x = [0] * 64; y = [0] * 64; vx = [0] * 64; vy = [0] * 64\n"
      "for f in range(" +
      std::to_string(kFrames) +
      "):\n"
      "  h = rand() % 100\n"
      "  budget = int((d - h) / 8) + 1 if h <= d else 0\n"
      "  for k in range(64):\n"
      "    if act[k]:\n"
      "      x[k] += vx[k]; y[k] += vy[k]\n"
      "      if x[k] < cx - 0xA0000 or y[k] > cy + 0xFA0000: act[k] = 0\n"
      "    elif budget > 0:\n"
      "      budget -= 1; r1 = rand(); p = rand() % 560\n"
      "      if p <= 319: x[k] = cx + (p << 16); y[k] = cy\n"
      "      else: x[k] = cx + (320 << 16); y[k] = cy + ((p - 320) << 16)\n"
      "      vx[k] = -(0x100000 + r1); vy[k] = 0x100000 + r1; act[k] = 1\n"
      "for k in range(64):\n"
      "  if act[k]: print((x[k] - cx) >> 16, (y[k] - cy) >> 16)\n";
  std::vector<std::pair<int, int>> out;
  // The script is passed to the shell in single quotes, so its text must not contain one.
  FILE* p = popen(("python3 -c '" + script + "'").c_str(), "r");
  if (p == nullptr) return out;
  int x, y;
  while (std::fscanf(p, "%d %d", &x, &y) == 2) out.emplace_back(x, y);
  // A Python failure shows up here instead of passing for a short list of drops.
  EXPECT_EQ(pclose(p), 0);
  return out;
}

TEST_F(RainPicture, ARainFrameIsTheDropCompositedAtTheModelsPositions) {
  packet_arena_reset();
  display_chain_reset();
  // The tint and the 32 brightness entries are set because the expected picture uses the streak's
  // raw colour, and the comparison allows no difference.
  screen_tint = 0x808080;
  for (u32 i = 0; i < 32; ++i) wr32(brightness_table + 4 * i, 0x808080);
  for (u32 y = 0; y < kDropH; ++y)
    for (u32 x = 0; x < kDropW; ++x) pixel(kDropX + x, y, texel(x, y));
  sprite_fixed_slot_base = sprite_fixed_slot_table;
  // The shift binds before the OR: 768 / 64 = 12, and 12 | 256 gives 0x10C. The byte at offset 10
  // gets the remainder, 768 & 63 = 0.
  wr16(sprite_fixed_slot_table + 8, static_cast<u16>((kDropX / 64) | 2 << 7));
  wr8(sprite_fixed_slot_table + 10, static_cast<u8>(kDropX & 63));
  view_half_step_x = 0, view_half_step_y = 0;
  // The same fixed-point camera that the model receives as cx and cy; the drops start relative to
  // it.
  camera_position_x = static_cast<i32>(px(kCamX)), camera_position_y = static_cast<i32>(px(kCamY));

  const u32 rain = hle_alloc_guest(kActorBytes);
  guest_fill(rain, 0, kActorBytes);
  actor* r = guest_rec<actor>(rain);
  r->sprite_set = drop_set();
  r->scale_x = r->scale_y = 0x10000;
  r->last_draw_frame = -5;
  r->local0 = kDensity;
  rain_init(rain);
  // Seeding after rain_init makes the first number drawn by rain_update the first of the sequence,
  // as in the model, whatever rain_init does with the generator.
  crt_srand(1);
  for (i32 f = 0; f < kFrames; ++f) rain_update(rain);

  display_chain_reset();
  view_origin_x = px(kCamX);
  view_origin_y = px(kCamY);
  tov_graphics_scene_begin();
  rain_draw(rain);
  tov_graphics_scene_end();
  // The end mark is ORed in, so the other bits of the tail word stay as they are. It has to be
  // there before display_chain_draw walks the chain.
  wr32(inbetween_tail, rd32(inbetween_tail) | kChainEnd);
  display_chain_draw(inbetween_chain_head(0));

  const std::vector<std::pair<int, int>> drops = model_drops();
  // An empty or nearly empty model would make the comparison below prove little, so the test stops
  // here.
  ASSERT_GT(drops.size(), 20u);
  std::vector<u16> view, art;
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x) view.push_back(vpixel(x, y));
  // A drop has eight coloured pixels, one per row. Asking for more than two per drop on average
  // leaves room for overlaps and for drops cut off at the edges.
  size_t lit = 0;
  for (const u16 v : view) lit += v != 0 ? 1 : 0;
  EXPECT_GT(lit, 2 * drops.size()) << "the drops show";
  for (u32 y = 0; y < kDropH; ++y)
    for (u32 x = 0; x < kDropW; ++x) art.push_back(texel(x, y));
  const std::string drop = dir.file("drop.png");
  // Without the transparency, the black part of each 4 by 8 picture would wipe out the streaks
  // beneath it.
  magick({save("drop.bmp", art, kDropW, kDropH), "-transparent", "black", drop});
  std::vector<std::string> args = {"-size", "320x240", "xc:black"};
  for (const auto& [x, y] : drops) {
    // ImageMagick wants a sign on both offsets, so x = -3, y = 7 becomes "-3+7".
    args.insert(args.end(), {drop, "-geometry",
                             std::string(x < 0 ? "-" : "+") + std::to_string(std::abs(x)) +
                                 (y < 0 ? "-" : "+") + std::to_string(std::abs(y)),
                             "-composite"});
  }
  const std::string want = dir.file("want.bmp");
  args.insert(args.end(), {"-alpha", "off", want});
  magick(args);
  // The AE metric prints the number of differing pixels on the error stream, so "0" there means
  // that the pictures are equal.
  const auto cmp = tov_test::run_process(
      {tov_test::find_tool("compare"), "-metric", "AE", save("view.bmp", view, 320, 240), want, "null:"});
  EXPECT_EQ(cmp.err, "0");
}

}  // namespace
