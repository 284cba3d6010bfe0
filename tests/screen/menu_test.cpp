// The screen's popup menu: placement, keyboard and pointer choice, submenus and drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/renderer.h"
#include "hle/screen/screen.h"
#include "runtime/reset.h"
#include "support/xvfb.h"

namespace {

using namespace tov_test;

// Opens a popup menu on a live screen, feeds it hand-made key and button events, and checks the
// result through the menu's own state and through captured pixels. Each test needs the renderer
// that SetUp starts, because the menu is placed inside that screen's output. Commands come back
// through the callback given at opening, which appends them to this list, so a test can tell a
// choice from a mere close.
std::vector<u32> g_chosen;
u64 g_now = 1000;
u64 fake_clock() { return g_now; }
void chosen(u32 command) { g_chosen.push_back(command); }

// Physical key positions in SDL's scancode numbering, not characters or Windows virtual keys.
constexpr int kUp = 82, kDown = 81, kRight = 79, kLeft = 80, kReturn = 40, kEscape = 41;

const tov_screen_menu_item kModes[] = {
    {"Sharp", nullptr, 11, 1, nullptr, 0},
    {"Smooth", nullptr, 12, 0, nullptr, 0},
};
// The tests refer to these entries by index: 0 opens the submenu, 1 is a separator, 2 and 4 carry
// commands, and 3 has a label but neither command nor submenu, so it cannot be chosen. Reordering
// them changes the expected selections.
const tov_screen_menu_item kItems[] = {
    {"Scaling", nullptr, 0, 0, kModes, 2},   {nullptr, nullptr, 0, 0, nullptr, 0},
    {"Fullscreen", "F11", 2, 1, nullptr, 0}, {"Disabled", nullptr, 0, 0, nullptr, 0},
    {"Quit", nullptr, 3, 0, nullptr, 0},
};

// Makes presses only; one call is one step in the menu, with no matching release.
tov_screen_event key(int scancode) {
  tov_screen_event e{};
  e.kind = TOV_SCREEN_EV_KEY;
  e.down = 1;
  e.scancode = scancode;
  return e;
}

tov_screen_event button(int x, int y, int down) {
  tov_screen_event e{};
  e.kind = TOV_SCREEN_EV_BUTTON;
  e.x = x;
  e.y = y;
  e.button = TOV_SCREEN_LEFT;
  e.down = down;
  return e;
}

class Menu : public ::testing::Test {
 protected:
  // The menu needs an open output with a frame in it, so a display is required and a first frame
  // is committed here. A fatal failure in SetUp keeps the test body from running.
  void SetUp() override {
    tov_reset_all();
    g_chosen.clear();
    ASSERT_FALSE(xvfb_display().empty());
    ASSERT_EQ(tov_renderer_init(tov_renderer_backend_get(), 0), 0) << tov_renderer_error();
    ASSERT_EQ(tov_renderer_resize(320, 240), 0);
    ASSERT_EQ(tov_renderer_commit(), 0);
  }
  void TearDown() override {
    tov_renderer_shutdown();
    tov_reset_all();
  }
  // ASSERT_NE cannot be used in a function that returns a value, so a missing level is recorded as
  // a failure and an empty one is returned in place of a null dereference.
  const tov_screen_menu_level& level(int i) {
    const tov_screen_menu_level* l = tov_screen_menu_level_at(i);
    EXPECT_NE(l, nullptr);
    static tov_screen_menu_level none{};
    return l ? *l : none;
  }
};

TEST_F(Menu, KeyboardWalksChoosableItemsAndChooses) {
  ASSERT_EQ(tov_screen_menu_open(kItems, 5, 100, 80, chosen), 1);
  EXPECT_TRUE(hle_screen_menu_open());
  EXPECT_EQ(level(0).x, 100);
  EXPECT_EQ(level(0).y, 80);
  EXPECT_EQ(level(0).selected, -1);
  tov_screen_menu_event(key(kUp));  // from no selection Up takes the last
  EXPECT_EQ(level(0).selected, 4);
  tov_screen_menu_event(key(kDown));  // cyclic, past the separator
  EXPECT_EQ(level(0).selected, 0);
  tov_screen_menu_event(key(kDown));
  EXPECT_EQ(level(0).selected, 2);
  tov_screen_menu_event(key(kDown));  // the unchoosable item is skipped
  EXPECT_EQ(level(0).selected, 4);

  // Right opens the submenu beside its item with its first choosable item selected.
  tov_screen_menu_event(key(kDown));
  // The Down before this wrapped from 4 to 0, the item that owns the submenu.
  tov_screen_menu_event(key(kRight));
  ASSERT_EQ(tov_screen_menu_depth(), 2);
  EXPECT_EQ(level(1).selected, 0);
  // The submenu overlaps its parent by two pixels.
  EXPECT_EQ(level(1).x, level(0).x + level(0).w - 2);
  EXPECT_EQ(level(1).y, level(0).y);
  tov_screen_menu_event(key(kLeft));
  EXPECT_EQ(tov_screen_menu_depth(), 1);
  tov_screen_menu_event(key(kLeft));  // never closes level 1
  EXPECT_EQ(tov_screen_menu_depth(), 1);

  // Closing the submenu left item 0 selected, so Down passes the separator to item 2, whose
  // command is 2.
  tov_screen_menu_event(key(kDown));
  testing::internal::CaptureStderr();
  tov_screen_menu_event(key(kReturn));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[screen] menu: Fullscreen\n");
  EXPECT_EQ(g_chosen, (std::vector<u32>{2}));
  EXPECT_FALSE(hle_screen_menu_open());
}

TEST_F(Menu, APlacementPastTheEdgesMovesInsideAndEscapeCloses) {
  int ow = 0, oh = 0;
  tov_screen_sdl_output_size(&ow, &oh);
  // Five pixels from the corner leaves no room for the menu, so both coordinates are pulled back
  // until its far edges meet the output's.
  ASSERT_EQ(tov_screen_menu_open(kItems, 5, ow - 5, oh - 5, chosen), 1);
  EXPECT_EQ(level(0).x, ow - level(0).w);
  EXPECT_EQ(level(0).y, oh - level(0).h);
  tov_screen_menu_event(key(kEscape));
  EXPECT_FALSE(hle_screen_menu_open());
  EXPECT_EQ(tov_screen_menu_open(kItems, 0, 0, 0, chosen), 0);  // nothing to show
}

TEST_F(Menu, PointerChoosesAndAClickOutsideClosesAndSwallowsItsRelease) {
  ASSERT_EQ(tov_screen_menu_open(kItems, 5, 100, 80, chosen), 1);
  const tov_screen_menu_level& l = level(0);
  // The last item is at the bottom of the level, above its one-pixel border.
  tov_screen_menu_event(button(l.x + 30, l.y + l.h - 5, 1));
  EXPECT_EQ(g_chosen, (std::vector<u32>{3}));
  EXPECT_FALSE(hle_screen_menu_open());
  // Reading the flag clears it, so only one release is swallowed for the press.
  EXPECT_EQ(tov_screen_menu_swallow_up(), 1);  // its release does not reach the game
  EXPECT_EQ(tov_screen_menu_swallow_up(), 0);

  ASSERT_EQ(tov_screen_menu_open(kItems, 5, 100, 80, chosen), 1);
  tov_screen_menu_event(button(5, 5, 1));
  EXPECT_FALSE(hle_screen_menu_open());
  // Still the one command from the first half: closing by a click outside calls nothing.
  EXPECT_EQ(g_chosen.size(), 1u);
  EXPECT_EQ(tov_screen_menu_swallow_up(), 1);
}

TEST_F(Menu, IsDrawnOverThePicture) {
  hle_screen_set_clock(fake_clock);
  ASSERT_EQ(tov_screen_menu_open(kItems, 5, 100, 80, chosen), 1);
  tov_screen_menu_event(key(kDown));
  int ow = 0, oh = 0;
  tov_screen_sdl_output_size(&ow, &oh);
  std::vector<u32> px(static_cast<size_t>(ow) * oh);
  // The capture must be requested before the pump that presents, and the buffer must stay alive
  // until then.
  tov_screen_sdl_capture_next(px.data(), ow, oh);
  g_now += 1000;  // the unchanged frame is shown again by the pump
  hle_screen_pump();
  ASSERT_EQ(tov_screen_sdl_capture_result(), 0);
  const tov_screen_menu_level& l = level(0);
  // Rows are packed without padding, and the mask drops the top byte so that only the colour is
  // compared.
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * ow + x] & 0xFFFFFF; };
  EXPECT_EQ(at(l.x + l.w - 4, l.y + l.h - 3), 0xF2F2F2u);  // background
  EXPECT_EQ(at(l.x, l.y + l.h / 2), 0x969696u);            // border
  EXPECT_EQ(at(l.x + 4, l.y + 6), 0x0067C0u);              // the selected first item
  x_tool({"/usr/bin/import", "-window", "root", std::string(TOV_TEST_BINARY_DIR) + "/screen_menu.png"});
}

}  // namespace
