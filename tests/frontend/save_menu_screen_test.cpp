// The Video Deck menu on a real screen (Xvfb): the X server shows the embedded art expanded
// through its colours, with the selection's highlight patch and the deck counts, scaled by
// nearest neighbour into the 4:3 box.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "frontend/save_menu.h"
#include "graphics/renderer.h"
#include "hle/screen/screen.h"
#include "platform/screen.h"
#include "support/process.h"
#include "support/xvfb.h"

namespace {

using namespace frontend_test;

u64 g_screen_ms = 1000;
u64 screen_clock() { return g_screen_ms; }
u32 g_menu_ms = 5000;
u32 menu_now() { return g_menu_ms; }
void menu_delay(u32 ms) {
  g_menu_ms += ms;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the X server delivers events
}

// The art's picture for a selection, expanded independently of the menu's drawing.
std::vector<u16> expected_picture(u32 selection) {
  u32 size = 0;
  const u8* art = tov_save_art(&size);
  auto u32_at = [&](u32 at) {
    u32 v;
    std::memcpy(&v, art + at, 4);
    return v;
  };
  auto colour = [&](u8 i) {
    u16 c;
    std::memcpy(&c, art + 8 + 2 * i, 2);
    return static_cast<u16>((c & 31) << 11 | ((c >> 5) & 31) << 6 | ((c >> 10) & 31));
  };
  std::vector<u16> p(320 * 240);
  for (u32 i = 0; i < p.size(); ++i) p[i] = colour(art[520 + i]);
  for (u32 at = u32_at(77320 + 4 * selection); u32_at(at) != 0xFFFFFFFFu;) {
    const u32 first = u32_at(at);
    u16 n;
    std::memcpy(&n, art + at + 4, 2);
    for (u32 i = 0; i < n; ++i) p[first + i] = colour(art[at + 6 + i]);
    at += 6 + n;
  }
  return p;
}

bool in_count_field(int x, int y) {
  if (x < 126 || x > 151) return false;
  for (int top : {52, 97, 135})
    if (y >= top - 1 && y <= top + 13) return true;
  return false;
}

struct screen_world {
  std::vector<unsigned char> shot;
  int shown = 0;
  int click_x = -1, click_y = -1;  // a menu point to click instead of the picture
  bool clicked = false;
};
screen_world* g_sw;

// A few rounds into the interactive phase (the menu at full brightness) the X server's picture
// is taken, or the pointer clicks the menu point through the X server; then Escape closes the
// menu (after a click, only if the click was never delivered).
void screen_pump() {
  g_screen_ms += 40;
  hle_screen_pump();
  if (!tov_save_menu_open() || ++g_sw->shown <= 5) return;
  if (g_sw->click_x >= 0) {
    if (!g_sw->clicked) {
      // The 320x240 picture fills 1440x1080 at x 240: the centre of the point's footprint.
      const int x = 240 + (2 * g_sw->click_x + 1) * 1440 / 640, y = (2 * g_sw->click_y + 1) * 1080 / 480;
      tov_test::x_tool({"/usr/bin/xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)});
      tov_test::x_tool({"/usr/bin/xdotool", "click", "1"});
      g_sw->clicked = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (g_sw->shown < 400) return;
  } else {
    g_screen_ms += 300;
    hle_screen_pump();
    g_sw->shot = tov_test::x_screenshot();
  }
  tov_save_key(1, 27, 0);
  tov_save_key(0, 27, 0);
}

class SaveMenuScreen : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    ASSERT_FALSE(tov_test::xvfb_display().empty()) << "Xvfb did not start";
    g_sw = &world;
    tov_renderer_shutdown();
    hle_screen_set_clock(screen_clock);
    ASSERT_EQ(tov_renderer_init(tov_renderer_backend_get(), 0), 0) << tov_renderer_error();
    ASSERT_EQ(tov_renderer_resize(320, 240), 0);
    window = tov_test::x_window_of_class("org.tovrecomp.app");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(hle_screen_scale("nearest"));
    hle_screen_bars(0);
    tov_screen_sdl_set_window_size(1920, 1080);
    tov_test::x_tool({"/usr/bin/xdotool", "windowmove", "--sync", window, "0", "0"});
    tov_test::x_tool({"/usr/bin/xdotool", "windowfocus", "--sync", window});
    for (int i = 0; i < 500; ++i) {
      int w = 0, h = 0;
      tov_screen_sdl_output_size(&w, &h);
      if (w == 1920 && h == 1080) break;
      g_screen_ms += 20;
      hle_screen_pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::string slots = "TOVDECK1" + a + std::string(1, '\0') + b + std::string(10, '\0');
    std::string file = slots;
    const u32 crc = tov_crc32(file.data(), file.size());
    for (int i = 0; i < 4; ++i) file += static_cast<char>(crc >> (8 * i));
    dir.write("passwords.sav", file);
    testing::internal::CaptureStderr();
    ASSERT_EQ(tov_save_init(dir.file("settings.reg").c_str(), screen_pump), 0);
    testing::internal::GetCapturedStderr();
    tov_save_set_clock(menu_now, menu_delay);
  }
  void TearDown() override {
    tov_save_shutdown();
    tov_renderer_shutdown();
    g_sw = nullptr;
    FrontendTest::TearDown();
  }
  int choose() {
    testing::internal::CaptureStderr();
    const int r = tov_save_choose();
    testing::internal::GetCapturedStderr();
    return r;
  }

  std::string window;
  screen_world world;
  tov_test::temp_dir dir;
  const std::string a = encode_password(2, 7, 3, 5, 9, 1);
  const std::string b = encode_password(6, 18, 8, 15, 31, 2);
};

TEST_F(SaveMenuScreen, TheXServerShowsTheArtWithTheSelection) {
  EXPECT_EQ(choose(), 0);
  ASSERT_EQ(world.shot.size(), 1920u * 1080u * 3u);
  if (const char* keep = std::getenv("TOV_KEEP_SCREENSHOT")) {
    std::FILE* f = std::fopen(keep, "wb");
    std::fprintf(f, "P6 1920 1080 255\n");
    std::fwrite(world.shot.data(), 1, world.shot.size(), f);
    std::fclose(f);
  }
  // Each menu pixel's footprint centre shows its colour (the channels widened as SDL does).
  const std::vector<u16> want = expected_picture(0);
  int bad = 0, counted = 0;
  for (int y = 0; y < 240 && bad < 5; ++y) {
    for (int x = 0; x < 320 && bad < 5; ++x) {
      const int ox = 240 + (2 * x + 1) * 1440 / 640, oy = (2 * y + 1) * 1080 / 480;
      const unsigned char* got = &world.shot[(static_cast<size_t>(oy) * 1920 + ox) * 3];
      if (in_count_field(x, y)) {
        counted += got[0] == 16 && got[2] == 0;  // 0x1040, the count digits' colour
        continue;
      }
      const u16 p = want[y * 320 + x];
      const int r = (p >> 11) << 3 | (p >> 11) >> 2, g = ((p >> 5) & 63) << 2 | ((p >> 5) & 63) >> 4,
                bl = (p & 31) << 3 | (p & 31) >> 2;
      if (std::abs(got[0] - r) > 2 || std::abs(got[1] - g) > 2 || std::abs(got[2] - bl) > 2) {
        ADD_FAILURE() << "menu pixel " << x << "," << y << ": got " << int(got[0]) << "," << int(got[1])
                      << "," << int(got[2]) << " want " << r << "," << g << "," << bl;
        ++bad;
      }
    }
  }
  EXPECT_GT(counted, 20);  // digits were written into the count fields
  // The bars beside the 4:3 picture are black.
  for (int y = 0; y < 1080; y += 9)
    for (int x : {0, 239, 1680, 1919}) EXPECT_EQ(world.shot[(static_cast<size_t>(y) * 1920 + x) * 3], 0);
}

// Clicks through the X server land on the hit rectangles' cells.
TEST_F(SaveMenuScreen, ClicksOnTheScreenPickTheCellsUnderThem) {
  for (const deck_click& c : kDeckClicks) {
    SCOPED_TRACE(c.x);
    world = {};
    world.click_x = c.x, world.click_y = c.y;
    EXPECT_EQ(choose(), c.result);
    EXPECT_TRUE(world.clicked);
    EXPECT_LT(world.shown, 400) << "the click never reached the menu";
    EXPECT_EQ(tov_save_active_deck(), c.active);
  }
}

}  // namespace
