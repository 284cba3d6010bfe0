// The Options menu against recording fakes of the game's routines: captures of keys and
// buttons, cycling with wrap-around, pointer rows and slider values, the footer's messages,
// the music test, and a window close while the menu runs.
#include "frontend/options_menu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "frontend/preferences.h"
#include "frontend/save_menu.h"
#include "runtime/hle_path.h"
#include "runtime/input.h"
#include "runtime/recomp.h"
#include "support/process.h"

namespace {

using namespace frontend_test;

enum : u32 { kEnter = 13, kEsc = 27, kLeft = 37, kUp = 38, kRight = 39, kDown = 40 };

// The fakes' guest addresses: a block no game code uses.
constexpr u32 kFake = 0x0E100000;
constexpr u32 fake(u32 n) { return kFake + 16 * n; }

struct recorder {
  std::vector<std::string> calls;
  std::vector<std::string> texts;  // every line drawn
  std::vector<std::pair<u32, u32>> volumes[3];
  u32 title_item = 0;
};
recorder* g_rec;

u32 fake_actor_find(u32 type, u32 id) {
  g_rec->calls.push_back("find " + std::to_string(type) + " " + std::to_string(id));
  return g_rec->title_item;
}
void fake_text(u32 item) {
  EXPECT_EQ(tov_options_scaled_text(), 1);
  g_rec->texts.emplace_back(guest_str(rd32(item + g_game_links.text_item.text)));
}
template <int I>
void fake_volume(u32 level, u32 test) {
  g_rec->volumes[I].emplace_back(level, test);
}
void fake_backdrop() { g_rec->calls.push_back("backdrop"); }
void fake_hand_draw(u32, u32, u32) { g_rec->calls.push_back("hand"); }
u32 fake_hand_register(u32) { return 0x1234; }
void fake_flush(u32) { g_rec->calls.push_back("flush"); }
void fake_present(u32) { g_rec->calls.push_back("present"); }
void fake_game_present() { g_rec->calls.push_back("game present"); }
void fake_release(u32) { g_rec->calls.push_back("release"); }

RECOMP_CDECL(fake(0), fake_actor_find);
RECOMP_CDECL(fake(1), fake_text);
RECOMP_CDECL(fake(2), fake_volume<0>);
RECOMP_CDECL(fake(3), fake_volume<1>);
RECOMP_CDECL(fake(4), fake_volume<2>);
RECOMP_CDECL(fake(5), fake_backdrop);
RECOMP_CDECL(fake(6), fake_hand_draw);
RECOMP_CDECL(fake(7), fake_hand_register);
RECOMP_CDECL(fake(8), fake_flush);
RECOMP_CDECL(fake(9), fake_present);
RECOMP_CDECL(fake(10), fake_game_present);
RECOMP_CDECL(fake(11), fake_release);

// A HUD bank with one member: a set whose one animation has one frame with one 4x3 piece.
std::string hud_bank() {
  std::vector<u32> m(64, 0);
  auto ref = [](u32 offset) { return offset | 1; };
  m[0] = ref(32);        // set -> animation list at 32
  m[8] = ref(48);        // list: animation at 48
  m[12] = ref(64);       // animation: frame at 64
  m[16 + 6] = ref(112);  // frame +24: piece list at 112
  m[28] = ref(128);      // piece list: piece at 128, then 0
  m[32 + 2] = ref(160);  // piece +8: picture at 160
  m[32 + 3] = ref(200);  // piece +12: palette at 200
  m[40] = 4 | 3 << 16;   // picture: 4 x 3
  std::string member(reinterpret_cast<const char*>(m.data()), m.size() * 4);
  std::string file(32, '\0');
  const u32 head[8] = {1, 0, 0, 0, 0, 0, static_cast<u32>(member.size()), 32};
  std::memcpy(file.data(), head, 32);
  return file + member;
}

class OptionsMenu : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    g_rec = &rec;
    tov_game_links& g = g_game_links;
    g.stream_request = scratch(4);
    g.music_buffer = scratch(4);
    g.music_attenuation = scratch(4);
    g.text_item = {516, 8, 84, 96, 120, 124, 152, 156, 180, 188, 200, 204};
    g.actor_find = fake(0);
    g.text_draw = fake(1);
    for (u32 i = 0; i < 3; ++i) g.volume_routine[i] = fake(2 + i);
    g.static_backdrop = fake(5);
    g.hand_draw = fake(6);
    g.hand_register = fake(7);
    g.chain_flush = fake(8);
    g.screen_present = fake(9);
    g.game_present = fake(10);
    g.release_picture = g.release_palette = fake(11);
    rec.title_item = scratch(516);
    wr32(rec.title_item + 156, text("Start Game"));
    tov_preferences_reset();
    g_prefs.running_renderer = 0;
    g_options_video = {};
    g_options_video.ready = 1;
    const tov_backend_choice backends[] = {{0, 0}, {1, 0}, {3, 0}, {4, 0}};
    std::memcpy(g_options_video.backends, backends, sizeof backends);
    g_options_video.backend_count = 4;
    g_prefs.renderer = 0;
    // The menu reads LEV\TOV125.LEV from the game folder, the current directory.
    ASSERT_EQ(mkdir(dir.file("LEV").c_str(), 0700), 0);
    dir.write("LEV/TOV125.LEV", hud_bank());
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    hle_path_changed();
    settings_ = dir.file("settings.reg");  // the registry keeps the path
    ASSERT_EQ(hle_reg_load(settings_.c_str()), 0);
    testing::internal::CaptureStderr();
    tov_options_title_init();
    testing::internal::GetCapturedStderr();
    tov_options_begin();
  }
  void TearDown() override {
    if (cwd_[0]) EXPECT_EQ(chdir(cwd_), 0);
    tov_binding_key_filter = nullptr;
    tov_binding_pad_filter = nullptr;
    g_rec = nullptr;
    FrontendTest::TearDown();
  }
  int keys(std::initializer_list<u32> vks) {
    int closed = 0;
    for (u32 vk : vks) closed = tov_options_key(vk);
    return closed;
  }
  // Draws one frame (the first loads the hand from the folder's bank); its last line of text.
  std::string footer_of_frame() {
    rec.texts.clear();
    tov_options_render();
    return rec.texts.empty() ? "" : rec.texts.back();
  }

  recorder rec;
  tov_test::temp_dir dir;
  char cwd_[4096] = "";
  std::string settings_;
};

TEST_F(OptionsMenu, TheTitleItemIsFoundAndSaysOptions) {
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0], "find 123 3");
  // "Start Game" had room: written in place.
  EXPECT_STREQ(guest_str(rd32(rec.title_item + 156)), "Options");
  // A shorter text gets a new guest string, and the one behind it in the pool is left alone.
  const u32 pool = text("Go\0Next");
  wr32(rec.title_item + 156, pool);
  guest_copy_in(pool, "Go\0Next", 8);
  tov_options_title_init();
  EXPECT_NE(rd32(rec.title_item + 156), pool);
  EXPECT_STREQ(guest_str(rd32(rec.title_item + 156)), "Options");
  EXPECT_STREQ(guest_str(pool + 3), "Next");
  // The saved volumes reached the game's switches, levels and volume routines.
  EXPECT_EQ(rd32(option_effects.addr), 1u);
  EXPECT_EQ(rd32(effects_volume.addr), 100u);
  ASSERT_FALSE(rec.volumes[2].empty());
  EXPECT_EQ(rec.volumes[2].back(), std::make_pair(100u, 0u));
  EXPECT_EQ(rd32(g_game_links.key_word[0]), 0x082E0043u);
}

TEST_F(OptionsMenu, CapturesBindOrCancel) {
  const tov_preferences defaults = g_prefs;
  // Controls, Tongue Lash: Escape cancels the capture without binding it.
  keys({kEnter, kEnter});
  ASSERT_NE(tov_binding_key_filter, nullptr);
  EXPECT_EQ(tov_binding_key_filter(1, kEsc, 1, 0), 1);
  EXPECT_EQ(tov_binding_key_filter, nullptr);
  EXPECT_EQ(tov_binding_pad_filter, nullptr);
  EXPECT_EQ(g_prefs.bindings[0].key, defaults.bindings[0].key);

  // Tailwhip: Jump's key is refused and the capture goes on; another key binds.
  keys({kDown, kDown, kEnter});
  EXPECT_EQ(tov_binding_key_filter(1, 'X', 0x2D, 0), 1);
  EXPECT_EQ(g_prefs.bindings[2].key, defaults.bindings[2].key);
  EXPECT_NE(tov_binding_key_filter, nullptr);
  EXPECT_EQ(tov_binding_key_filter(0, 'Q', 0x10, 0), 1);  // a release binds nothing
  EXPECT_EQ(tov_binding_key_filter(1, 'Q', 0x10, 0), 1);
  EXPECT_EQ(g_prefs.bindings[2].key, u32{'Q'});
  EXPECT_EQ(g_prefs.bindings[2].scan, 0x10u);
  EXPECT_EQ(tov_binding_key_filter, nullptr);

  // The gamepad column: keys are swallowed, the lowest pressed button binds.
  keys({kRight, kEnter});
  EXPECT_EQ(tov_binding_key_filter(1, 'W', 0x11, 0), 1);
  EXPECT_EQ(g_prefs.bindings[2].key, u32{'Q'});
  EXPECT_EQ(tov_binding_pad_filter(0x800 | 0x400), 1);
  EXPECT_EQ(g_prefs.bindings[2].pad, 0x400u);
  // Jump's A is refused in the same group.
  keys({kEnter});
  EXPECT_EQ(tov_binding_pad_filter(0x10), 1);
  EXPECT_EQ(g_prefs.bindings[2].pad, 0x400u);
  EXPECT_NE(tov_binding_pad_filter, nullptr);
  // A click ends a capture.
  tov_options_pointer_event(10, 10, 1);
  EXPECT_EQ(tov_binding_pad_filter, nullptr);
}

TEST_F(OptionsMenu, SelectionAndCyclesWrapAround) {
  // Main page: Up from the first item is Exit, which closes (nothing changed: no save).
  EXPECT_EQ(keys({kUp, kEnter}), 1);
  tov_options_begin();
  // Audio, Music Test: Left from the title track gives the last track.
  keys({kDown, kEnter, kUp, kUp});
  keys({kLeft});
  EXPECT_EQ(rd32(g_game_links.stream_request), 239u);
  keys({kRight, kRight});
  EXPECT_EQ(rd32(g_game_links.stream_request), 12u);
  // Video: backends cycle both ways; Display wraps from window to exclusive.
  keys({kEsc, kDown, kEnter});
  keys({kLeft});
  EXPECT_EQ(g_prefs.renderer, 4);
  keys({kRight});
  EXPECT_EQ(g_prefs.renderer, 0);
  tov_options_end();
  EXPECT_EQ(rd32(g_game_links.stream_request), 110u);  // the title music again
}

TEST_F(OptionsMenu, PointerRowsAndSliderValues) {
  // Main page row 2 (y 98..127) opens Audio.
  EXPECT_EQ(tov_options_pointer_event(100, 100, 1), 0);
  struct slider {
    int x;
    u32 volume, on;
  } const cases[] = {{55, 0, 0}, {56, 0, 0}, {160, 47, 1}, {274, 99, 1}, {275, 100, 1}, {300, 100, 1}};
  for (const slider& c : cases) {
    SCOPED_TRACE(c.x);
    // Sound's slider lies more than 27 pixels below the row's top (56).
    tov_options_pointer_event(c.x, 90, 1);
    EXPECT_EQ(g_prefs.volume[0], c.volume);
    EXPECT_EQ(rd32(option_effects.addr), c.on);
    EXPECT_EQ(rec.volumes[0].back(), std::make_pair(c.on ? c.volume : 0u, 0u));
    tov_options_pointer_event(c.x, 90, 0);
  }
  // Dragging Voice to the far left switches it off.
  tov_options_pointer_event(200, 154, 1);
  tov_options_pointer_event(20, 154, -1);
  EXPECT_EQ(g_prefs.volume[1], 0u);
  EXPECT_EQ(rd32(option_voice.addr), 0u);
  tov_options_pointer_event(20, 154, 0);
  tov_options_pointer_event(200, 154, -1);  // released: no longer dragging
  EXPECT_EQ(g_prefs.volume[1], 0u);
  // Exit (y 312) lies below the band until scrolled; the band's edge ignores clicks.
  EXPECT_EQ(tov_options_pointer_event(100, 212, 1), 0);
}

TEST_F(OptionsMenu, TheFooterTellsWhatCannotApply) {
  keys({kDown, kDown, kEnter});  // Video
  keys({kUp, kUp, kEnter});      // Vsync with the software renderer
  EXPECT_EQ(footer_of_frame(), "Triple buffering unavailable");
  keys({kUp, kUp, kUp, kRight});  // Render backend: OpenGL packet
  EXPECT_EQ(g_prefs.renderer, 1);
  EXPECT_EQ(footer_of_frame(), "Restart to apply");
  g_options_video.ready = 0;
  keys({kRight});
  EXPECT_EQ(footer_of_frame(), "Video settings unavailable");
  // The frame goes out through the game's routines in order, ending with its present.
  const std::vector<std::string> tail(rec.calls.end() - 5, rec.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"backdrop", "hand", "flush", "present", "game present"}));
  // The end gives the hand's picture and palette back.
  rec.calls.clear();
  tov_options_end();
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"release", "release"}));
}

TEST_F(OptionsMenu, AWindowCloseSavesAndEndsTheProcessWithStatusZero) {
  // Closing saves a dirty menu.
  keys({kDown, kEnter, kRight});  // Audio, Sound +5 (at most 100): changed
  g_prefs.volume[1] = 40;
  EXPECT_EQ(tov_options_key(0xFFFFFFFFu), 1);
  const std::string saved = tov_test::read_file(dir.file("settings.reg"));
  EXPECT_NE(saved.find("Options\\Volume1=dword:0x28"), std::string::npos) << saved;
  // Through the modal loop the process ends with status 0.
  EXPECT_EXIT(
      {
        struct closing {
          static void pump() {
            if (tov_save_modal_open()) tov_save_key(1, 0xFFFFFFFFu, 0);
          }
        };
        tov_save_init(dir.file("settings.reg").c_str(), closing::pump);
        tov_save_options();
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
