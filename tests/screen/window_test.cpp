// The game window under a real X server: the presented pattern as the X server shows it, keys
// and pointer typed by xdotool, F11 and F12, and the headless screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "graphics/renderer.h"
#include "hle/screen/screen.h"
#include "hle/user32/user32.h"
#include "hle/user32/user32_api.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "runtime/win32_records.h"
#include "support/xvfb.h"

namespace {

using namespace tov_test;

constexpr int kW = 640, kH = 480;
constexpr u16 kBars[8] = {0xFFFF, 0xFFE0, 0x07FF, 0x07E0, 0xF81F, 0xF800, 0x001F, 0x0000};

u64 g_now = 1000;
u64 fake_clock() { return g_now; }

// RGB565 with full or empty channels only, so every presenter shows it exactly.
void rgb_of(u16 p, unsigned char out[3]) {
  out[0] = (p >> 11) ? 255 : 0;
  out[1] = ((p >> 5) & 0x3F) ? 255 : 0;
  out[2] = (p & 0x1F) ? 255 : 0;
}

// Top half: eight colour bars; bottom half: a one-pixel white grid every 8 pixels on black.
u16 pattern(int x, int y) {
  if (y < kH / 2) return kBars[x / (kW / 8)];
  return (x % 8 == 0 || y % 8 == 0) ? 0xFFFF : 0x0000;
}

struct recorded {
  std::vector<std::pair<int, int>> keys;  // scancode, down
  std::vector<std::vector<int>> pointer;  // x, y, button
  std::vector<std::string> settings;
  int frames = 0;
} g_rec;

int key_hook(int scancode, int down) {
  g_rec.keys.push_back({scancode, down});
  return 0;
}
int consume_f12(int scancode, int down) {
  g_rec.keys.push_back({scancode, down});
  return scancode == 69;
}
int pointer_filter(int x, int y, int button) {
  g_rec.pointer.push_back({x, y, button});
  return 1;
}
void settings_hook(const char* mode, int bars, int fullscreen, int display) {
  g_rec.settings.push_back(std::string(mode) + " " + std::to_string(bars) + " " + std::to_string(fullscreen) +
                           " " + std::to_string(display));
}
void frame_hook(const void*, int /*w*/, int /*h*/, int, int bpp) {
  EXPECT_EQ(bpp, 16);
  ++g_rec.frames;
}

class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    tov_reset_all();
    hle_screen_key_hook = nullptr;  // the host input's hooks are not the screen's to reset
    tov_input_key_filter = nullptr;
    g_rec = {};
    hle_screen_set_clock(fake_clock);
  }
  void TearDown() override {
    tov_renderer_shutdown();
    hle_screen_key_hook = nullptr;
    tov_reset_all();
  }

  // The SDL screen backend at 640x480 holding the pattern.
  void open_window() {
    ASSERT_FALSE(xvfb_display().empty()) << "Xvfb did not start";
    hle_screen_set_clock(fake_clock);
    ASSERT_EQ(tov_renderer_init(tov_renderer_backend_get(), 0), 0) << tov_renderer_error();
    ASSERT_EQ(tov_renderer_resize(kW, kH), 0) << tov_renderer_error();
    tov_renderer_framebuffer fb{};
    ASSERT_EQ(tov_renderer_frame(&fb), 0);
    for (int y = 0; y < kH; ++y) {
      u16* row = reinterpret_cast<u16*>(reinterpret_cast<u8*>(fb.pixels) + y * fb.pitch);
      for (int x = 0; x < kW; ++x) row[x] = pattern(x, y);
    }
    window = x_window_of_class("org.tovrecomp.app");
    ASSERT_FALSE(window.empty());
    present();  // the first present fits the window to the frame once
  }

  // A new frame, presented at once (the fake clock moves past the rate limit).
  void present() {
    g_now += 300;
    ASSERT_EQ(tov_renderer_commit(), 0) << tov_renderer_error();
  }

  // Pumps until pred holds or a bounded number of rounds passed.
  template <class P>
  bool pump_until(P pred) {
    for (int i = 0; i < 2500 && !pred(); ++i) {
      g_now += 20;
      hle_screen_pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the X server delivers events
    }
    return pred();
  }

  void x(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    int status = -1;
    x_tool(argv, &status);
    ASSERT_EQ(status, 0) << args[0];
  }

  // The window covering the whole 1920x1080 X screen.
  void fill_screen() {
    tov_screen_sdl_set_window_size(1920, 1080);
    x({"windowmove", "--sync", window, "0", "0"});
    ASSERT_TRUE(pump_until([] {
      int w = 0, h = 0;
      tov_screen_sdl_output_size(&w, &h);
      return w == 1920 && h == 1080;
    }));
    present();
  }

  std::string window;
};

struct shot {
  std::vector<unsigned char> px;
  int w = 1920;
  const unsigned char* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 3]; }
};

::testing::AssertionResult same_colour(const unsigned char* got, u16 want, int x, int y) {
  unsigned char c[3];
  rgb_of(want, c);
  if (std::memcmp(got, c, 3) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "at " << x << "," << y << ": got " << int(got[0]) << "," << int(got[1]) << "," << int(got[2])
         << " want " << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
}

TEST_F(Screen, IntegerAndNearestShowThePatternExactlyInTheLetterbox) {
  open_window();
  fill_screen();
  hle_screen_bars(0);

  // "integer": 640x480 in 1920x1080 is 2x at (320, 60); every pixel exact, as SDL read it back
  // and as the X server shows it.
  ASSERT_TRUE(hle_screen_scale("integer"));
  std::vector<u32> back(1920 * 1080);
  tov_screen_sdl_capture_next(back.data(), 1920, 1080);
  present();
  ASSERT_EQ(tov_screen_sdl_capture_result(), 0);
  const tov_screen_rect d = hle_screen_state_get().dst;
  EXPECT_EQ(d.x, 320);
  EXPECT_EQ(d.y, 60);
  EXPECT_EQ(d.w, 1280);
  EXPECT_EQ(d.h, 960);
  shot s{x_screenshot()};
  ASSERT_FALSE(s.px.empty());
  int bad = 0;
  for (int y = 0; y < 1080 && bad < 5; ++y) {
    for (int x = 0; x < 1920 && bad < 5; ++x) {
      const bool inside = x >= 320 && x < 1600 && y >= 60 && y < 1020;
      const u16 want = inside ? pattern((x - 320) / 2, (y - 60) / 2) : 0;
      if (!same_colour(s.at(x, y), want, x, y)) {
        ADD_FAILURE() << same_colour(s.at(x, y), want, x, y).message();
        ++bad;
      }
      const u32 b = back[static_cast<size_t>(y) * 1920 + x];
      const unsigned char bc[3] = {static_cast<unsigned char>(b >> 16), static_cast<unsigned char>(b >> 8),
                                   static_cast<unsigned char>(b)};
      if (!same_colour(bc, want, x, y)) {
        ADD_FAILURE() << "read back " << same_colour(bc, want, x, y).message();
        ++bad;
      }
    }
  }

  // "nearest": 2.25x at (240, 0); the pixel at the middle of each source pixel's footprint is
  // exact, and the bars are black.
  ASSERT_TRUE(hle_screen_scale("nearest"));
  present();
  s.px = x_screenshot();
  ASSERT_FALSE(s.px.empty());
  bad = 0;
  for (int sy = 0; sy < kH && bad < 5; sy += 3) {
    for (int sx = 0; sx < kW && bad < 5; sx += 3) {
      const int ox = 240 + (2 * sx + 1) * 1440 / (2 * kW), oy = (2 * sy + 1) * 1080 / (2 * kH);
      if (!same_colour(s.at(ox, oy), pattern(sx, sy), ox, oy)) {
        ADD_FAILURE() << same_colour(s.at(ox, oy), pattern(sx, sy), ox, oy).message();
        ++bad;
      }
    }
  }
  for (int y = 0; y < 1080; y += 7) {
    for (int x : {0, 100, 239, 1680, 1800, 1919}) ASSERT_TRUE(same_colour(s.at(x, y), 0, x, y));
  }
}

TEST_F(Screen, BarsShowADarkenedBlurOfThePicture) {
  open_window();
  fill_screen();
  ASSERT_TRUE(hle_screen_scale("sharp"));
  EXPECT_EQ(hle_screen_bars(1), 1);
  present();
  shot s{x_screenshot()};
  ASSERT_FALSE(s.px.empty());
  int lit = 0, brightest = 0;
  for (int y = 0; y < 1080; y += 5) {
    for (int x = 0; x < 240; x += 5) {
      for (int c = 0; c < 3; ++c) {
        lit += s.at(x, y)[c] > 0;
        brightest = std::max(brightest, int(s.at(x, y)[c]));
      }
    }
  }
  EXPECT_GT(lit, 0);         // not black
  EXPECT_LE(brightest, 91);  // modulated by 90 / 255
  // The picture itself: the middle of each colour bar, away from the filtered edges.
  for (int b = 0; b < 8; ++b) {
    const int ox = 240 + (b * 80 + 40) * 1440 / kW, oy = 100 * 1080 / kH;
    EXPECT_TRUE(same_colour(s.at(ox, oy), kBars[b], ox, oy));
  }
  // The shot to look at.
  std::vector<std::string> save{"/usr/bin/import", "-window", "root",
                                std::string(TOV_TEST_BINARY_DIR) + "/screen_bars.png"};
  x_tool(save);
}

TEST_F(Screen, KeysAndPointerFromTheDesktopAreMappedIntoTheFrame) {
  open_window();
  fill_screen();
  ASSERT_TRUE(hle_screen_scale("integer"));
  present();
  hle_screen_key_hook = key_hook;
  tov_input_pointer_filter = pointer_filter;
  x({"windowfocus", "--sync", window});
  x({"key", "a"});
  ASSERT_TRUE(pump_until([] { return g_rec.keys.size() >= 2; }));
  EXPECT_EQ(g_rec.keys[0], (std::pair<int, int>{4, 1}));
  EXPECT_EQ(g_rec.keys[1], (std::pair<int, int>{4, 0}));

  // Window (520, 160) is game pixel (100, 50) of the 2x picture at (320, 60).
  x({"mousemove", "--window", window, "--sync", "520", "160"});
  x({"click", "1"});
  ASSERT_TRUE(pump_until([] {
    for (const auto& p : g_rec.pointer)
      if (p[2] == 0) return true;
    return false;
  }));
  bool moved = false, down = false;
  for (const auto& p : g_rec.pointer) {
    if (p[2] == -1 && p[0] == 100 && p[1] == 50) moved = true;
    if (p[2] == 1) {
      down = true;
      EXPECT_EQ(p[0], 100);
      EXPECT_EQ(p[1], 50);
    }
  }
  EXPECT_TRUE(moved);
  EXPECT_TRUE(down);

  // The guest's SetCursorPos moves the desktop pointer to the same place.
  ASSERT_NE(hle_cursor_hook, nullptr);
  hle_cursor_hook(10, 20);
  const std::string at = x_tool({"/usr/bin/xdotool", "getmouselocation"});
  EXPECT_EQ(at.substr(0, at.find(" screen")), "x:340 y:100") << at;
}

TEST_F(Screen, F12CyclesTheScalingModeAndF11TogglesFullscreen) {
  open_window();
  present();
  hle_screen_settings_hook = settings_hook;
  hle_screen_key_hook = key_hook;
  x({"windowfocus", "--sync", window});
  x({"key", "F12"});
  ASSERT_TRUE(pump_until([] { return !g_rec.settings.empty(); }));
  EXPECT_EQ(g_rec.settings[0], "smooth 1 0 -1");
  EXPECT_STREQ(hle_screen_settings(nullptr, nullptr), "smooth");

  // A key hook that consumes F12 leaves the mode alone.
  hle_screen_key_hook = consume_f12;
  x({"key", "F12"});
  ASSERT_TRUE(pump_until([] { return g_rec.keys.size() >= 4; }));
  EXPECT_STREQ(hle_screen_settings(nullptr, nullptr), "smooth");
  EXPECT_EQ(g_rec.settings.size(), 1u);

  // F11 is never offered to the hook; without preferences it flips fullscreen directly.
  g_rec.keys.clear();
  x({"key", "F11"});
  ASSERT_TRUE(pump_until([] { return g_rec.settings.size() >= 2; }));
  EXPECT_EQ(g_rec.settings[1], "smooth 1 1 -1");
  EXPECT_EQ(hle_screen_state_get().fullscreen, 1);
  for (const auto& k : g_rec.keys) EXPECT_NE(k.first, 68);

  // With saved preferences F11 goes through the display modes and stores the new one.
  u32 valid = 1, display = 1;
  g_screen_prefs_valid = &valid;
  g_screen_prefs_display = &display;
  x({"key", "F11"});
  ASSERT_TRUE(pump_until([] { return g_rec.settings.size() >= 3; }));
  EXPECT_EQ(g_rec.settings[2], "smooth 1 0 0");
  EXPECT_EQ(display, 0u);
  EXPECT_EQ(hle_screen_state_get().fullscreen, 0);
  char msg[128] = {};
  EXPECT_EQ(tov_video_display(2, msg, sizeof msg), 0) << msg;
  EXPECT_EQ(display, 2u);
  EXPECT_EQ(g_rec.settings.back(), "smooth 1 1 2");
  EXPECT_EQ(tov_video_display_count(), 3);
}

TEST_F(Screen, TheWindowCarriesTheApplicationIcon) {
  open_window();
  const std::string icon = x_tool({"/usr/bin/xprop", "-id", window, "_NET_WM_ICON"});
  EXPECT_NE(icon.find("128 x 128"), std::string::npos) << icon.substr(0, 200);
  const std::string cls = x_tool({"/usr/bin/xprop", "-id", window, "WM_CLASS"});
  EXPECT_NE(cls.find("org.tovrecomp.app"), std::string::npos) << cls;
  int w = 0, h = 0;
  EXPECT_EQ(tov_video_desktop(&w, &h), 0);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  EXPECT_EQ(hle_screen_desktop(&w, &h), 1);
}

TEST_F(Screen, HeadlessOpensNoWindowAndCountsPresentsThroughTheFrameHook) {
  hle_screen_frame_hook = frame_hook;
  ASSERT_EQ(tov_renderer_init(tov_renderer_backend_get(), 1), 0) << tov_renderer_error();
  ASSERT_EQ(tov_renderer_resize(320, 240), 0);
  EXPECT_FALSE(tov_screen_sdl_video_ready());
  EXPECT_FALSE(tov_screen_sdl_has_window());
  int w = 0, h = 0;
  EXPECT_EQ(tov_video_desktop(&w, &h), 0);  // no display: the defaults
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  EXPECT_EQ(hle_screen_desktop(&w, &h), 0);

  ASSERT_EQ(tov_renderer_commit(), 0);  // the first present is never held back
  EXPECT_EQ(g_rec.frames, 1);
  g_now += 14;
  ASSERT_EQ(tov_renderer_commit(), 0);  // a new frame within 14 ms waits
  EXPECT_EQ(g_rec.frames, 1);
  g_now += 1;
  hle_screen_pump();  // 15 ms: the pump presents it
  EXPECT_EQ(g_rec.frames, 2);
  g_now += 249;
  hle_screen_pump();  // unchanged: held back until more than 249 ms passed
  EXPECT_EQ(g_rec.frames, 2);
  g_now += 1;
  hle_screen_pump();
  EXPECT_EQ(g_rec.frames, 3);
  g_now += 20;
  ASSERT_EQ(tov_renderer_commit(), 0);
  EXPECT_EQ(g_rec.frames, 4);
  EXPECT_EQ(hle_screen_state_get().src_w, 320);
}

}  // namespace

namespace {

using namespace tov_test;

TEST_F(Screen, AQuitRequestWithoutAGuestWindowEndsTheProcessWithStatus0) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        open_window();
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        hle_screen_pump();
        std::exit(9);  // not reached
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Screen, AnAdoptedWindowKeepsInputAndDisplayDutiesOnly) {
  open_window();
  void* device = tov_app_window("device", 0, 0, 800, 600, 0);
  ASSERT_NE(device, nullptr);
  tov_renderer_device_window(device);  // the backend forwards it to the screen
  EXPECT_TRUE(tov_screen_sdl_external());
  EXPECT_FALSE(tov_screen_sdl_has_renderer());
  const hle_screen_state st = hle_screen_state_get();
  EXPECT_EQ(st.dst.w, 800);
  EXPECT_EQ(st.dst.h, 600);
  EXPECT_EQ(st.src_w, 320);
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_screen_menu_open(nullptr, 0, 0, 0, nullptr), 0);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_F12;
  SDL_PushEvent(&e);
  hle_screen_pump();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[screen] CPU popup-menu overlays are unavailable with an external GPU presenter"),
            std::string::npos);
  EXPECT_NE(err.find("[screen] external GPU presentation uses nearest sampling and black borders"),
            std::string::npos);
  EXPECT_STREQ(hle_screen_settings(nullptr, nullptr), "sharp");
  tov_renderer_shutdown();  // the adopted window is left to its creator
  SDL_DestroyWindow(static_cast<SDL_Window*>(device));
}

}  // namespace

namespace {

using namespace tov_test;

int show_game_cursor() { return 1; }

TEST_F(Screen, TheHostCursorIsHiddenUnlessTheHookAsksForTheGamesOne) {
  open_window();
  testing::internal::CaptureStderr();
  hle_screen_pump();  // opening hid it: nothing to say
  hle_screen_cursor_hook = show_game_cursor;
  hle_screen_pump();  // no image for the guest's cursor: the system arrow
  hle_screen_pump();
  hle_screen_cursor_hook = nullptr;
  hle_screen_pump();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[screen] cursor: the system arrow\n[screen] cursor: drawn by the game\n");
}

}  // namespace

namespace {

TEST_F(Screen, AScreenThatCannotOpenFailsTheRendererWithSdlsReason) {
  const char* was = std::getenv("SDL_VIDEODRIVER");
  const std::string keep = was ? was : "";
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_renderer_init(tov_renderer_backend_get(), 0), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  if (was)
    setenv("SDL_VIDEODRIVER", keep.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(std::string(tov_renderer_error()).rfind("SDL screen initialization failed: ", 0), 0u)
      << tov_renderer_error();
  EXPECT_GT(std::strlen(tov_renderer_error()), std::strlen("SDL screen initialization failed: "));
  EXPECT_EQ(err.rfind("[screen] SDL: ", 0), 0u) << err;
  EXPECT_FALSE(hle_screen_state_get().open);
}

}  // namespace

namespace {

using namespace tov_test;

// The game's window procedure, recording every call.
constexpr u32 kGameProc = 0x00432000;
std::vector<std::array<u32, 4>> g_proc_calls;

u32 t_game_proc(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  g_proc_calls.push_back({hwnd, message, wParam, lParam});
  return u_DefWindowProcA(hwnd, message, wParam, lParam);
}
RECOMP_STDCALL(kGameProc, t_game_proc);

u32 guest_text(const char* s) {
  const u32 a = hle_alloc_guest(static_cast<u32>(std::strlen(s) + 1));
  guest_copy_in(a, s, std::strlen(s) + 1);
  return a;
}

TEST_F(Screen, TheGamesWindowProcedureReceivesTheDesktopsKeysAndPointer) {
  hle_mem_init();
  tov_reset_all();
  recomp_host_init();
  g_proc_calls.clear();
  open_window();
  fill_screen();
  ASSERT_TRUE(hle_screen_scale("integer"));
  present();

  mach_enter();
  WNDCLASSA wc{};
  wc.lpfnWndProc = kGameProc;
  wc.lpszClassName = guest_text("TovGame");
  const u32 at = hle_alloc_guest(sizeof wc);
  guest_write(at, wc);
  ASSERT_NE(u_RegisterClassA(at), 0u);
  const u32 hwnd = u_CreateWindowExA(0, guest_text("TovGame"), 0, 0x90000000u /* popup, visible */, 0, 0, kW,
                                     kH, 0, 0, 0, 0);
  ASSERT_NE(hwnd, 0u);
  u_SetFocus(hwnd);
  mach_leave();
  g_proc_calls.clear();

  x({"windowfocus", "--sync", window});
  // The game's own loop: PeekMessageA runs the screen's pump when the queue is empty.
  const u32 msg = [] {
    mach_enter();
    const u32 m = hle_alloc_guest(sizeof(MSG));
    mach_leave();
    return m;
  }();
  auto run_until = [msg](u32 message, u32 lParam) {
    for (int i = 0; i < 2500; ++i) {
      for (const auto& c : g_proc_calls)
        if (c[1] == message && (lParam == ~0u || c[3] == lParam)) return true;
      mach_enter();
      while (u_PeekMessageA(msg, 0, 0, 0, 1)) u_DispatchMessageA(msg);
      mach_leave();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the X server delivers events
    }
    return false;
  };
  const u32 at_100_50 = 50u << 16 | 100u;
  x({"key", "a"});
  EXPECT_TRUE(run_until(0x101, ~0u));
  x({"mousemove", "--window", window, "--sync", "520", "160"});  // game pixel (100, 50)
  EXPECT_TRUE(run_until(0x200, at_100_50));
  x({"click", "3"});
  EXPECT_TRUE(run_until(0x205, ~0u));
  std::vector<std::array<u32, 4>> input;
  for (const auto& c : g_proc_calls)
    if ((c[1] >= 0x100 && c[1] <= 0x101) || (c[1] >= 0x200 && c[1] <= 0x205)) input.push_back(c);
  EXPECT_NE(std::find(input.begin(), input.end(), std::array<u32, 4>{hwnd, 0x100, 0x41, 0x001E0001}),
            input.end());
  EXPECT_NE(std::find(input.begin(), input.end(), std::array<u32, 4>{hwnd, 0x101, 0x41, 0xC01E0001}),
            input.end());
  EXPECT_NE(std::find(input.begin(), input.end(), std::array<u32, 4>{hwnd, 0x200, 0, at_100_50}),
            input.end());
  EXPECT_NE(std::find(input.begin(), input.end(), std::array<u32, 4>{hwnd, 0x204, 0x02, at_100_50}),
            input.end());
  EXPECT_NE(std::find(input.begin(), input.end(), std::array<u32, 4>{hwnd, 0x205, 0, at_100_50}),
            input.end());
}

}  // namespace
