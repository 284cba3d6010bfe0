// The game's UI string pool and debug output, its error boxes, its movie requests and the way
// it ends, against recorder doubles for the window system and MCI.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/app/app.h"
#include "game/app/shutdown.h"
#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/error_box.h"
#include "game/platform/movie.h"
#include "game/platform/sound.h"
#include "game/platform/ui_strings.h"
#include "game_fixture.h"
#include "hle/winmm/winmm.h"
#include "runtime/recomp.h"
#include "runtime/win32_records.h"

namespace {

using namespace game_test;
using tov_test::game_image;
using tov_test::shim_call;
using tov_test::virtual_clock;

// Follows the game through its UI texts, debug output, error boxes, movies, confirmations, thread
// stop and final shutdown. The Ending fixture supplies a game image with the needed strings,
// doubles that log window and system calls, and a virtual clock whose sleeps a test can hook. A
// test sets guest words, calls a routine, then reads back the words and the log. Where the code
// ends the process, a death test runs it in a child, and the exit code or the text on stderr
// carries the result out.
constexpr u32 kCaption = 0x45152C;

class Ending : public tov_test::GameTest {
 protected:
  void SetUp() override {
    // In this style the child is a fresh run of the binary for the one test, so the image, doubles
    // and clock are built again in it and not inherited through a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameTest::SetUp();
    img_ = std::make_unique<game_image>();
    img_->str(kCaption, "Tov").str(0x4517A8, "MCI: %s in %s").str(0x4517BC, "waiting");
    img_->install();
    window_doubles(doubles_);
    clock_ = std::make_unique<virtual_clock>(doubles_);
    main_window = kWindow;
    app_instance = 0x400000;
  }
  // Gives the logged names in call order, narrowed to those in the list; the shutdown test relies
  // on that order.
  std::vector<std::string> names(const std::vector<std::string>& of = {}) const {
    return doubles_.sequence(of);
  }

  std::unique_ptr<game_image> img_;
  shim_doubles doubles_;
  // Made from doubles_ and declared after it, so it is destroyed before the doubles it works with.
  std::unique_ptr<virtual_clock> clock_;
};

// --- UI strings and debug output -----------------------------------------------------------

TEST_F(Ending, PoolTextsFollowEachOtherAndMissingOnesAreEmpty) {
  img_->string(20, "Start").string(21, "Continued").string(42, "Back to the title?");
  app_load_ui_strings();
  // These words hold the addresses of texts in the pool. Each text takes its length plus a
  // terminator: "Start" puts the next one 6 bytes on, "Continued" another 10. A missing string
  // still takes one byte, its terminator.
  const u32 first = rd32(0x487FF0), second = rd32(0x488000), third = rd32(0x48A010);
  EXPECT_EQ(first, ui_string_pool);
  EXPECT_STREQ(guest_str(first), "Start");
  EXPECT_EQ(second, first + 6);
  EXPECT_STREQ(guest_str(second), "Continued");
  EXPECT_EQ(third, second + 10);
  EXPECT_STREQ(guest_str(third), "");  // string 22 is missing
  EXPECT_STREQ(guest_str(ui_text_restart), "Back to the title?");
  // 18 texts in all; the quit text (41) is missing too, the restart text comes last.
  EXPECT_EQ(ui_text_restart.get(), ui_text_quit.get() + 1);
  // "Back to the title?" has 18 characters, so with its terminator the cursor ends 19 bytes after
  // its start. The room left is the pool's 8,192 bytes less what the cursor has passed.
  EXPECT_EQ(ui_pool_cursor.get(), ui_text_restart.get() + 19);
  EXPECT_EQ(ui_pool_room.get(), 8192 - (ui_pool_cursor.get() - ui_string_pool));
}

TEST_F(Ending, DebugPrintOnlyWhileSwitchedOnAndCutTo259Characters) {
  std::vector<std::string> sent;
  doubles_.replace("OutputDebugStringA", 1, [&sent](const std::vector<u32>& a) {
    // The double gets only a guest address, so the text is copied during the call, before a later
    // message can change the memory.
    sent.push_back(guest_str(a[0]));
    return 0u;
  });
  const u32 format = text("x=%d %s");
  debug_print_enabled = 0;
  app_debug_printf(format, {7, text("seven")});
  EXPECT_TRUE(sent.empty());
  // While switched off, the routine returns before it formats, not just before it sends.
  EXPECT_TRUE(doubles_.calls_of("wvsprintfA").empty());

  debug_print_enabled = 1;
  app_debug_printf(format, {7, text("seven")});
  app_debug_printf(text("%s"), {text(std::string(600, 'a'))});
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], "x=7 seven");
  EXPECT_EQ(sent[1], std::string(259, 'a'));
}

// --- error boxes -----------------------------------------------------------------------------

struct box_case {
  u32 kind;
  u32 answer;
  u32 style;
  u32 kind_after;
  bool posts_quit;
};

TEST_F(Ending, ErrorBoxKinds) {
  // The answers are MessageBox results: 1 is OK, 2 is Cancel, 4 is Retry. Style 0x30 is the
  // warning icon, 0x10 the stop icon, and 0x15 the stop icon with Retry and Cancel. A retry sets
  // the kind back to 0, but after Cancel it stays 1, and a kind of 1 makes display_set_mode treat
  // requests as mode 0.
  const box_case cases[] = {
      {0, 1, 0x30, 0, false},  // warning: goes on
      {1, 4, 0x15, 0, false},  // retry: back to the caller
      {1, 2, 0x15, 1, true},   // cancel: the program ends
      {2, 1, 0x10, 2, true},   // fatal
  };
  for (const box_case& c : cases) {
    SCOPED_TRACE(c.kind * 10 + c.answer);
    doubles_.clear();
    doubles_.answer("MessageBoxA", 4, c.answer);
    app_error_box(c.kind, text("file %s, code %d"), {text("LEV\\TOV001.LEV"), 5});
    EXPECT_STREQ(guest_str(error_box_text), "file LEV\\TOV001.LEV, code 5");
    const auto box = doubles_.calls_of("MessageBoxA");
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].args[0], kWindow);  // no active window: the main window owns it
    EXPECT_EQ(box[0].args[2], kCaption);
    EXPECT_EQ(box[0].args[3], c.style);
    EXPECT_EQ(error_box_kind.get(), c.kind_after);
    const auto posts = doubles_.calls_of("PostMessageA");
    EXPECT_EQ(posts.size(), c.posts_quit ? 1u : 0u);
    if (c.posts_quit) {
      // Message 0x12 is WM_QUIT.
      EXPECT_EQ(posts[0].args[1], 0x12u);
    }
  }
}

TEST_F(Ending, ErrorBoxTextIsBoundedAndAFatalBoxBeforeTheWindowPostsNothing) {
  main_window = 0;
  // The buffer is 512 bytes, so the 900 characters are cut to 511 and a terminator. The marker
  // behind it shows a write that runs over.
  wr8(error_box_text + 512, 0x5A);  // the byte behind the buffer
  app_error_box(2, text("%s"), {text(std::string(900, 'e'))});
  EXPECT_EQ(std::strlen(guest_str(error_box_text)), 511u);
  EXPECT_EQ(rd8(error_box_text + 512), 0x5Au);
  EXPECT_TRUE(doubles_.calls_of("PostMessageA").empty());
}

TEST_F(Ending, FatalBoxParksTheSoundStreamThread) {
  // Naming the current thread as the stream thread makes the fatal box take the path meant for
  // that thread.
  stream_thread_id = win32_call<"GetCurrentThreadId">();
  clock_->on_sleep = [](u32 ms) {
    // 0xFFFFFFFF is INFINITE, a sleep the thread is not meant to return from. The hook turns it
    // into exit code 7, which proves that the sleep was reached and keeps the child from hanging.
    if (ms == 0xFFFFFFFFu) _exit(7);
  };
  EXPECT_EXIT(app_error_box(2, text("bad")), testing::ExitedWithCode(7), "");
}

TEST_F(Ending, ARetryThatKeepsFailingEndsTheProgram) {
  const u32 format = text("cannot read %s");
  // Attempts count from 0, so 0, 1 and 2 each show a box and return to the caller. Attempt 3
  // equals the limit and ends the process with code 1.
  for (u32 attempt = 0; attempt < kErrorBoxRetries; ++attempt)
    app_error_box_retry(attempt, "reading TOV.SFX", format, {text("TOV.SFX")});
  EXPECT_EQ(doubles_.calls_of("MessageBoxA").size(), 3u);
  EXPECT_EXIT(app_error_box_retry(kErrorBoxRetries, "reading TOV.SFX", format, {text("TOV.SFX")}),
              testing::ExitedWithCode(1), "giving up after 3 retries: reading TOV.SFX");
}

// --- movie requests ---------------------------------------------------------------------------

// MCI as the game sees it: every command logged, a status answer per item.
struct fake_mci {
  u32 length_ms = 10000;
  u32 mode = 0x20E;  // playing
  // No command used here has the code 0, so 0 means that none fails.
  u32 fail_command = 0;
  std::vector<std::pair<u32, u32>> commands;  // command, flags
  // The double keeps a pointer to this object, so the object must stay alive and in place for as
  // long as the tested code may send commands.
  void install(shim_doubles& d) {
    d.replace("mciSendCommandA", 4, [this](const std::vector<u32>& a) -> u32 {
      commands.push_back({a[1], a[2]});
      // The command is logged before this check, so a failed one still appears in the list. It
      // fills in no result.
      if (a[1] == fail_command) return 275;
      // 0x803 is MCI_OPEN, and the word at offset 4 of its parameter block receives the device id.
      if (a[1] == 0x803) wr32(a[3] + 4, 1);
      if (a[1] == 0x814) {
        // For a status command the item is read at offset 8 and the answer goes to offset 4. Item
        // 0x4001 is the window handle and item 1 the length; other items get the mode.
        const u32 item = rd32(a[3] + 8);
        wr32(a[3] + 4, item == 0x4001 ? 0x10050 : item == 1 ? length_ms : mode);
      }
      return 0;
    });
  }
};

TEST_F(Ending, MovieRequestPostsAndTheUiThreadStartsIt) {
  fake_mci mci;
  mci.install(doubles_);
  const u32 name = text("AVI\\TOV000.AVI");
  const u32 done = scratch(4);
  // The request only marks itself pending and posts a message with the name and the flag's
  // address. MCI is first used when the main window's thread handles that message, which the
  // direct call to movie_open_and_play stands for.
  movie_request_play(name, done);
  EXPECT_EQ(movie_pending.get(), 1u);
  const auto post = doubles_.calls_of("PostMessageA");
  ASSERT_EQ(post.size(), 1u);
  EXPECT_EQ(post[0].args, (std::vector<u32>{kWindow, 0x659, name, done}));

  movie_open_and_play(name, done);
  // In order: open, status, set, status, realize, window, play. The window must be known before it
  // can be set up, and play comes last.
  const std::vector<std::pair<u32, u32>> want = {{0x803, 0x32200},   {0x814, 0x100},   {0x80D, 0x400},
                                                 {0x814, 0x100},     {0x840, 0x10000}, {0x841, 0x40000},
                                                 {0x806, 0x01000001}};
  EXPECT_EQ(mci.commands, want);
  EXPECT_EQ(movie_window.get(), 0x10050u);
  EXPECT_EQ(movie_device.get(), 1u);
  EXPECT_EQ(movie_timeout.get(), 12000);
  EXPECT_EQ(movie_done_flag.get(), done);
  EXPECT_EQ(rd32(done), 0u);

  // 705 ticks leave 15 ms; the 706th reaches -2 and asks for the close.
  doubles_.clear();
  // Each tick takes 17 ms: 705 * 17 = 11985, and 12000 - 11985 = 15. The next tick would give -2,
  // so the word is held at 0 and a close is posted.
  for (int i = 0; i < 705; ++i) movie_timeout_tick();
  EXPECT_EQ(movie_timeout.get(), 15);
  EXPECT_TRUE(doubles_.calls_of("PostMessageA").empty());
  movie_timeout_tick();
  EXPECT_EQ(movie_timeout.get(), 0);
  ASSERT_EQ(doubles_.calls_of("PostMessageA").size(), 1u);
  EXPECT_EQ(doubles_.calls_of("PostMessageA")[0].args[1], 0x65Bu);

  movie_close();
  EXPECT_EQ(mci.commands.back(), (std::pair<u32, u32>{0x804, 2}));
  EXPECT_EQ(rd32(done), 1u);
  EXPECT_EQ(movie_window.get(), 0u);
  EXPECT_EQ(movie_pending.get(), 0u);
  // A second close only applies the display mode again.
  wr32(done, 0);
  // The flag was put back to 0 so that a second write by movie_close would show. With movie_window
  // already 0, the close must send no command and leave the flag alone.
  const size_t before = mci.commands.size();
  movie_close();
  EXPECT_EQ(mci.commands.size(), before);
  EXPECT_EQ(rd32(done), 0u);
}

TEST_F(Ending, AMovieThatFailsToOpenReleasesTheRequesterAtOnce) {
  fake_mci mci;
  mci.fail_command = 0x803;
  mci.install(doubles_);
  const u32 done = scratch(4);
  movie_open_and_play(text("AVI\\MISSING.AVI"), done);
  EXPECT_EQ(rd32(done), 1u);
  EXPECT_EQ(movie_window.get(), 0u);
  // No request was made in this test, so movie_open_and_play raises this word itself.
  EXPECT_EQ(movie_pending.get(), 1u);
  const auto box = doubles_.calls_of("MessageBoxA");
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].args[3], 0x30u);  // a warning: the game goes on
  EXPECT_EQ(error_box_kind.get(), 0u);
}

TEST_F(Ending, TheFailedMovieBoxShowsAnEmptyErrorTextAndTheRunGoesOn) {
  fake_mci mci;
  mci.fail_command = 0x803;  // what the player answers for a file it cannot find
  mci.install(doubles_);
  // The emulated lookup behind the log: it answers 0 and writes nothing.
  doubles_.replace("mciGetErrorStringA", 3,
                   [](const std::vector<u32>& a) { return m_mciGetErrorStringA(a[0], a[1], a[2]); });
  // Starts as a text no lookup gives, so an empty result at the end proves that a lookup came
  // before the box.
  std::string shown_error = "unset";
  doubles_.replace("MessageBoxA", 4, [&](const std::vector<u32>&) {
    // Reads the error text while the box is up, through the buffer address passed to the latest
    // lookup, so it sees what the box code had at that moment.
    const auto lookups = doubles_.calls_of("mciGetErrorStringA");
    if (!lookups.empty()) shown_error = guest_str(lookups.back().args[1]);
    return 1u;
  });
  const u32 done = scratch(4);
  movie_open_and_play(text("AVI\\MISSING.AVI"), done);
  const auto lookups = doubles_.calls_of("mciGetErrorStringA");
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0].args[0], 275u);
  EXPECT_EQ(lookups[0].args[2], 512u);
  EXPECT_EQ(m_mciSendStringA(text("open x"), 0, 0, 0), 1u);
  EXPECT_EQ(shown_error, "");
  EXPECT_EQ(doubles_.calls_of("MessageBoxA").size(), 1u);
  EXPECT_EQ(rd32(done), 1u);
  EXPECT_EQ(error_box_kind.get(), 0u);
}

TEST_F(Ending, PauseStopsTheTimeOutAndAResumeThatStaysPausedGivesUp) {
  fake_mci mci;
  mci.install(doubles_);
  const u32 done = scratch(4);
  movie_open_and_play(text("AVI\\TOV001.AVI"), done);
  movie_pause();
  EXPECT_EQ(movie_paused.get(), 1u);
  const i32 left = movie_timeout;
  movie_timeout_tick();
  EXPECT_EQ(movie_timeout.get(), left);

  // With the mode held at paused, movie_resume never sees the film play. It polls 20 times, 250 ms
  // apart, then closes the movie, which sets the requester's flag.
  mci.mode = 0x211;  // stays paused
  clock_->sleeps();
  // Marks the end of the sleep log so that only sleeps made by movie_resume are counted. The count
  // takes only the 250 ms ones.
  const size_t sleeps_before = clock_->sleeps().size();
  movie_resume();
  u32 waits = 0;
  for (size_t i = sleeps_before; i < clock_->sleeps().size(); ++i) waits += clock_->sleeps()[i] == 250;
  EXPECT_EQ(waits, 20u);
  EXPECT_EQ(rd32(done), 1u);
  EXPECT_EQ(movie_window.get(), 0u);
  EXPECT_EQ(movie_paused.get(), 0u);
}

// --- quitting and shutdown -------------------------------------------------------------------

TEST_F(Ending, ConfirmationsAskWithTheirTexts) {
  img_->string(41, "Quit?").string(42, "Title?");
  app_load_ui_strings();
  doubles_.clear();
  EXPECT_EQ(app_confirm_quit(), 1u);
  // 2 is Cancel, which the confirmation turns into 0; the quit question before it got OK and gave
  // 1.
  doubles_.answer("MessageBoxA", 4, 2);
  EXPECT_EQ(app_confirm_restart(), 0u);
  const auto boxes = doubles_.calls_of("MessageBoxA");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_STREQ(guest_str(boxes[0].args[1]), "Quit?");
  EXPECT_STREQ(guest_str(boxes[1].args[1]), "Title?");
  // 0x31 is the warning icon with OK and Cancel buttons.
  EXPECT_EQ(boxes[0].args[3], 0x31u);
  EXPECT_EQ(boxes[1].args[2], kCaption);
}

TEST_F(Ending, AThreadThatNeverEndsIsLeftBehindAfterTheWaitLimit) {
  constexpr u32 kThread = 0x1234;
  doubles_.replace("GetExitCodeThread", 2, [](const std::vector<u32>& a) {
    // 259 is STILL_ACTIVE, so the thread looks alive at each check.
    wr32(a[1], 259);
    return 1u;
  });
  doubles_.answer("CloseHandle", 1, 1);
  game_thread_handle = kThread;
  // The wait limit is measured on the virtual clock. Without this step time would stand still and
  // the wait would not end.
  clock_->on_sleep = [this](u32) { clock_->advance_ms(1); };  // each pass takes a millisecond
  const u32 t0 = clock_->now_ms();
  app_stop_threads();
  EXPECT_GT(clock_->now_ms() - t0, kThreadStopWaitMs);
  EXPECT_EQ(game_quit_request.get(), 2u);
  // The handle is cleared once the thread has been terminated, which is why the second call finds
  // nothing to check.
  EXPECT_EQ(game_thread_handle.get(), 0u);
  const auto terminate = doubles_.calls_of("TerminateThread");
  ASSERT_EQ(terminate.size(), 1u);
  EXPECT_EQ(terminate[0].args[0], kThread);
  // Called again, nothing is left to stop.
  doubles_.clear();
  app_stop_threads();
  EXPECT_TRUE(doubles_.calls_of("GetExitCodeThread").empty());
}

// The order of the release: at ExitProcess the sequence is written out and the process ends.
TEST_F(Ending, ShutdownReleasesInOrderAndExits) {
  // Non-zero handles give each release step something to do; a zero word could let a step be
  // skipped and shorten the sequence.
  frame_timer_id = 5;
  video_memory_dc = 0x0D100001;
  dc_previous_font = 0x0DA00001;
  dc_previous_bitmap = 0x0DB00001;
  video_memory_bitmap_8 = 0x0DB00002;
  video_memory_bitmap_555 = 0x0DB00003;
  video_memory_bitmap_565 = 0x0DB00004;
  video_memory_section = 0x300;
  aux_window = 0x10020;
  // Marks the desktop values as changed, so that shutdown writes the two old ones back to the
  // registry.
  desktop_values_changed = 1;
  img_->str(desktop_key_path, "Control Panel\\Desktop")
      .str(desktop_value_name_1, "A")
      .str(desktop_value_name_2, "B");
  img_->str(desktop_old_value_1, "1").str(desktop_old_value_2, "0");
  doubles_.answer("CloseHandle", 1, 1);
  doubles_.answer("RegOpenKeyA", 3, 0);
  doubles_.answer("RegSetValueExA", 6, 0);
  doubles_.answer("RegCloseKey", 1, 0);
  doubles_.replace("ExitProcess", 1, [this](const std::vector<u32>& a) -> u32 {
    std::string out;
    for (const std::string& n :
         names({"WinHelpA", "timeKillEvent", "timeEndPeriod", "SelectObject", "DeleteObject", "DeleteDC",
                "CloseHandle", "DestroyWindow", "RegOpenKeyA", "RegSetValueExA", "RegFlushKey", "RegCloseKey",
                "SystemParametersInfoA", "ExitProcess"}))
      out += n + " ";
    // The log lives in the child's memory and is lost with it, so the sequence goes out on stderr,
    // where the death test matches it. _exit then ends the child with the code the game passed.
    std::fprintf(stderr, "%s\n", out.c_str());
    _exit(static_cast<int>(a[0]));
  });
  // GDI cannot delete an object that is still selected, so SelectObject puts an old one back
  // before the delete. The three bitmaps go after their device context, and the section handle
  // after the bitmaps. Then come the two windows, and last the registry values, flushed before the
  // key is closed.
  EXPECT_EXIT(
      app_shutdown(), testing::ExitedWithCode(0),
      "WinHelpA timeKillEvent timeEndPeriod SelectObject DeleteObject SelectObject DeleteDC DeleteObject "
      "DeleteObject DeleteObject CloseHandle DestroyWindow DestroyWindow RegOpenKeyA RegSetValueExA "
      "RegSetValueExA RegFlushKey RegCloseKey SystemParametersInfoA ExitProcess");
}

}  // namespace
