// The Video Deck save menu driven by injected keys and clicks under a virtual clock: what each
// key sequence chooses, what it leaves in the game's password buffer and in the deck file, the
// fades and their pacing, held keys across the menu, and checkpoints.
#include "frontend/save_menu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "fixture.h"
#include "graphics/graphics_guest.h"
#include "graphics/graphics_guest_state.h"
#include "graphics/renderer.h"
#include "hle/screen/screen.h"
#include "runtime/input.h"
#include "support/process.h"

namespace {

using namespace frontend_test;

enum : u32 { kEnter = 13, kEsc = 27, kLeft = 37, kUp = 38, kRight = 39, kDown = 40 };

// The menu's virtual clock: every delay advances it.
u32 g_clock_ms;
u32 clock_now() { return g_clock_ms; }
void clock_delay(u32 ms) { g_clock_ms += ms; }

struct presented {
  u32 at_ms;
  u16 probe;  // the pixel at (160, 20) of the 320x240 framebuffer
};

// One scripted input: a key press and release, a press alone (x = -2), or a click at a menu point.
struct step {
  u32 key;
  int x = -1, y = -1;
};
constexpr int kPressOnly = -2;

struct save_menu_world {
  std::deque<step> script;
  std::vector<presented> frames;
  std::vector<std::pair<int, u32>> game_keys;  // keys that reached the game
  u32 interactive_rounds = 0;
  std::vector<u16> band;  // the pixel at (13, 209) in each interactive round
};
save_menu_world* g_world;

// The pump of every menu round: one scripted input per round once the menu is interactive.
void scripted_pump() {
  save_menu_world& w = *g_world;
  if (!tov_save_menu_open()) return;
  ++w.interactive_rounds;
  tov_renderer_framebuffer fb{};
  if (tov_renderer_frame(&fb) == 0 && fb.pixels) w.band.push_back(fb.pixels[209 * (fb.pitch / 2) + 13]);
  if (w.script.empty()) return;
  const step s = w.script.front();
  w.script.pop_front();
  if (s.x == kPressOnly) {
    tov_host_input_key(1, s.key, 0);
  } else if (s.x >= 0) {
    tov_input_pointer_filter(s.x, s.y, 1);
    tov_input_pointer_filter(s.x, s.y, 0);
  } else {
    tov_host_input_key(1, s.key, 0);
    tov_host_input_key(0, s.key, 0);
  }
}

void observe(const tov_renderer_framebuffer* fb) {
  if (fb->pixels) g_world->frames.push_back({g_clock_ms, fb->pixels[20 * (fb->pitch / 2) + 160]});
}

int record_game_key(int down, u32 vk, u32) {
  g_world->game_keys.emplace_back(down, vk);
  return 0;
}

std::string deck_file(const std::string (&slots)[3]) {
  std::string f = "TOVDECK1";
  for (const std::string& s : slots) {
    std::string slot = s;
    slot.resize(9, '\0');
    f += slot;
  }
  const u32 crc = tov_crc32(f.data(), f.size());
  for (int i = 0; i < 4; ++i) f += static_cast<char>(crc >> (8 * i));
  return f;
}

class SaveMenu : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    g_world = &world;
    g_clock_ms = 5000;
    tov_renderer_observe(observe);
    g_host_input_links.input_key = record_game_key;
  }
  void TearDown() override {
    tov_save_shutdown();
    tov_renderer_observe(nullptr);
    g_host_input_links.input_key = nullptr;
    g_world = nullptr;
    FrontendTest::TearDown();
  }
  void open(const std::string (&slots)[3]) {
    if (slots[0].size() + slots[1].size() + slots[2].size()) dir.write("passwords.sav", deck_file(slots));
    testing::internal::CaptureStderr();
    ASSERT_EQ(tov_save_init(dir.file("settings.reg").c_str(), scripted_pump), 0);
    testing::internal::GetCapturedStderr();
    tov_save_set_clock(clock_now, clock_delay);
  }
  int choose(std::initializer_list<step> steps) {
    world.script.assign(steps.begin(), steps.end());
    testing::internal::CaptureStderr();
    const int r = tov_save_choose();
    testing::internal::GetCapturedStderr();
    return r;
  }
  std::string buffer() const { return std::string(guest_str(password_buffer.addr), 9); }
  std::string file() const { return tov_test::read_file(dir.file("passwords.sav")); }
  u16 pixel(int x, int y) const {
    tov_renderer_framebuffer fb{};
    EXPECT_EQ(tov_renderer_frame(&fb), 0);
    return fb.pixels[y * (fb.pitch / 2) + x];
  }

  tov_test::temp_dir dir;
  save_menu_world world;
  const std::string a = encode_password(2, 7, 3, 5, 9, 1);
  const std::string b = encode_password(6, 18, 8, 15, 31, 2);
};

std::string slot(const std::string& p) { return p.empty() ? std::string(9, '\0') : p + std::string(1, '\0'); }

TEST_F(SaveMenu, KeySequencesChooseEraseAndCopyDecks) {
  const std::string A = a, B = b;
  const std::string untouched(9, '\xEE');
  struct sequence {
    const char* what;
    std::vector<step> keys;
    int result, active;
    std::string buffer;
    std::string after[3];
  };
  const sequence cases[] = {
      {"deck 2 chosen", {{kDown}, {'X'}}, 1, 1, slot(B), {A, B, ""}},
      {"an empty deck starts a new game", {{kDown}, {kDown}, {kEnter}}, 1, 2, slot(""), {A, B, ""}},
      {"erase with YES", {{kRight}, {'X'}, {kRight}, {'X'}, {kEsc}}, 0, -1, untouched, {"", B, ""}},
      {"erase with CANCEL", {{kRight}, {'X'}, {'X'}, {kEsc}}, 0, -1, untouched, {A, B, ""}},
      {"erase of an empty deck tells so",
       {{kUp}, {kUp}, {kRight}, {'X'}, {'X'}, {'C'}},
       0,
       -1,
       untouched,
       {A, B, ""}},
      {"copy to an empty deck at once",
       {{kLeft}, {'X'}, {kDown}, {kDown}, {'X'}, {kEsc}},
       0,
       -1,
       untouched,
       {A, B, A}},
      {"copy to a used deck asks first",
       {{kLeft}, {'X'}, {kDown}, {'X'}, {kLeft}, {'X'}, {'Z'}},
       0,
       -1,
       untouched,
       {A, A, ""}},
      {"copy onto the source does nothing",
       {{kLeft}, {'X'}, {'X'}, {kEsc}, {kEsc}},
       0,
       -1,
       untouched,
       {A, B, ""}},
      {"V on a used deck asks, CANCEL chosen", {{'V'}, {'X'}, {kEsc}}, 0, -1, untouched, {A, B, ""}},
      {"V on a used deck with YES", {{'V'}, {kRight}, {'X'}}, 2, 0, untouched, {A, B, ""}},
      {"V on an empty deck", {{kDown}, {kDown}, {'V'}}, 2, 2, untouched, {A, B, ""}},
      {"Cancel by the arrows", {{kUp}, {'X'}}, 0, -1, untouched, {A, B, ""}},
      {"Escape closes", {{kEsc}}, 0, -1, untouched, {A, B, ""}},
  };
  for (const sequence& c : cases) {
    SCOPED_TRACE(c.what);
    tov_save_shutdown();
    world = {};
    open({A, B, ""});
    std::memset(guest_host(password_buffer.addr), 0xEE, 9);
    world.script.assign(c.keys.begin(), c.keys.end());
    testing::internal::CaptureStderr();
    EXPECT_EQ(tov_save_choose(), c.result);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(world.script.empty());
    EXPECT_EQ(tov_save_active_deck(), c.active);
    EXPECT_EQ(buffer(), c.buffer);
    EXPECT_EQ(file(), deck_file(c.after));
    EXPECT_FALSE(tov_save_modal_open());
  }
}

TEST_F(SaveMenu, ClicksOnTheHitRectanglesPickTheirCells) {
  // The framebuffer is the picture's own size: a click lands on the same menu point.
  open({a, b, ""});
  // The strip types a password for the selected (empty) deck 3.
  std::vector<deck_click> cases(std::begin(kDeckClicks), std::end(kDeckClicks));
  cases.push_back({300, 230, 2, 2});
  for (const deck_click& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(choose({{0, c.x, c.y}}), c.result);
    EXPECT_EQ(tov_save_active_deck(), c.active);
  }
  // A confirmation takes its answer from the strip: erase deck 1, click YES.
  EXPECT_EQ(choose({{kUp}, {kUp}, {kRight}, {'X'}, {0, 200, 226}, {kEsc}}), 0);
  EXPECT_EQ(file(), deck_file({"", b, ""}));
}

TEST_F(SaveMenu, FadesArePacedAndKeysWaitForThem) {
  open({a, b, ""});
  // The game's picture: white at the probe point.
  tov_renderer_framebuffer fb{};
  ASSERT_EQ(tov_renderer_frame(&fb), 0);
  for (u32 i = 0; i < fb.height * fb.pitch / 2; ++i) fb.pixels[i] = 0xFFFF;
  const u32 start = g_clock_ms;
  // A key while the game fades out is swallowed without effect.
  EXPECT_EQ(tov_save_key(1, 'X', 0), 0);  // no menu yet: not consumed
  tov_save_key(0, 'X', 0);
  EXPECT_EQ(choose({{'X'}}), 1);
  const u32 end = g_clock_ms;
  ASSERT_GE(world.frames.size(), 10u);
  for (size_t i = 1; i < world.frames.size(); ++i)
    EXPECT_GE(world.frames[i].at_ms - world.frames[i - 1].at_ms, 33u);
  // The game's picture darkens over the first 250 ms; the menu's comes up over the next.
  EXPECT_EQ(world.frames.front().probe, 0xFFFF);
  u16 last = 0xFFFF;
  size_t i = 0;
  for (; i < world.frames.size() && world.frames[i].at_ms < start + 250; ++i) {
    EXPECT_LE(world.frames[i].probe, last);
    last = world.frames[i].probe;
  }
  // Interactive no sooner than both fades: 500 ms, then the closing fade of 250 ms.
  EXPECT_GE(end - start, 750u);
  EXPECT_LT(end - start, 750u + 60u);
  EXPECT_EQ(g_gg.hold_black, 1);
}

TEST_F(SaveMenu, KeysPressedDuringTheFadeAreIgnored) {
  open({a, b, ""});
  // Pump before the menu is interactive: press X in the fading phase.
  struct early {
    static void pump() {
      if (!tov_save_menu_open() && tov_save_modal_open()) {
        tov_host_input_key(1, 'X', 0);
        tov_host_input_key(0, 'X', 0);
      }
      scripted_pump();
    }
  };
  testing::internal::CaptureStderr();
  tov_save_shutdown();
  ASSERT_EQ(tov_save_init(dir.file("settings.reg").c_str(), early::pump), 0);
  tov_save_set_clock(clock_now, clock_delay);
  world.script = {{kEsc}};
  EXPECT_EQ(tov_save_choose(), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(tov_save_active_deck(), -1);
  EXPECT_TRUE(world.game_keys.empty());
}

TEST_F(SaveMenu, AKeyHeldAsTheMenuClosesReachesTheGameOnlyAfterItsRelease) {
  open({a, b, ""});
  // X chooses deck 1 and is still down as the menu closes.
  EXPECT_EQ(choose({{'X', kPressOnly}}), 1);
  EXPECT_EQ(tov_host_input_key(1, 'X', 0), 1);  // its auto-repeat: swallowed
  EXPECT_EQ(tov_host_input_key(0, 'X', 0), 1);  // its release: swallowed, and the block ends
  EXPECT_TRUE(world.game_keys.empty());
  EXPECT_EQ(tov_host_input_key(1, 'X', 0), 0);
  ASSERT_EQ(world.game_keys.size(), 1u);
  EXPECT_EQ(world.game_keys[0], std::make_pair(1, u32{'X'}));
  // Other keys were never blocked.
  EXPECT_EQ(tov_host_input_key(1, 'Z', 0), 0);
}

TEST_F(SaveMenu, WindowCloseEndsTheMenuAtOnce) {
  open({a, b, ""});
  struct closing {
    static void pump() {
      if (tov_save_modal_open()) tov_save_key(1, 0xFFFFFFFFu, 0);
    }
  };
  testing::internal::CaptureStderr();
  tov_save_shutdown();
  ASSERT_EQ(tov_save_init(dir.file("settings.reg").c_str(), closing::pump), 0);
  tov_save_set_clock(clock_now, clock_delay);
  const u32 start = g_clock_ms;
  EXPECT_EQ(tov_save_choose(), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_LT(g_clock_ms - start, 100u);
  EXPECT_EQ(tov_save_take_close_request(), 1);
  EXPECT_EQ(tov_save_take_close_request(), 0);
}

TEST_F(SaveMenu, CheckpointsAreWrittenOnceAndFailuresShowANotice) {
  open({a, "", ""});
  EXPECT_EQ(choose({{'X'}}), 1);
  ASSERT_EQ(tov_save_active_deck(), 0);
  const std::string earned = encode_password(3, 1, 2, 4, 6, 1);
  const u32 at = text(earned);
  testing::internal::CaptureStderr();
  tov_save_checkpoint(at);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[saves] checkpoint saved to deck 1 (" +
                std::to_string(tov_password_levels(reinterpret_cast<const u8*>(slot(earned).data()))) +
                " levels)\n");
  EXPECT_EQ(file(), deck_file({earned, "", ""}));
  struct stat before {};
  ASSERT_EQ(stat(dir.file("passwords.sav").c_str(), &before), 0);
  testing::internal::CaptureStderr();
  tov_save_checkpoint(at);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  struct stat after {};
  ASSERT_EQ(stat(dir.file("passwords.sav").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);

  // The store can no longer commit: the notice shows SAVE FAILED until X dismisses it, and the
  // menu goes on working.
  const std::string gone = dir.file("gone");
  ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
  testing::internal::CaptureStderr();
  tov_save_shutdown();
  ASSERT_EQ(tov_save_init((gone + "/settings.reg").c_str(), scripted_pump), 0);
  tov_save_set_clock(clock_now, clock_delay);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(choose({{'X'}}), 1);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  world.band.clear();
  world.script = {{'X'}};
  testing::internal::CaptureStderr();
  tov_save_checkpoint(at);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[saves] " + gone + "/passwords.sav: "), std::string::npos) << err;
  EXPECT_TRUE(world.script.empty());
  ASSERT_FALSE(world.band.empty());
  EXPECT_EQ(world.band.front(), 0x0841);  // the notice's band
  EXPECT_EQ(choose({{kEsc}}), 0);
  EXPECT_EQ(tov_save_active_deck(), 0);
}

}  // namespace
