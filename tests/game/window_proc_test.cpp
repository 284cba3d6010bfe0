// The main window procedure against recorder doubles, with its two jump tables in a fake
// image: messages and keys as tables of what each one calls and answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/app/app.h"
#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/input.h"
#include "game/platform/movie.h"
#include "game/platform/settings.h"
#include "game_fixture.h"
#include "runtime/recomp.h"
#include "runtime/win32_records.h"

namespace {

using namespace game_test;
using tov_test::game_image;

// Differs from 0 and 1, the procedure's own answers, so a result shows whether the default handler
// supplied it.
constexpr u32 kDefault = 0x77;  // what the doubled DefWindowProcA answers

class WindowProc : public tov_test::GameTest {
 protected:
  void SetUp() override {
    // The death test then runs in a freshly started process, which goes through this SetUp again
    // before the fatal call.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameTest::SetUp();
    img_ = std::make_unique<game_image>();
    // Entry i serves message 0x101 + i, so 0x102 uses the second entry. 0x4041DF is the default
    // path, taken by 0x103 and 0x106, while 0x104 and 0x105 share one label.
    const u32 keys[] = {0x403F73, 0x403F85, 0x4041DF, 0x403F94, 0x403F94, 0x4041DF};
    for (u32 i = 0; i < 6; ++i) img_->u32_at(window_proc_key_table + 4 * i, keys[i]);
    // Entry i serves message 0x658 + i, so the table covers 0x658 to 0x65B.
    const u32 privates[] = {0x4040D6, 0x4040FB, 0x40411B, 0x404133};
    for (u32 i = 0; i < 4; ++i) img_->u32_at(window_proc_private_table + 4 * i, privates[i]);
    img_->str(0x45152C, "Tov");
    img_->install();
    window_doubles(doubles_);
    doubles_.answer("DefWindowProcA", 4, kDefault);
    doubles_.answer("PostQuitMessage", 1, 0);
    doubles_.answer("SetCursor", 1, 0);
    doubles_.answer("EnableMenuItem", 3, 0);
    doubles_.answer("CheckMenuItem", 3, 0);
    doubles_.answer("BeginPaint", 2, 0x0D100002);
    doubles_.answer("EndPaint", 2, 1);
    doubles_.answer("InvalidateRect", 3, 1);
    main_window = kWindow;
    main_menu = kMenu;
    game_mode = 0;  // pauses change nothing of the game thread here
  }
  u32 proc(u32 msg, u32 wparam = 0, u32 lparam = 0) { return app_window_proc(kWindow, msg, wparam, lparam); }
  // Gives the calls in the order made, limited to kWatched. A doubled function missing from that
  // list, such as BeginPaint, does not show up here.
  std::vector<std::string> calls() { return doubles_.sequence(kWatched); }

  const std::vector<std::string> kWatched = {
      "DefWindowProcA",  "WinHelpA",       "PostQuitMessage", "SetCursor",      "PostMessageA",
      "DestroyWindow",   "MessageBoxA",    "SelectPalette",   "RealizePalette", "InvalidateRect",
      "mciSendCommandA", "EnableMenuItem", "CheckMenuItem"};
  std::unique_ptr<game_image> img_;
  shim_doubles doubles_;
};

using calls_t = std::vector<std::string>;

TEST_F(WindowProc, JumpTableMessages) {
  struct row {
    u32 msg, wparam;
    u32 result;
    calls_t calls;
  };
  // Both words must be set for the 0x658 row, which touches the cursor only in a focused window
  // with the game running.
  window_focused = 1;
  game_active = 1;
  const row rows[] = {
      {0x101, 'A', kDefault, {"DefWindowProcA"}},  // the released key goes to the typed-word history
      {0x102, 'k', kDefault, {"DefWindowProcA"}},
      {0x103, 0, kDefault, {"DefWindowProcA"}},
      {0x104, 0x79, 0, {}},  // F10 does not open the menu
      {0x105, 0x79, 0, {}},
      {0x104, 0x12, kDefault, {"DefWindowProcA"}},
      {0x106, 0, kDefault, {"DefWindowProcA"}},
      {0x658, 0, 0, {"SetCursor"}},
      {0x65B, 0, 1, {}},  // no movie open: only the display mode is applied again
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.msg);
    // Drops the recorded calls but keeps the answers, so DefWindowProcA goes on returning kDefault
    // in later rows.
    doubles_.clear();
    EXPECT_EQ(proc(r.msg, r.wparam), r.result);
    EXPECT_EQ(calls(), r.calls);
  }
  EXPECT_EQ(typed_char.get(), 'k');
  // Without the focus, or while paused, the cursor is left alone.
  doubles_.clear();
  // Each word is cleared while the other is set, so the two conditions are tested apart.
  window_focused = 0;
  proc(0x658);
  game_active = 0;
  window_focused = 1;
  proc(0x658);
  EXPECT_TRUE(doubles_.calls_of("SetCursor").empty());
}

TEST_F(WindowProc, AJumpTableEntryThatIsNoLabelIsFatal) {
  // Overwrites the second entry, the one message 0x102 goes through. The address is none of the
  // known labels, and the message must name it rather than fall through to the default.
  wr32(window_proc_key_table + 4, 0x401000);
  EXPECT_DEATH(proc(0x102, 'x'), "jump table entry 0x00401000");
}

TEST_F(WindowProc, Keys) {
  struct row {
    const char* name;
    u32 key;
    u32 active, movie, front_menu, level, lock, demo;
    // 1 is IDOK and 2 is IDCANCEL. Rows that show no box leave the value unused.
    u32 confirm;  // what the confirmation box answers
    calls_t calls;
    // Expected game_abort_request: 1 where the key ends the running game, 0 where play goes on or
    // only a movie is closed.
    u8 abort_after;
  };
  const row rows[] = {
      {"F1 pauses and opens the help", 0x70, 1, 0, 0, 1, 0, 0, 1, {"WinHelpA"}, 0},
      {"F2 asks, then returns to the title", 0x71, 1, 0, 0, 1, 0, 0, 1, {"MessageBoxA"}, 1},
      {"F2 refused stays", 0x71, 1, 0, 0, 1, 0, 0, 2, {"MessageBoxA"}, 0},
      {"F2 during a demo does not ask", 0x71, 1, 0, 0, 1, 0, 1, 1, {}, 1},
      {"F2 on the title level", 0x71, 1, 0, 0, 63, 0, 0, 1, {}, 0},
      {"F2 while locked", 0x71, 1, 0, 0, 1, 1, 0, 1, {}, 0},
      {"F2 during a movie closes it", 0x71, 1, 0x10050, 0, 1, 0, 0, 1, {"mciSendCommandA"}, 1},
      {"Escape on the title menu", 0x1B, 1, 0, 1, 63, 0, 0, 1, {}, 0},
      {"Escape during a movie closes it", 0x1B, 1, 0x10050, 0, 1, 0, 0, 1, {"mciSendCommandA"}, 0},
      {"Escape asks to quit", 0x1B, 1, 0, 0, 1, 0, 0, 1, {"PostMessageA"}, 0},
      {"Escape while paused during a movie asks to quit",
       0x1B,
       0,
       0x10050,
       0,
       1,
       0,
       0,
       1,
       {"PostMessageA"},
       0},
      {"Space during a movie closes it", 0x20, 1, 0x10050, 0, 1, 0, 0, 1, {"mciSendCommandA"}, 0},
      {"Space otherwise is the default", 0x20, 1, 0, 0, 1, 0, 0, 1, {"DefWindowProcA"}, 0},
      {"other keys are the default", 'Q', 1, 0, 0, 1, 0, 0, 1, {"DefWindowProcA"}, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    doubles_.clear();
    doubles_.answer("MessageBoxA", 4, r.confirm);
    // Set anew for each row because handling a key changes some of these words; closing a movie,
    // for one, clears movie_window.
    game_active = r.active;
    movie_window = r.movie;
    front_menu_active = static_cast<u8>(r.front_menu);
    current_level = r.level;
    title_return_lock = r.lock;
    demo_running = r.demo;
    game_abort_request = 0;
    const u32 result = proc(0x100, r.key);
    // A key the procedure handles itself answers 0. Only rows whose sole call is DefWindowProcA
    // return that function's value.
    EXPECT_EQ(result, r.calls == calls_t{"DefWindowProcA"} ? kDefault : 0u);
    EXPECT_EQ(calls(), r.calls);
    EXPECT_EQ(game_abort_request.get(), r.abort_after);
  }
}

TEST_F(WindowProc, CloseAskedAndRefusedOrConfirmed) {
  display_mode = 2;
  // The refusal must end the message with 0. Passing WM_CLOSE on to DefWindowProcA would destroy
  // the window after all.
  doubles_.answer("MessageBoxA", 4, 2);  // Cancel
  EXPECT_EQ(proc(16), 0u);
  EXPECT_TRUE(doubles_.calls_of("DestroyWindow").empty());
  doubles_.clear();
  doubles_.answer("MessageBoxA", 4, 1);
  EXPECT_EQ(proc(16), kDefault);
  EXPECT_EQ(fullscreen_at_exit.get(), 1u);
  // DestroyWindow is a double and sends no WM_DESTROY, so the help and quit calls of that message
  // are absent here.
  EXPECT_EQ(calls(), (calls_t{"MessageBoxA", "DestroyWindow", "DefWindowProcA"}));
}

TEST_F(WindowProc, DestroyStopsEverythingAndPostsTheQuit) {
  EXPECT_EQ(proc(2), 0u);
  EXPECT_EQ(calls(), (calls_t{"WinHelpA", "PostQuitMessage"}));
  EXPECT_EQ(main_window.get(), 0u);
}

TEST_F(WindowProc, SmallMessages) {
  // WM_WINDOWPOSCHANGING in the window mode: the client area on a multiple of 4.
  window_border_width = 4;
  // The record lives in guest memory because the procedure gets its address in lparam and changes
  // it in place. Here x goes down from 101 to 100 and cx up from 330 to 332.
  const u32 pos = scratch(sizeof(WINDOWPOS));
  guest_rec<WINDOWPOS>(pos)->x = 101;
  guest_rec<WINDOWPOS>(pos)->cx = 330;
  EXPECT_EQ(proc(70, 0, pos), 0u);
  EXPECT_EQ(guest_rec<WINDOWPOS>(pos)->x, 100);
  EXPECT_EQ(guest_rec<WINDOWPOS>(pos)->cx, 332);
  display_mode = 2;
  // In display mode 2 the message goes to the default handler instead.
  EXPECT_EQ(proc(70, 0, pos), kDefault);

  // Palettes: never realised again for the main window's own change.
  main_window_dc = 0x0D100001;
  game_palette = 0x0D600001;
  display_pixel_format = 8;
  doubles_.clear();
  // For WM_PALETTECHANGED, wparam is the window that caused the change. Answering its own change
  // by realising the palette again would set off the same message without end.
  EXPECT_EQ(proc(0x311, kWindow), 0u);
  EXPECT_EQ(proc(0x30F), 1u);
  EXPECT_EQ(calls(), (calls_t{"SelectPalette", "RealizePalette", "InvalidateRect"}));
  // With a 16-bit pixel format there is no palette to realise, so WM_QUERYNEWPALETTE answers 0.
  display_pixel_format = 0x565;
  EXPECT_EQ(proc(0x30F), 0u);

  // MM_MCINOTIFY: only success and failure close the movie.
  movie_window = 0x10050;
  doubles_.clear();
  // 2 is MCI_NOTIFY_SUPERSEDED and 4 is MCI_NOTIFY_ABORTED; the movie must stay open after both.
  EXPECT_EQ(proc(0x3B9, 2, 1), 0u);
  EXPECT_EQ(proc(0x3B9, 4, 1), 0u);
  EXPECT_TRUE(doubles_.calls_of("mciSendCommandA").empty());
  EXPECT_EQ(proc(0x3B9, 1, 1), 0u);
  EXPECT_EQ(movie_window.get(), 0u);

  // Erasing: normal before the game thread exists.
  game_thread_handle = 0;
  EXPECT_EQ(proc(20), kDefault);
  game_thread_handle = 0x120;
  doubles_.answer("GetActiveWindow", 0, kWindow);
  // A non-zero answer to WM_ERASEBKGND tells Windows that the background needs no further erasing.
  EXPECT_EQ(proc(20), 1u);

  // Size, focus and the screen saver.
  EXPECT_EQ(proc(5, 0, (448u << 16) | 640), kDefault);
  EXPECT_EQ(window_width.get(), 640);
  EXPECT_EQ(window_height.get(), 448);
  EXPECT_EQ(proc(7), kDefault);
  EXPECT_EQ(window_focused.get(), 1u);
  // For WM_KILLFOCUS, wparam is the window that receives the focus. When that is the main window
  // itself, the focus word stays set.
  proc(8, kWindow);
  EXPECT_EQ(window_focused.get(), 1u);
  proc(8, 0x10099);
  EXPECT_EQ(window_focused.get(), 0u);
  // 0xF140 is SC_SCREENSAVE, answered with 0 so that the screen saver does not start. SC_CLOSE,
  // 0xF060, goes on to the default handler.
  EXPECT_EQ(proc(0x112, 0xF140), 0u);
  EXPECT_EQ(proc(0x112, 0xF060), kDefault);
}

TEST_F(WindowProc, MenuLoopGreysWhatCannotBeDone) {
  current_level = 63;
  game_active = 0;
  window_focused = 1;
  EXPECT_EQ(proc(0x211), 0u);
  // Entering the menu loop clears the focus word and leaving it sets the word again.
  EXPECT_EQ(window_focused.get(), 0u);
  const auto enable = doubles_.calls_of("EnableMenuItem");
  ASSERT_EQ(enable.size(), 2u);
  // The flag 1 is MF_GRAYED with the item given by command id; in the CheckMenuItem call the flag
  // 8 is MF_CHECKED.
  EXPECT_EQ(enable[0].args, (std::vector<u32>{kMenu, 40006, 1}));
  EXPECT_EQ(enable[1].args, (std::vector<u32>{kMenu, 40020, 1}));  // no associated program
  EXPECT_EQ(doubles_.calls_of("CheckMenuItem")[0].args, (std::vector<u32>{kMenu, 40019, 8}));
  EXPECT_EQ(proc(0x212), 0u);
  EXPECT_EQ(window_focused.get(), 1u);
}

}  // namespace
