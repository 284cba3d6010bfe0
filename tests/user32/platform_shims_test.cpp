// The platform shims: their table's place, window placement, radio buttons, the DIB maker,
// the fatal requests, and sndPlaySoundA over a stream slot with WAV files that sox writes.
#include "hle/shims/platform_shims.h"

#include <atomic>
#include <functional>
#include <thread>

#include "fixture.h"
#include "hle/gdi32/gdi.h"
#include "hle/winmm/audio_stream.h"
#include "platform/audio.h"
#include "platform/runtime.h"
#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/services.h"
#include "support/process.h"

namespace user32_test {
namespace {

// Calls the platform shims by name through win32_call and checks their results, their last error,
// or the message with which they end the process. This list holds the names in registration order,
// which the first test compares row by row with the shim table. The sound tests add a temporary
// folder mounted as drive C and a manual audio backend, where sound advances only when a test
// pulls frames. After a pull the platform pump has to run, as play_out does, before the end of an
// asynchronous sound is looked for.
constexpr const char* kShimNames[] = {
    "DirectDrawCreate",   "RegFlushKey",        "SystemParametersInfoA", "IsIconic",
    "GetWindowPlacement", "SetWindowPlacement", "CheckRadioButton",      "SetMapMode",
    "GdiFlush",           "SetStretchBltMode",  "CreateDIBitmap",        "sndPlaySoundA",
    "TerminateThread",    "PropertySheetA",
};

class PlatformShims : public User32Test {
 protected:
  void SetUp() override {
    // The threadsafe style runs the binary again for each death check instead of continuing in a
    // bare fork, which matters in a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    User32Test::SetUp();
    // The base SetUp has registered the library tables by now, so the shims take the rows behind
    // them.
    tov_register_platform_shims();
  }
};

TEST_F(PlatformShims, FourteenRowsFollowTheLibraryTablesInOrder) {
  const u32 first = hle_resolve("DirectDrawCreate");
  ASSERT_NE(first, 0u);
  // Shim addresses lie 16 apart from kShimBase, so the address gives the row. With the first shim
  // in row 613, the last of the fourteen is in row 626.
  const u32 index = (first - kShimBase) / 16;
  EXPECT_EQ(index, 613u);  // right behind the 13 library tables
  for (u32 i = 0; i < 14; ++i) EXPECT_STREQ(g_shim[index + i].name, kShimNames[i]) << i;
  tov_register_platform_shims();  // a second registration adds nothing
  EXPECT_EQ(hle_resolve("PropertySheetA"), kShimBase + 16 * (index + 13));
}

TEST_F(PlatformShims, WindowPlacementReadsAndMovesTheWindow) {
  test_class();
  const u32 top = make(WS_VISIBLE, 0, 10, 20, 100, 50);
  const u32 kid = child(top, 5, 6, 30, 40);
  const u32 at = hle_alloc_guest(sizeof(WINDOWPLACEMENT));
  EXPECT_EQ(win32_call<"GetWindowPlacement">(kid, at), 0u);  // length not set
  // The call needs the caller to state the record's size, 44, and refuses any record without it.
  guest_rec<WINDOWPLACEMENT>(at)->length = 44;
  EXPECT_EQ(win32_call<"GetWindowPlacement">(kid, at), 1u);
  WINDOWPLACEMENT p = guest_read<WINDOWPLACEMENT>(at);
  EXPECT_EQ(p.showCmd, 1u);
  // A child's rectangle is read in screen coordinates: the parent's (10, 20) plus (5, 6) gives
  // (15, 26), and the size of 30 by 40 gives (45, 66).
  EXPECT_EQ((std::vector<i32>{p.rcNormalPosition.left, p.rcNormalPosition.top, p.rcNormalPosition.right,
                              p.rcNormalPosition.bottom}),
            (std::vector<i32>{15, 26, 45, 66}));
  EXPECT_EQ(win32_call<"GetWindowPlacement">(0x7777u, at), 0u);

  // The style bit 0x20000000 marks a window as minimized. It turns showCmd from 1 to 2, and the
  // child does not inherit it.
  u_SetWindowLongA(top, -16, u_GetWindowLongA(top, -16) | 0x20000000);
  EXPECT_EQ(win32_call<"IsIconic">(top), 1u);
  EXPECT_EQ(win32_call<"GetWindowPlacement">(top, at), 1u);
  EXPECT_EQ(guest_read<WINDOWPLACEMENT>(at).showCmd, 2u);
  EXPECT_EQ(win32_call<"IsIconic">(kid), 0u);

  p.rcNormalPosition = RECT{1, 2, 11, 22};
  p.showCmd = 0;  // SW_HIDE
  // The record was read back earlier, so it still has the length of 44 that the call demands.
  guest_write(at, p);
  EXPECT_EQ(win32_call<"SetWindowPlacement">(kid, at), 1u);
  const tov_user_window* w = user_window(kid);
  // The rectangle's corner becomes the child's own x and y, and the size is the difference of the
  // edges: 11 - 1 = 10 and 22 - 2 = 20.
  EXPECT_EQ((std::vector<i32>{w->x, w->y, w->w, w->h}), (std::vector<i32>{1, 2, 10, 20}));
  EXPECT_EQ(w->style & WS_VISIBLE, 0u);
  guest_rec<WINDOWPLACEMENT>(at)->length = 40;
  EXPECT_EQ(win32_call<"SetWindowPlacement">(kid, at), 0u);
}

TEST_F(PlatformShims, CheckRadioButtonSetsEachExistingItemOfTheSpan) {
  test_class();
  const u32 dialog = make(WS_VISIBLE);
  const u32 a = child(dialog, 0, 0, 5, 5, WS_VISIBLE, 10);
  const u32 c = child(dialog, 0, 0, 5, 5, WS_VISIBLE, 12);
  const u32 outside = child(dialog, 0, 0, 5, 5, WS_VISIBLE, 13);
  g_calls.clear();
  EXPECT_EQ(win32_call<"CheckRadioButton">(dialog, 10, 12, 12), 1u);
  // Message 0xF1 sets a button's check state: 1 for the chosen id 12 and 0 for id 10. Id 11 has no
  // window and is skipped, and 13 lies outside the span.
  EXPECT_EQ(got({0xF1}), (std::vector<call>{{a, 0xF1, 0, 0}, {c, 0xF1, 1, 0}}));
  (void)outside;
  g_calls.clear();
  // A span whose first id is above its last is refused before any button is touched, and so is one
  // that ends at 0x10000.
  EXPECT_EQ(win32_call<"CheckRadioButton">(dialog, 12, 10, 12), 0u);
  EXPECT_EQ(win32_call<"CheckRadioButton">(dialog, 0, 0x10000, 12), 0u);
  EXPECT_TRUE(got({0xF1}).empty());
}

TEST_F(PlatformShims, ConstantAndRefusingShims) {
  EXPECT_EQ(win32_call<"SetMapMode">(0x0DC10001u, 1), 1u);
  EXPECT_EQ(win32_call<"SetStretchBltMode">(0x0DC10001u, 3), 3u);
  EXPECT_EQ(win32_call<"GdiFlush">(), 1u);
  // The last error is cleared first, so the 120 (call not implemented) must come from the call
  // itself.
  hle_set_last_error(0);
  EXPECT_EQ(static_cast<i32>(win32_call<"PropertySheetA">(0)), -1);
  EXPECT_EQ(hle_get_last_error(), 120u);
  hle_set_last_error(0);
  EXPECT_EQ(win32_call<"TerminateThread">(0x1234u, 0), 0u);  // not a finished thread
  EXPECT_EQ(hle_get_last_error(), 120u);
  EXPECT_EQ(win32_call<"RegFlushKey">(0x80000001u), 0u);  // no settings file loaded: nothing to write
  // The registry call returns its error code directly: 6 is an invalid handle, given both for an
  // unsupported root key and for a number that is no key.
  EXPECT_EQ(win32_call<"RegFlushKey">(0x80000006u), 6u);
  EXPECT_EQ(win32_call<"RegFlushKey">(0x1234u), 6u);
  EXPECT_EQ(win32_call<"SystemParametersInfoA">(16, 0, 0, 0), 0u);  // no place for the answer
  const u32 word = hle_alloc_guest(4);
  // The word is preset to a value that is no valid answer, so the checks show that action 16
  // really wrote it.
  wr32(word, 0xAAAA);
  EXPECT_EQ(win32_call<"SystemParametersInfoA">(17, 0, 0, 0), 1u);
  EXPECT_EQ(win32_call<"SystemParametersInfoA">(16, 0, word, 0), 1u);
  EXPECT_EQ(rd32(word), static_cast<u32>(tov_host_screensaver()));
  EXPECT_LE(rd32(word), 1u);
}

TEST_F(PlatformShims, CreateDIBitmapCopiesTheInitialBits) {
  const u32 info = hle_alloc_guest(40 + 8);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 3;
  // A negative height means that the top row comes first. Three pixels of 8 bits are padded to 4
  // bytes, so two rows take exactly the 8 bytes written below.
  h.biHeight = -2;
  h.biPlanes = 1;
  h.biBitCount = 8;
  guest_write(info, h);
  const u32 bits = hle_alloc_guest(8);
  for (u32 i = 0; i < 8; ++i) wr8(bits + i, static_cast<u8>(0x10 + i));  // rows of 4 bytes
  EXPECT_EQ(win32_call<"CreateDIBitmap">(0, info, 0, 0, 0, 0), 0u);      // no BITMAPINFO
  // The 4 asks for the bitmap to be filled from the given bits.
  const u32 bm = win32_call<"CreateDIBitmap">(0, info, 4, bits, info, 0);
  ASSERT_NE(bm, 0u);
  const u32 obj = hle_alloc_guest(84);
  ASSERT_GT(static_cast<i32>(g_GetObjectA(bm, 84, obj)), 0);
  // In the 32-bit layout the pixel address is at offset 20, and 84 is the size of the whole
  // DIBSECTION.
  const u32 store = rd32(obj + 20);  // bmBits of the DIBSECTION
  ASSERT_NE(store, 0u);
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(rd8(store + i), 0x10 + i) << i;
  // Bits that run out of guest memory are refused.
  EXPECT_EQ(win32_call<"CreateDIBitmap">(0, info, 4, 0xFFFFFFF9u, info, 0), 0u);
}

TEST_F(PlatformShims, FatalRequestsEndTheProcessWithTheirMessage) {
  const u32 info = hle_alloc_guest(40);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 4;
  h.biHeight = 4;
  // No DIB has 12 bits per pixel, so the last case below fails on the depth while its dimensions
  // are valid.
  h.biBitCount = 12;
  guest_write(info, h);
  struct fatal_case {
    std::function<void()> call;
    const char* message;
  };
  const fatal_case cases[] = {
      {[] { win32_call<"DirectDrawCreate">(0, 0, 0); },
       "obsolete DirectDraw import reached; graphics callsite rewrite is incomplete"},
      {[] { win32_call<"SystemParametersInfoA">(0x72, 0, 0, 0); },
       "SystemParametersInfoA action 0x72 is not implemented"},
      {[] { win32_call<"SetMapMode">(0, 8); }, "Tov requested unsupported GDI mapping mode 8"},
      {[] { win32_call<"SetStretchBltMode">(0, 4); }, "Tov requested unsupported stretch mode 4"},
      {[info] { win32_call<"CreateDIBitmap">(0, info, 0, 0, info, 0); },
       "invalid CreateDIBitmap dimensions or depth"},
  };
  // Each call runs in a child process, so one test can go through several requests that do not
  // return.
  for (const fatal_case& c : cases)
    EXPECT_DEATH(c.call(), tov_test::regex_literal(std::string("[win32hle] FATAL: ") + c.message))
        << c.message;
}

// --- sndPlaySoundA ------------------------------------------------------------------------------
class PlaySound : public PlatformShims {
 protected:
  // The files are written once and shared by the suite, so a test must not change them; the memory
  // test alters its own guest copy instead.
  static void SetUpTestSuite() {
    dir_ = new tov_test::temp_dir;
    // 100 ms of a 440 Hz tone at 22,050 Hz, mono, and 10 ms in stereo at 8 bits.
    const auto r1 = tov_test::run_process({"/usr/bin/sox", "-n", "-r", "22050", "-c", "1", "-b", "16",
                                           dir_->file("tone.wav"), "synth", "0.1", "sine", "440"});
    const auto r2 = tov_test::run_process({"/usr/bin/sox", "-n", "-r", "11025", "-c", "2", "-b", "8",
                                           dir_->file("short.wav"), "synth", "0.01", "sine", "300"});
    ASSERT_EQ(r1.status, 0) << r1.err;
    ASSERT_EQ(r2.status, 0) << r2.err;
    dir_->write("broken.wav", "RIFF....WAVEnothing");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    PlatformShims::SetUp();
    hle_set_drive('C', dir_->path.c_str());
    // The backend has to be chosen before the device is opened.
    tov_audio_set_backend(&tov_audio_manual_backend);
    ASSERT_EQ(tov_audio_open(), 1);
  }
  void TearDown() override {
    // A sound may still be playing when a test ends, so it is stopped before the device closes.
    win32_call<"sndPlaySoundA">(0, 0);
    tov_audio_close();
    PlatformShims::TearDown();
  }
  // The device plays `frames` frames at 44.1 kHz, then the pump runs.
  static void play_out(u32 frames) {
    tov_audio_manual_pull(nullptr, frames);
    tov_platform_pump();
  }
  static tov_test::temp_dir* dir_;
};
tov_test::temp_dir* PlaySound::dir_ = nullptr;

TEST_F(PlaySound, AnAsynchronousSoundPlaysOutAndFreesItsSlot) {
  // The file on disk is tone.wav, so this also checks that guest paths ignore case.
  EXPECT_EQ(win32_call<"sndPlaySoundA">(gstr("C:\\TONE.WAV"), 1), 1u);
  EXPECT_TRUE(tov_platform_sound_playing());
  // NOSTOP while it plays refuses the new sound.
  EXPECT_EQ(win32_call<"sndPlaySoundA">(gstr("C:\\short.wav"), 0x11), 0u);
  // Each round plays 441 frames, or 10 ms at 44.1 kHz, so the 100 ms tone needs about ten. The
  // limit of 40 makes a sound that never ends fail the test instead of hanging it.
  for (int i = 0; i < 40 && tov_platform_sound_playing(); ++i) play_out(441);
  EXPECT_FALSE(tov_platform_sound_playing());
  // All four slots are free again.
  int slots[4];
  // Opening four streams at once succeeds only if the finished sound gave its slot back.
  for (int& s : slots) EXPECT_GE(s = hle_audio_stream_open(22050, 1), 0);
  for (int s : slots) hle_audio_stream_close(s);
}

TEST_F(PlaySound, LoopingNeedsAsyncAndStopsOnNull) {
  // Flag 8 loops and flag 1 returns at once. Looping alone is refused, since a synchronous call
  // would never come back.
  EXPECT_EQ(win32_call<"sndPlaySoundA">(gstr("C:\\short.wav"), 0x8), 0u);
  EXPECT_FALSE(tov_platform_sound_playing());
  EXPECT_EQ(win32_call<"sndPlaySoundA">(gstr("C:\\short.wav"), 0x9), 1u);
  // Twenty rounds are 200 ms against a sound of 10 ms.
  for (int i = 0; i < 20; ++i) play_out(441);  // far longer than the sound: it loops
  EXPECT_TRUE(tov_platform_sound_playing());
  EXPECT_EQ(win32_call<"sndPlaySoundA">(0, 0), 1u);
  EXPECT_FALSE(tov_platform_sound_playing());
}

TEST_F(PlaySound, MemorySoundsAndBadSources) {
  const std::string wav = tov_test::read_file(dir_->file("short.wav"));
  const u32 at = hle_alloc_guest(static_cast<u32>(wav.size()));
  guest_copy_in(at, wav.data(), wav.size());
  // Flag 4 takes the first argument as the address of a WAV image in guest memory, not of a path;
  // 0x5 adds asynchronous play.
  EXPECT_EQ(win32_call<"sndPlaySoundA">(at, 0x5), 1u);
  EXPECT_TRUE(tov_platform_sound_playing());
  EXPECT_EQ(win32_call<"sndPlaySoundA">(0, 0), 1u);

  // The RIFF size field is at offset 4. The next value tried, 0x01000001, claims just over 16 MiB,
  // far more than the copy holds.
  wr32(at + 4, 2);  // size field below 4
  EXPECT_EQ(win32_call<"sndPlaySoundA">(at, 0x5), 0u);
  wr32(at + 4, 0x01000001);
  EXPECT_EQ(win32_call<"sndPlaySoundA">(at, 0x5), 0u);
  wr8(at, 'X');
  EXPECT_EQ(win32_call<"sndPlaySoundA">(at, 0x5), 0u);
  EXPECT_EQ(win32_call<"sndPlaySoundA">(gstr("C:\\broken.wav"), 1), 0u);
  EXPECT_EQ(win32_call<"sndPlaySoundA">(gstr("C:\\missing.wav"), 1), 0u);
  EXPECT_FALSE(tov_platform_sound_playing());
}

TEST_F(PlaySound, ASynchronousSoundReturnsOnceItHasPlayed) {
  // The flag is atomic because the test thread sets it while the device thread reads it.
  std::atomic<bool> done{false};
  // The device, on its own thread, keeps consuming while the call waits with the machine released.
  std::thread device([&] {
    // The synchronous call waits until the sound is consumed, so something else has to pull frames
    // meanwhile; without this thread the manual backend would stand still.
    while (!done) {
      tov_audio_manual_pull(nullptr, 441);
      tov_runtime_sleep_us(500);
    }
  });
  EXPECT_EQ(win32_call<"sndPlaySoundA">(gstr("C:\\short.wav"), 0), 1u);
  EXPECT_FALSE(tov_platform_sound_playing());
  // The flag must be set before the join, or the device thread would loop on and the join would
  // not return.
  done = true;
  device.join();
}

}  // namespace
}  // namespace user32_test
