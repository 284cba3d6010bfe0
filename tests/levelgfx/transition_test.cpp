// Level transitions under the game kit's virtual clock: the closing bands, the line wipe's two
// phases, the held buttons that end them, the loading screen's passes and the fade to black.
#include "game/render/transition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/actors/actor.h"
#include "game/flow/cycle.h"  // level_load, level_unload, player_lives
#include "game/platform/pad.h"
#include "game/render/fade.h"
#include "game/render/screen.h"
#include "graphics/game_words.h"
#include "level_fixture.h"
#include "runtime/reset.h"
#include "support/game_kit.h"

namespace {

// Runs the level transitions with their drawing, loading, fade and pad routines replaced by
// wrappers that log into one shared record, g. A test sets the wipe parameters and, if wanted, the
// pass at which a button goes down, runs a transition to its end and then checks the logged calls,
// rectangles and pass counts. The pad wrapper drives the input: it counts passes and writes the
// button byte. The record must be blank before each run, since counts and calls otherwise add up.
struct world {
  std::vector<std::string> calls;  // in order, the routines of interest
  // Each entry keeps packet_fill_rect's argument order, so [1] is x, [2] y, [3] width, [4] height
  // and [6] the effect.
  std::vector<std::vector<u32>> fills;
  // Holds scale_x first and the actor's angle second.
  std::vector<std::pair<i32, i32>> sprite_scales;
  u32 passes = 0;  // pad updates
  // Pass 0 means the button is never pressed. Byte 4 ends the closing bands; the line wipe's test
  // selects byte 5.
  u32 press_at = 0, press_byte = 4;
  std::vector<u32> steps;  // level_start_step answers, then 1
  bool record_sprites = false;
};
world g;
void clear_world() { g = world{}; }
// g outlives the single test, so its clearing is tied to the reset.
TOV_ON_RESET(clear_world);

// Matches whole strings, so a call logged with arguments has to be asked for with them.
u32 count(const std::string& name) {
  u32 n = 0;
  for (const std::string& c : g.calls) n += c == name;
  return n;
}

class Transition : public levelgfx_test::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    // The doubles come first because the clock is built on them; TearDown releases the two in the
    // opposite order.
    doubles_ = std::make_unique<tov_test::shim_doubles>();
    clock_ = std::make_unique<tov_test::virtual_clock>(*doubles_);
    level_record = scratch(64);
    player_lives = 3;
    // Far below the sizes used here, so that the size limit does not end a line wipe early unless
    // a test sets its own.
    wipe_line_size_end = INT32_MIN;
  }
  void TearDown() override {
    clock_.reset();
    doubles_.reset();
    LevelTest::TearDown();
  }
  std::unique_ptr<tov_test::shim_doubles> doubles_;
  std::unique_ptr<tov_test::virtual_clock> clock_;
};

// Each pass fills four bands and then adds a quarter of what is left to 120 px: 1 + 119 / 4 =
// 30.75, then 30.75 + 89.25 / 4 = 53.0625. Entries 0, 4 and 8 are thus the first band of three
// successive passes.
TEST_F(Transition, BandsCloseByAFractionOfTheRest) {
  wipe_close_divisor = 4;
  transition_wipe_close();
  ASSERT_GE(g.fills.size(), 12u);
  EXPECT_EQ(g.fills[0][4], 0x10000u);
  EXPECT_EQ(g.fills[4][4], 0x1EC000u);  // 30.75 px
  EXPECT_EQ(g.fills[8][4], 0x351000u);  // 53.0625 px
  EXPECT_EQ(g.fills[2][2], static_cast<u32>((240 << 16) - 0x10000));
  EXPECT_EQ(g.fills[2][4], 0x20000u);  // the lower bands one pixel taller
  EXPECT_EQ(g.fills[1][1], 160u << 16);
  EXPECT_EQ(g.fills[0][6], kWipeEffect);
  // The pass whose new height reaches 119 px is not shown.
  const u32 passes = static_cast<u32>(g.fills.size()) / 4;
  EXPECT_EQ(count("screen_present"), passes - 1);
  EXPECT_EQ(count("display_chain_flush"), passes - 1);
  // The final pass's first band is still under 119 px, and one more growth step takes it to 119
  // (0x770000) or beyond.
  const u32 last = g.fills[g.fills.size() - 4][4];
  EXPECT_LT(last, 119u << 16);
  EXPECT_GT(last + ((120 << 16) - last) / 4, 0x76FFFFu);
}

// A divisor of 0 keeps the bands at one pixel, leaving the button as the way out. The pass that
// sees it is still presented, hence five of each.
TEST_F(Transition, WithoutGrowthTheButtonEndsTheBands) {
  wipe_close_divisor = 0;
  g.press_at = 5;
  transition_wipe_close();
  EXPECT_EQ(g.passes, 5u);
  EXPECT_EQ(count("screen_present"), 5u);
  for (size_t i = 0; i < g.fills.size(); i += 4) EXPECT_EQ(g.fills[i][4], 0x10000u);
  EXPECT_EQ(count("backdrop_make_static"), 5u);
}

TEST_F(Transition, LineWipePhasesAreBounded) {
  wipe_line_divisor = 0;
  wipe_line_size_start = 100;
  wipe_line_size_step = 0;
  // 0x640000 / 100 is 0x10000, so the second sprite frame is drawn at scale 1; the step of 0 holds
  // the size at 100.
  wipe_line_scale_numerator = 0x640000;
  g.record_sprites = true;
  // Nonzero beforehand, so the zero read afterwards must come from the wipe.
  view_origin_x = 5u << 16;
  transition_wipe_line();
  EXPECT_EQ(view_origin_x.get(), 0u);
  EXPECT_EQ(g.passes, 71u + 73u);
  EXPECT_EQ(count("sprite_draw_actor"), 73u);
  EXPECT_EQ(count("screen_present"), 144u);
  EXPECT_EQ(count("backdrop_make_static"), 71u);  // the sprite phase keeps the last noise
  ASSERT_FALSE(g.sprite_scales.empty());
  EXPECT_EQ(g.sprite_scales[0].first, 1);  // the first sprite frame at 1/65536
  EXPECT_EQ(g.sprite_scales[1].first, 0x640000 / 100);
  // The two segments grow from both edges: (0, w) and (321 - w, w).
  EXPECT_EQ(g.fills[5][1], static_cast<u32>((321 << 16) - 0x10000));
}

TEST_F(Transition, TheLineButtonEndsEitherPhase) {
  // The first phase lasts 71 passes, so 10 falls inside it and 80 is the ninth pass of the sprite
  // phase.
  for (u32 at : {10u, 80u}) {
    SCOPED_TRACE(at);
    clear_world();
    wipe_line_divisor = 0;
    wipe_line_size_start = 100;
    g.press_at = at;
    g.press_byte = 5;
    transition_wipe_line();
    EXPECT_EQ(g.passes, at);
    EXPECT_EQ(count("screen_present"), at);
  }
}

TEST_F(Transition, LoadingScreenShowsOneNoisePerPass) {
  player_lives = 0;
  // Three unfinished answers followed by the default 1 give four calls and three frames of noise.
  g.steps = {0, 0, 0};
  transition_run();
  EXPECT_EQ(level_id.get(), static_cast<u32>('B'));
  EXPECT_EQ(count("level_start_step"), 4u);
  EXPECT_EQ(count("backdrop_make_static"), 3u);
  EXPECT_EQ(count("screen_present"), 3u);
  // Finished at once: no frame.
  clear_world();
  transition_run();
  EXPECT_EQ(count("screen_present"), 0u);
}

TEST_F(Transition, WipesThenTheFadeToBlack) {
  wipe_close_divisor = 2;
  wipe_line_divisor = 2;
  wipe_line_size_start = 10;
  wipe_line_size_end = 5;
  wipe_line_size_step = 1;
  transition_run();
  std::vector<std::string> order;
  // Keeps only the steps whose order matters; the number of presents and fills depends on how long
  // the wipes run.
  for (const std::string& c : g.calls)
    if (c == "level_unload" || c == "level_load" || c == "level_start_step" || c.rfind("fade", 0) == 0 ||
        c == "backdrop_draw(1)")
      order.push_back(c);
  EXPECT_EQ(order, (std::vector<std::string>{"level_unload", "level_load", "level_start_step",
                                             "level_start_step", "level_start_step",
                                             "fade_start(6,0,0,0,0,0,0)", "fade_run", "backdrop_draw(1)"}));
  // Checked on the unfiltered log, so no recorded call may follow the last backdrop.
  EXPECT_EQ(g.calls.back(), "backdrop_draw(1)");
}

}  // namespace

// The linker's --wrap sends calls here by mangled name, in which each j is an unsigned parameter.
// If the routine's signature changes, this name must change with it.
extern "C" void __wrap__Z16packet_fill_rectjjjjjjj(u32 rect, u32 x, u32 y, u32 w, u32 h, u32 colour,
                                                   u32 effect) {
  g.fills.push_back({rect, x, y, w, h, colour, effect});
}
extern "C" void __wrap__Z14screen_presentj(u32) { g.calls.push_back("screen_present"); }
extern "C" void __wrap__Z19display_chain_flushj(u32) { g.calls.push_back("display_chain_flush"); }
extern "C" void __wrap__Z20backdrop_make_staticv() { g.calls.push_back("backdrop_make_static"); }
extern "C" void __wrap__Z13backdrop_drawj(u32 c) {
  g.calls.push_back("backdrop_draw(" + std::to_string(c) + ")");
}
extern "C" void __wrap__Z10level_loadv() { g.calls.push_back("level_load"); }
extern "C" void __wrap__Z12level_unloadv() { g.calls.push_back("level_unload"); }
extern "C" u32 __wrap__Z16level_start_stepj(u32) {
  g.calls.push_back("level_start_step");
  // Tested before front(), which is undefined on an empty vector.
  if (g.steps.empty()) return 1;
  const u32 r = g.steps.front();
  g.steps.erase(g.steps.begin());
  return r;
}
extern "C" void __wrap__Z10fade_startjjjjjjj(u32 f, u32 a, u32 b, u32 c, u32 d, u32 e, u32 h) {
  std::string s = "fade_start(";
  for (u32 v : {f, a, b, c, d, e, h}) s += std::to_string(v) + ",";
  // Turns the comma after the last argument into the closing bracket.
  s.back() = ')';
  g.calls.push_back(s);
}
extern "C" void __wrap__Z8fade_runv() { g.calls.push_back("fade_run"); }
// One pass of a wipe: the test's button goes down at its pass.
extern "C" void __wrap__Z10pad_updatev() {
  // Counted before the comparison, so press_at 5 means down from the fifth pass onwards.
  ++g.passes;
  wr8(button_bytes + g.press_byte, g.press_at != 0 && g.passes >= g.press_at ? 1 : 0);
}
extern "C" void __real__Z17sprite_draw_actorj(u32 actor);
extern "C" void __wrap__Z17sprite_draw_actorj(u32 a) {
  if (g.record_sprites) {
    g.calls.push_back("sprite_draw_actor");
    g.sprite_scales.push_back({guest_rec<actor>(a)->scale_x, guest_rec<actor>(a)->angle});
  }
  // Unlike the other wrappers here, this one goes on to the real routine, whether or not it
  // recorded the call.
  __real__Z17sprite_draw_actorj(a);
}
