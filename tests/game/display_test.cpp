// Display modes, the palette set-up, the frame hooks and the pause picture, against recorder
// doubles for the window functions and the emulated GDI for the drawing objects.
#include "game/platform/display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game/platform/error_box.h"
#include "game/platform/settings.h"
#include "game_fixture.h"
#include "graphics/graphics_guest.h"
#include "graphics/video_memory.h"
#include "runtime/recomp.h"
#include "runtime/win32_records.h"

namespace {

using namespace game_test;
using tov_test::game_image;

// Drives the display code through guest words such as display_mode and main_window, then checks
// its effect on the window, the palette and the frame memory. The Display fixture installs a game
// image and window doubles that log calls and give the answers a test chooses; calls() turns that
// log into the short names the mode table compares. VideoMemory adds scratch memory as the frame
// store, where tests write and read single pixels. Tests set the words they depend on before the
// call, because the routines take most of their input from them.
class Display : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    img_ = std::make_unique<game_image>();
    img_->install();
    window_doubles(doubles_);
    doubles_.answer("GetForegroundWindow", 0, kWindow);
    main_window = kWindow;
    main_menu = kMenu;
    display_resolution = kResolution640;
    display_refuse_resolution(0xFFFFFFFFu);
  }
  void TearDown() override {
    // The refused resolution is set by a call and not through a guest word, so it is put back here
    // to keep a refusal out of the next test. 0xFFFFFFFF stands for no refusal.
    display_refuse_resolution(0xFFFFFFFFu);
    GameTest::TearDown();
  }
  // Keeps the call order but drops calls the table does not compare, such as SetForegroundWindow.
  // SetMenu with handle 0 removes the menu; for SetWindowLongA, a bit of 0xCF0000
  // (WS_OVERLAPPEDWINDOW) in the new style counts as a frame.
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    for (const auto& c : doubles_.calls()) {
      if (c.name == "SetMenu")
        out.push_back(c.args[1] ? "SetMenu(menu)" : "SetMenu(none)");
      else if (c.name == "SetWindowLongA")
        out.push_back((c.args[2] & 0xCF0000) ? "SetWindowLongA(frame)" : "SetWindowLongA(bare)");
      else if (c.name == "GetWindowPlacement" || c.name == "SetWindowPlacement" || c.name == "IsIconic")
        out.push_back(c.name);
    }
    return out;
  }
  std::unique_ptr<game_image> img_;
  shim_doubles doubles_;
};

TEST_F(Display, ModeTransitions) {
  struct row {
    const char* name;
    u32 from, to, refused;
    std::vector<std::string> calls;
    u32 reached;
  };
  // Leaving mode 0 reads the window placement first, so that the way back can restore it. A
  // refused switch undoes its own steps: 0 to 2 puts back frame, menu and placement, while 1 to 2
  // only puts back the menu. Refusing kResolution320 stops mode 2, refusing kResolution640 stops
  // mode 1.
  const row rows[] = {
      {"0 to 1", 0, 1, 0, {"GetWindowPlacement", "SetWindowLongA(bare)"}, 1},
      {"0 to 2", 0, 2, 0, {"GetWindowPlacement", "SetWindowLongA(bare)", "SetMenu(none)"}, 2},
      {"0 to 2 refused",
       0,
       2,
       kResolution320,
       {"GetWindowPlacement", "SetWindowLongA(bare)", "SetMenu(none)", "SetWindowLongA(frame)",
        "SetMenu(menu)", "SetWindowPlacement"},
       0},
      {"2 to 0", 2, 0, 0, {"SetWindowLongA(frame)", "SetMenu(menu)", "IsIconic", "SetWindowPlacement"}, 0},
      {"1 to 0", 1, 0, 0, {"SetWindowLongA(frame)", "SetMenu(menu)", "IsIconic", "SetWindowPlacement"}, 0},
      {"1 to 2", 1, 2, 0, {"SetMenu(none)"}, 2},
      {"1 to 2 refused", 1, 2, kResolution320, {"SetMenu(none)", "SetMenu(menu)"}, 1},
      {"2 to 1", 2, 1, 0, {"SetMenu(menu)"}, 1},
      {"2 to 1 refused", 2, 1, kResolution640, {}, 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    display_refuse_resolution(r.refused ? r.refused : 0xFFFFFFFFu);
    display_mode = r.from;
    // Emptied after the words are set, so the counts below belong to this row alone.
    doubles_.clear();
    display_set_mode(r.to);
    EXPECT_EQ(calls(), r.calls);
    EXPECT_EQ(display_mode.get(), r.reached);
    // Even a refused switch must lower the switching flag and ask for the foreground exactly once.
    EXPECT_EQ(display_switching.get(), 0u);
    EXPECT_EQ(doubles_.calls_of("SetForegroundWindow").size(), 1u);
  }
  // The current mode 0 again does nothing at all; an error box turns every request into 0.
  display_mode = 0;
  doubles_.clear();
  display_set_mode(0);
  error_box_kind = 1;
  display_set_mode(2);
  EXPECT_TRUE(doubles_.calls().empty());
  EXPECT_EQ(display_mode.get(), 0u);
  error_box_kind = 0;
}

TEST_F(Display, LeavingFullScreenMinimisedStaysMinimised) {
  display_mode = 1;
  // The way back to mode 0 asks IsIconic before it places the window. The answer 1 must lead to
  // showCmd 7, SW_SHOWMINNOACTIVE, in the saved placement.
  doubles_.answer("IsIconic", 1, 1);
  display_set_mode(0);
  EXPECT_EQ(guest_rec<WINDOWPLACEMENT>(saved_window_placement)->showCmd, 7u);
}

TEST_F(Display, ClientRectanglesAndWindowSizing) {
  const u32 rect = scratch(sizeof(RECT));
  struct row {
    u32 mode, resolution, menu;
    i32 right, bottom;
  };
  window_width = 400;
  window_height = 300;
  // Mode 1 takes the menu height off and rounds down to an even number: 480 - 19 = 461 becomes
  // 460, while 480 - 18 = 462 stays. Mode 0 uses window_width and window_height.
  const row rows[] = {{1, kResolution640, 19, 640, 460}, {1, kResolution640, 18, 640, 462},
                      {1, kResolution640, 0, 640, 480},  {2, kResolution320, 0, 320, 240},
                      {2, kResolution640, 0, 640, 480},  {0, kResolution640, 0, 400, 300}};
  for (const row& r : rows) {
    display_mode = r.mode;
    display_resolution = r.resolution;
    // Metric 15 is SM_CYMENU, the menu bar's height; other metrics answer 0 here.
    doubles_.replace("GetSystemMetrics", 1,
                     [&](const std::vector<u32>& a) { return a[0] == 15 ? r.menu : 0u; });
    display_window_rect(rect);
    EXPECT_EQ(guest_read<RECT>(rect).right, r.right) << r.mode << " " << r.menu;
    EXPECT_EQ(guest_read<RECT>(rect).bottom, r.bottom) << r.mode << " " << r.menu;
  }

  // Sizing from full screen returns to the window first, then centres it on 640x480.
  window_doubles(doubles_);
  display_mode = 2;
  window_border_width = 4;
  u32 placed = 0;
  doubles_.replace("SetWindowPlacement", 2, [&](const std::vector<u32>& a) {
    placed = a[1];
    // Two placements are expected, one from leaving full screen and one from the sizing. The
    // rectangle is checked where showCmd is 1, SW_SHOWNORMAL: left is (640 - 320) / 2 - 4 = 156
    // with the border taken off, and top is (480 - 224) / 2 = 128.
    if (guest_rec<WINDOWPLACEMENT>(a[1])->showCmd == 1) {
      const RECT rc = guest_rec<WINDOWPLACEMENT>(a[1])->rcNormalPosition;
      EXPECT_EQ(rc.left, 156);
      EXPECT_EQ(rc.top, 128);
      EXPECT_EQ(rc.right, 476);
      EXPECT_EQ(rc.bottom, 352);
    }
    return 1u;
  });
  display_size_window(320, 224);
  EXPECT_EQ(display_mode.get(), 0u);
  EXPECT_NE(placed, 0u);
  EXPECT_EQ(doubles_.calls_of("SetWindowPlacement").size(), 2u);
}

TEST_F(Display, PaletteSetUpMakesTheCubeAndThreeBitmaps) {
  const u8 game_colours[4] = {1, 2, 3, 0};
  // The entries start 4 bytes into the record, after the version and count of a LOGPALETTE. The
  // indices are the outer edges of the two ranges, 0 to 9 and 246 to 255, that surround the
  // entries the set-up fills.
  for (u32 i : {0u, 9u, 246u, 255u})
    img_->bytes(palette_record + 4 + 4 * i, {game_colours, game_colours + 4});
  display_pixel_format = 0x565;
  display_palette_setup();
  auto entry = [](u32 i) { return guest_read<PALETTEENTRY>(palette_record + 4 + 4 * i); };
  struct want {
    u32 i;
    u8 r, g, b, flags;
  };
  // In the cube blue runs fastest, with 4 levels 85 apart, so green first rises at 10 + 4 = 14.
  // Red first rises at 10 + 36 = 46, which leaves 9 green levels. Six red levels give 4 * 9 * 6 =
  // 216 entries, the last at 225. Entries 226 and 245 are black, and the game's own colours at 0
  // and 255 must survive.
  for (const want& w : {want{10, 0, 0, 0, 4}, want{11, 0, 0, 85, 4}, want{14, 0, 31, 0, 4},
                        want{46, 51, 0, 0, 4}, want{225, 255, 255, 255, 4}, want{226, 0, 0, 0, 4},
                        want{245, 0, 0, 0, 4}, want{0, 1, 2, 3, 0}, want{255, 1, 2, 3, 0}}) {
    SCOPED_TRACE(w.i);
    const PALETTEENTRY e = entry(w.i);
    EXPECT_EQ(e.peRed, w.r);
    EXPECT_EQ(e.peGreen, w.g);
    EXPECT_EQ(e.peBlue, w.b);
    EXPECT_EQ(e.peFlags, w.flags);
    if (w.i < 3) continue;  // the 16-bit bitmaps' masks take the first three colour entries
    // The colour table follows the 40-byte bitmap header, with 4 bytes per entry.
    const RGBQUAD q = guest_read<RGBQUAD>(bitmap_info + 40 + 4 * w.i);
    EXPECT_EQ(q.rgbRed, w.r);
    EXPECT_EQ(q.rgbBlue, w.b);
  }
  EXPECT_NE(main_window_dc.get(), 0u);
  EXPECT_NE(game_palette.get(), 0u);
  EXPECT_NE(video_memory_base.get(), 0u);
  EXPECT_EQ(video_memory_pointer.get(), video_memory_base.get());
  EXPECT_NE(video_memory_bitmap_8.get(), 0u);
  EXPECT_NE(video_memory_bitmap_555.get(), 0u);
  EXPECT_NE(video_memory_bitmap_565.get(), 0u);
  EXPECT_NE(video_memory_font.get(), 0u);
  // The 5-6-5 bitmap is the one selected: its masks were the last written.
  EXPECT_EQ(rd32(bitmap_info + 40), 0xF800u);
}

class VideoMemory : public Display {
 protected:
  void SetUp() override {
    Display::SetUp();
    // 0x100000 bytes hold 512 rows of 2,048 bytes, enough for the frame in rows 0 to 239 and the
    // pause copy in rows 240 to 479.
    video_memory_base = scratch(0x100000);
  }
  // A row holds 1,024 pixels of 16 bits, though the frame uses only the first 320.
  u16 px(u32 row, u32 x) { return rd16(video_memory_base + row * 2048 + 2 * x); }
  void set_px(u32 row, u32 x, u16 v) { wr16(video_memory_base + row * 2048 + 2 * x, v); }
};

TEST_F(VideoMemory, FrameClearTouchesOnlyTheFrameArea) {
  guest_fill(video_memory_base, 0xAB, 0x100000);
  banner_on_screen = 1;
  display_clear_frame();
  EXPECT_EQ(banner_on_screen.get(), 0u);
  EXPECT_EQ(px(0, 0), 0);
  EXPECT_EQ(px(239, 319), 0);
  EXPECT_EQ(px(0, 320), 0xABAB);  // byte 640 of row 0
  EXPECT_EQ(px(239, 1023), 0xABAB);
  EXPECT_EQ(px(240, 0), 0xABAB);
  // While a pause is requested the unless-paused clear does nothing.
  guest_fill(video_memory_base, 0xCD, 640);
  pause_state = 1;
  display_clear_unless_paused();
  EXPECT_EQ(px(0, 0), 0xCDCD);
  pause_state = 0;
  display_clear_unless_paused();
  EXPECT_EQ(px(0, 0), 0);
}

TEST_F(VideoMemory, PauseCopyIsDarkenedWithItsBanner) {
  // The copy turns a pixel v into (v >> 1) & 0x3DEF, which halves each 5-bit colour and drops the
  // bit that slides into its neighbour. So 0x0421, the lowest bit of each colour, becomes 0x0210
  // and then 0.
  set_px(0, 0, 0x7FFF);
  set_px(0, 1, 0x0421);
  set_px(0, 2, 0xFFFF);
  set_px(239, 319, 0x7C00);
  // The banner: key 0x1234 in its first pixel and one more place, colour elsewhere.
  for (u32 i = 0; i < 138 * 27; ++i) wr16(pause_banner_picture + 2 * i, 0x0F0F);
  wr16(pause_banner_picture, 0x1234);
  wr16(pause_banner_picture + 2 * (138 * 5 + 7), 0x1234);
  // This pixel lies under the banner's second key place. The banner is 138 by 27 and centred:
  // column (320 - 138) / 2 = 91, row (240 - 27) / 2 = 106 rounded down.
  set_px(106 + 5, 91 + 7, 0x5555);
  display_save_pause_picture();
  EXPECT_EQ(px(240, 0), 0x3DEF);
  EXPECT_EQ(px(240, 1), 0);
  EXPECT_EQ(px(240, 2), 0x3DEF);
  EXPECT_EQ(px(479, 319), 0x3C00);
  EXPECT_EQ(px(240 + 106, 92), 0x0F0F);
  EXPECT_EQ(px(240 + 106, 91), 0);                               // the key pixel leaves the darkened frame
  EXPECT_EQ(px(240 + 106 + 5, 91 + 7), (0x5555 >> 1) & 0x3DEF);  // the frame's pixel, darkened, stays
  EXPECT_EQ(px(0, 0), 0x7FFF);                                   // the frame itself is unchanged
}

TEST_F(VideoMemory, BannerOnABlackFrameAndTheRepaintWhilePaused) {
  guest_fill(video_memory_base, 0x11, 0x100000);
  // This banner is 160 by 21, which puts it at column 80 and row 109, so its last pixel is at row
  // 129, column 239. Its first pixel again sets the key.
  for (u32 i = 0; i < 160 * 21; ++i) wr16(banner_picture + 2 * i, 0x00FF);
  wr16(banner_picture, 0x7777);
  display_draw_banner();
  EXPECT_EQ(px(0, 0), 0);
  EXPECT_EQ(px(109, 81), 0x00FF);
  EXPECT_EQ(px(109, 80), 0);  // the key
  EXPECT_EQ(px(129, 239), 0x00FF);
  EXPECT_EQ(px(130, 100), 0);
  // No region to repaint: nothing drawn or presented.
  guest_fill(video_memory_base, 0x22, 640);
  // The frame count rises with each presented frame, so an equal count shows that nothing was
  // presented.
  const u32 frames = fps_frame_count;
  display_show_paused();
  EXPECT_EQ(px(0, 0), 0x2222);
  EXPECT_EQ(fps_frame_count.get(), frames);
  doubles_.answer("GetUpdateRect", 3, 1);
  display_show_paused();
  EXPECT_EQ(px(0, 0), 0);
  EXPECT_EQ(fps_frame_count.get(), frames + 1);
  EXPECT_EQ(doubles_.calls_of("UpdateWindow").size(), 1u);
}

}  // namespace
