// The screen tint's fades: targets and steps, fades that end, and the blocking fade that
// recolours the last drawn chain.
#include "game/render/fade.h"

#include <gtest/gtest.h>

#include <array>

#include "game/render/sprite_piece.h"
#include "graphics/graphics_guest.h"
#include "render_fixture.h"

namespace {

class Fade : public render_test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    fade_active = 0;
    fade_reset();
  }
  static std::array<u8, 3> tint() { return {screen_tint_red, screen_tint_green, screen_tint_blue}; }
  // Steps until the fade ends (at most `limit`); the number of steps taken.
  static int steps_to_end(int limit = 100000) {
    int n = 0;
    while (fade_active != 0 && n < limit) {
      fade_step();
      ++n;
    }
    return n;
  }
};

TEST_F(Fade, TargetsAndSteps) {
  fade_start(8, 0, 255, 0, 255, 0, 255);
  EXPECT_EQ(fade_progress().target[0], 0x800000);
  EXPECT_EQ(fade_progress().step[1], 0);
  fade_step();
  EXPECT_EQ(fade_active.get(), 0u);
  EXPECT_EQ(tint(), (std::array<u8, 3>{128, 128, 128}));

  fade_start(10, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(fade_progress().target[2], 0x8000);
  EXPECT_EQ(fade_progress().step[0], -0xCC000);
  for (int i = 0; i < 10; ++i) fade_step();
  EXPECT_EQ(fade_active.get(), 1u);
  EXPECT_EQ(fade_progress().current[0], 0x8000);
  EXPECT_EQ(tint(), (std::array<u8, 3>{0, 0, 0}));
  EXPECT_EQ(screen_tint.get(), 0u);
  fade_step();
  EXPECT_EQ(fade_active.get(), 0u);

  // No frames: the tint is set at once, and the next step ends the fade.
  fade_start(0, 255, 255, 255, 255, 40, 10);
  EXPECT_EQ(tint(), (std::array<u8, 3>{255, 255, 40}));
  EXPECT_EQ(screen_tint.get(), 0x28FFFFu);
  EXPECT_EQ(steps_to_end(), 1);
  EXPECT_EQ(tint(), (std::array<u8, 3>{255, 255, 40}));

  // fade_reset changes the tint, not the running state.
  fade_start(4, 0, 0, 0, 0, 0, 0);
  fade_reset();
  EXPECT_EQ(fade_active.get(), 1u);
  EXPECT_EQ(screen_tint.get(), kTintNeutral);
}

TEST_F(Fade, EveryFadeEnds) {
  struct row {
    const char* name;
    u32 frames;
    int max_steps;  // the fade has ended after at most this many steps
  };
  const row rows[] = {
      {"more frames than the distance", 0x7FFFFFFF, 2},  // step 0 while away
      {"a negative count points away", static_cast<u32>(-3), 2},
      {"minus one", 0xFFFFFFFF, 2},
      {"ordinary", 3, 4},
  };
  for (const row& r : rows) {
    fade_reset();
    fade_start(r.frames, 0, 0, 40, 200, 255, 255);
    const int n = steps_to_end();
    EXPECT_LE(n, r.max_steps) << r.name;
    EXPECT_EQ(fade_active.get(), 0u) << r.name;
    for (u32 c = 0; c < 3; ++c) EXPECT_EQ(fade_progress().current[c], fade_progress().target[c]) << r.name;
    EXPECT_EQ(tint(), (std::array<u8, 3>{0, 120, 255})) << r.name;
  }
}

class FadeRun : public Fade {
 protected:
  // A drawn frame of one flat rectangle of colour bytes (r, g, b); its in-between copy.
  u32 drawn_frame(u8 r, u8 g, u8 b) {
    screen_present(0);
    packet_fill_rect(0, 0, 0, 8 << 16, 8 << 16, 0, 0);
    const u32 rect = inbetween_tail;
    wr8(rect + 4, r);
    wr8(rect + 5, g);
    wr8(rect + 6, b);
    display_chain_flush(1);
    return rect;
  }
  static std::array<u8, 3> colour(u32 p) { return {rd8(p + 4), rd8(p + 5), rd8(p + 6)}; }
};

TEST_F(FadeRun, ReturnsAtOnceWithoutAChainOrAFade) {
  fade_start(4, 0, 0, 0, 0, 0, 0);
  fade_run();  // nothing drawn yet
  EXPECT_EQ(fade_active.get(), 1u);
  EXPECT_EQ(display_buffer_index.get(), 0u);
  fade_active = 0;
  const u32 rect = drawn_frame(128, 64, 10);
  fade_run();
  EXPECT_EQ(colour(rect), (std::array<u8, 3>{128, 64, 10}));
  EXPECT_EQ(display_buffer_index.get(), 0u);
}

TEST_F(FadeRun, RecoloursFollowingOrScaling) {
  const u32 rect = drawn_frame(128, 64, 10);
  const u32 mode = rd32(last_drawn_chain) & kChainLinkMask;
  const u32 mode_word = rd32(mode + 4);
  // To black over 4 frames: red follows the tint exactly, green and blue are scaled.
  fade_start(4, 0, 0, 0, 0, 0, 0);
  fade_run();
  EXPECT_EQ(fade_active.get(), 0u);
  EXPECT_EQ(display_buffer_index.get(), 1u);  // five passes, each presented with a swap
  EXPECT_EQ(colour(rect)[0], 0);              // followed the red tint to 0
  EXPECT_EQ(colour(rect)[1], 0);
  EXPECT_EQ(rd32(mode + 4), mode_word);     // draw-mode packets are not touched
  EXPECT_EQ(rd32(last_drawn_chain), mode);  // nor the head cell
}

TEST_F(FadeRun, PassesScaleByNewOverOld) {
  const u32 rect = drawn_frame(128, 64, 200);
  // 128 -> 64 in two frames: 128 -> 96 -> 64 in every channel.
  fade_start(2, 63, 63, 63, 63, 63, 63);
  // The fade's three passes: new = old (unchanged), then 96/128, then 64/96.
  fade_run();
  EXPECT_EQ(tint(), (std::array<u8, 3>{63, 63, 63}));
  const u8 g1 = static_cast<u8>(64 * 95 / 128), g2 = static_cast<u8>(g1 * 63 / 95);
  const u8 b1 = static_cast<u8>(200 * 95 / 128), b2 = static_cast<u8>(b1 * 63 / 95);
  EXPECT_EQ(colour(rect), (std::array<u8, 3>{63, g2, b2}));
}

TEST_F(FadeRun, FirstPassZeroesAChannelWhoseTintIs0) {
  fade_start(0, 0, 0, 128, 128, 128, 128);  // red tint 0 at once; green, blue 128.5
  const u32 rect = drawn_frame(200, 100, 0);
  fade_active = 1;
  fade_run();
  EXPECT_EQ(colour(rect), (std::array<u8, 3>{0, 100, 0}));
}

// With a render size the packets lie in the host's packet storage, a guest range that may lie
// above 16 MB: the walk follows each link's whole address and tests only its low 24 bits for
// the end mark.
TEST_F(FadeRun, RecoloursAChainInTheHostsPacketStorage) {
  ASSERT_EQ(tov_graphics_set_render_size(320, 240), 0);
  tov_graphics_packet_arena();
  const u32 rect = drawn_frame(128, 64, 10);
  ASSERT_GT(rect, kChainLinkMask) << "the storage lies below 16 MB: the test shows nothing";
  fade_start(4, 0, 0, 0, 0, 0, 0);
  fade_run();
  EXPECT_EQ(colour(rect), (std::array<u8, 3>{0, 0, 0}));
  tov_graphics_shutdown();
}

}  // namespace
