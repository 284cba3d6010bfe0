// Preferences: the one-time migration of the game's settings, the checks of saved options, what
// a save writes loading back, the binding rules, the key masks and the render sizes offered.
#include "frontend/preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "runtime/machine.h"
#include "runtime/startup.h"
#include "support/process.h"

namespace {

using namespace frontend_test;

// Both prefixes end in a backslash because dword() appends the value's name directly to them.
const std::string kOpt = "HKEY_CURRENT_USER\\Software\\TovRecomp\\Options\\";
const std::string kGame = "HKEY_CURRENT_USER\\Software\\Dorizavov\\Games\\TOV\\";
// Tests compare the whole captured stderr with this line, so one more message from a failed load
// breaks them too.
const std::string kInvalid = "[options] saved Options settings are invalid or unavailable in this build\n";

// The value goes out in decimal, while a saved file holds hexadecimal such as dword:0x28. The u32
// parameter turns a renderer of -1 into 4294967295.
std::string dword(const std::string& key, const std::string& name, u32 v) {
  return key + name + "=dword:" + std::to_string(v) + "\n";
}

// A whole valid "Version" 1 set: the defaults as the menu saves them.
std::string saved_defaults(const std::string& leave_out = "", const std::string& replace = "",
                           u32 value = 0) {
  // The Key and Pad values below are read from g_prefs, so it must hold the defaults first.
  // Callers therefore lose whatever g_prefs held.
  tov_preferences_reset();
  std::string t;
  auto put = [&](const std::string& name, u32 v) {
    // No value has an empty name, so the default arguments neither drop nor replace anything.
    if (name == leave_out) return;
    t += dword(kOpt, name, name == replace ? value : v);
  };
  put("Version", 1);
  for (u32 a = 0; a < kControlActions; ++a) {
    // One dword carries both codes, the scan code in the high half and the virtual key in the low.
    // X with scan 0x2D becomes 0x2D0058.
    put("Key" + std::to_string(a), g_prefs.bindings[a].scan << 16 | g_prefs.bindings[a].key);
    put("Pad" + std::to_string(a), g_prefs.bindings[a].pad);
  }
  for (u32 i = 0; i < 3; ++i) put("Volume" + std::to_string(i), 100);
  // This is -1 as a dword, the renderer value that g_prefs also holds after a migration.
  put("Renderer", 0xFFFFFFFFu);
  put("API", 0);
  put("Display", 0);
  // Width and Height are valid as a pair of zeros. Changing only one of them makes the set
  // invalid, as width_without_height shows.
  put("Width", 0);
  put("Height", 0);
  put("Triple", 0);
  return t;
}

class Preferences : public FrontendTest {
 protected:
  // Runs the load with stderr captured and returns its result, 0 for success and -1 for refused
  // options. The capture ends before the return, so a failing assertion in the caller cannot leave
  // it open.
  int load(std::string* err = nullptr) {
    testing::internal::CaptureStderr();
    const int r = tov_options_load();
    const std::string e = testing::internal::GetCapturedStderr();
    if (err) *err = e;
    return r;
  }
};

TEST_F(Preferences, TheGameKeyAloneMigratesSwitchesAndKeys) {
  // No value under the Options key exists here, which is what makes the load migrate. Voice is 7
  // to show that a switch counts as on for a value other than 1: it becomes volume 100, and 0
  // becomes volume 0.
  settings(dword(kGame, "Option_Effects", 0) + dword(kGame, "Option_Voice", 7) +
           dword(kGame, kGameKeyNames[0], 0x1E0041) +  // A for Tongue Lash
           dword(kGame, kGameKeyNames[1], 0x1F0053) +  // S for Tailwhip
           dword(kGame, kGameKeyNames[2], 0x390020) +  // Space for Jump
           dword(kGame, kGameKeyNames[3], 0x2A0010));  // Shift for Run
  std::string err;
  ASSERT_EQ(load(&err), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(g_prefs.valid, 1u);
  EXPECT_EQ(g_prefs.volume[0], 0u);
  EXPECT_EQ(g_prefs.volume[1], 100u);
  EXPECT_EQ(g_prefs.volume[2], 100u);  // absent: on
  // Four game keys fill five actions, because the first one feeds both action 0 and action 1. Its
  // 0x1E0041 splits into key 0x41 and scan 0x1E, so the first two rows are equal and the other
  // names land one action further on.
  const u32 keys[5][2] = {{0x41, 0x1E}, {0x41, 0x1E}, {0x53, 0x1F}, {0x20, 0x39}, {0x10, 0x2A}};
  for (u32 a = 0; a < 5; ++a) {
    EXPECT_EQ(g_prefs.bindings[a].key, keys[a][0]) << a;
    EXPECT_EQ(g_prefs.bindings[a].scan, keys[a][1]) << a;
  }
  EXPECT_EQ(g_prefs.bindings[1].pad, g_prefs.bindings[0].pad);
  EXPECT_EQ(g_prefs.bindings[5].key, 0x1Bu);  // the rest keep their defaults
  EXPECT_EQ(g_prefs.renderer, -1);
}

TEST_F(Preferences, ARefusedMigratedKeyKeepsTheDefaultsAndGoesOn) {
  struct migration {
    const char* name;
    u32 lash, whip;
  };
  // The first three cases have a lash key that is refused by itself: left arrow (0x25), F11 (0x7A)
  // and F12 (0x7B). In the last, 0x41 is acceptable alone but would serve two different actions.
  // Only that case has a whip key other than the default Z, so only it shows that the second key
  // is dropped as well.
  const migration cases[] = {
      {"arrow", 0x4B0025, 0x2C005A},
      {"f11", 0x57007A, 0x2C005A},
      {"f12", 0x58007B, 0x2C005A},
      {"lash_and_whip_on_one_key", 0x1E0041, 0x1E0041},
  };
  for (const migration& c : cases) {
    hle_reg_clear();
    settings(dword(kGame, "Option_Music", 0) + dword(kGame, kGameKeyNames[0], c.lash) +
             dword(kGame, kGameKeyNames[1], c.whip));
    std::string err;
    ASSERT_EQ(load(&err), 0) << c.name;
    // Exactly one line is expected, and the rfind from position 0 checks that it starts with the
    // tag. The load still returns 0, since a refused key is a warning here and not a failure.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << err;
    EXPECT_EQ(err.rfind("[options] ", 0), 0u) << c.name << err;
    EXPECT_EQ(g_prefs.bindings[0].key, 0x43u) << c.name;
    EXPECT_EQ(g_prefs.bindings[2].key, 0x5Au) << c.name;
    EXPECT_EQ(g_prefs.volume[2], 0u) << c.name;  // the switches still migrate
  }
}

TEST_F(Preferences, InvalidSavedOptionsFailWithTheLine) {
  struct invalid {
    const char* name;
    std::string text;
  };
  // Each set is valid but for one value, so the failure can only come from that value. Key6
  // 0x1001B is Escape (0x1B, scan 1) on Confirm, Key2 0x2D0058 is Jump's X on Tailwhip, Pad3 0x30
  // is buttons 16 and 32 together, and Key4 0x100 does not fit a one-byte key code.
  const invalid cases[] = {
      {"voice_101", saved_defaults("", "Volume1", 101)},
      {"display_3", saved_defaults("", "Display", 3)},
      {"renderer_pvr", saved_defaults("", "Renderer", 2)},
      {"renderer_5", saved_defaults("", "Renderer", 5)},
      {"no_pad5", saved_defaults("Pad5")},
      {"no_triple", saved_defaults("Triple")},
      {"version_2", saved_defaults("", "Version", 2)},
      {"api_7", saved_defaults("", "API", 7)},
      {"width_without_height", saved_defaults("", "Width", 640)},
      {"escape_on_confirm", saved_defaults("", "Key6", 0x1001B)},
      {"jump_key_on_tailwhip", saved_defaults("", "Key2", 0x2D0058)},
      {"two_buttons", saved_defaults("", "Pad3", 0x30)},
      {"key_of_256", saved_defaults("", "Key4", 0x100)},
  };
  for (const invalid& c : cases) {
    // Without the clear, a value that this case leaves out, such as Pad5, could still be there
    // from the case before.
    hle_reg_clear();
    settings(c.text);
    std::string err;
    EXPECT_EQ(load(&err), -1) << c.name;
    EXPECT_EQ(err, kInvalid) << c.name;
  }
  // A value of another type is a read error, named.
  hle_reg_clear();
  // The wrong type gets a message of its own with the value's path, in place of the general
  // kInvalid line.
  settings(kOpt + "Version=sz:\"1\"\n");
  std::string err;
  EXPECT_EQ(load(&err), -1);
  EXPECT_EQ(err, "[options] cannot read Software\\TovRecomp\\Options\\Version (error 13)\n");
}

TEST_F(Preferences, EverySavedRecordLoadsBackEqual) {
  struct edit {
    const char* name;
    void (*apply)();
  };
  // The limits sit right beside refused values: display 2 is accepted and 3 is not, api 6 is and 7
  // is not, volume 100 is and 101 is not.
  const edit cases[] = {
      {"defaults", [] {}},
      {"limits",
       [] {
         g_prefs.volume[0] = 0;
         g_prefs.volume[1] = 100;
         g_prefs.volume[2] = 55;
         g_prefs.renderer = TOV_RENDERER_BGFX;
         g_prefs.api = 6;
         g_prefs.display = 2;
         g_prefs.width = 8192;
         g_prefs.height = 2048;
         g_prefs.triple = 1;
       }},
      {"small_size_and_renderer_3",
       [] {
         g_prefs.renderer = TOV_RENDERER_OPENGL12;
         g_prefs.width = 1;
         g_prefs.height = 1;
       }},
      {"bindings",
       [] {
         // Actions 0 and 1 may share a key, so both take 0xFF, the highest code and scan accepted.
         // An ASSERT inside the lambda leaves only the lambda, and the test body goes on.
         ASSERT_EQ(tov_controls_bind(0, 0, 0xFF, 0xFF), 0);
         ASSERT_EQ(tov_controls_bind(1, 0, 0xFF, 0xFF), 0);
         // 2048 is the highest button bit that can be bound; 4096 is refused.
         ASSERT_EQ(tov_controls_bind(5, 1, 2048, 0), 0);
         ASSERT_EQ(tov_controls_bind(7, 0, 0x1B, 0x01), 0);
       }},
  };
  for (const edit& c : cases) {
    hle_reg_clear();
    tov_preferences_reset();
    c.apply();
    const tov_preferences saved = g_prefs;
    // Success is 1 for a save but 0 for a load.
    ASSERT_EQ(tov_options_save(), 1) << c.name;
    // Wiping the record first means that equality below has to come from what was saved, not from
    // values still in memory.
    g_prefs = {};
    std::string err;
    ASSERT_EQ(load(&err), 0) << c.name << err;
    // The comparison covers the whole struct, so a field added to tov_preferences must be saved
    // and loaded, or end up after a load with the value it had before the save.
    EXPECT_EQ(std::memcmp(&g_prefs, &saved, sizeof saved), 0) << c.name;
  }
}

TEST_F(Preferences, SaveWritesTheGameSwitchesAndReportsAFailedFlush) {
  tov_test::temp_dir dir;
  const std::string file = dir.file("settings.reg");
  // The file does not exist yet. Loading still returns 0 and sets the path that later saves write
  // to.
  ASSERT_EQ(hle_reg_load(file.c_str()), 0);
  tov_preferences_reset();
  // The volumes are at their defaults of 100, so the Option_Effects=0 expected in the file can
  // only come from this switch.
  option_effects = 0;
  option_voice = 1;
  option_music = 1;
  ASSERT_EQ(tov_options_save(), 1);
  const std::string text = tov_test::read_file(file);
  EXPECT_NE(text.find("TOV\\Option_Effects=dword:0x0"), std::string::npos) << text;
  EXPECT_NE(text.find("Options\\Renderer=dword:0xFFFFFFFF"), std::string::npos) << text;
  const std::string blocked = dir.file("settings.reg");
  ASSERT_EQ(std::remove(blocked.c_str()), 0);
  ASSERT_EQ(mkdir((dir.path + "/settings.reg").c_str(), 0700), 0);  // the rename cannot replace a folder
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_options_save(), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[options] cannot save Options settings\n"), std::string::npos) << err;
}

TEST_F(Preferences, BindingRules) {
  struct bind_case {
    const char* name;
    u32 action;
    int is_pad;
    u32 code, scan;
    int result;
  };
  // Actions 0 to 5 form the gameplay group, 6 and 7 the menu group. A key or button is refused if
  // another action of the same group has it, except that 0 and 1 may share. So X is refused on 2
  // (Jump has it) and on 7 (Confirm has it), while Run's V is accepted on 6. Enter and Space are
  // refused on Back because they confirm in menus, and Escape on Confirm because it goes back.
  const bind_case cases[] = {
      {"escape_on_confirm", 6, 0, 0x1B, 1, -1},
      {"escape_on_back", 7, 0, 0x1B, 1, 0},
      {"enter_on_back", 7, 0, 13, 0x1C, -1},
      {"space_on_back", 7, 0, 32, 0x39, -1},
      {"enter_on_confirm", 6, 0, 13, 0x1C, 0},
      {"left_arrow", 0, 0, 37, 0x4B, -1},
      {"down_arrow_on_menu", 6, 0, 40, 0x50, -1},
      {"f11", 3, 0, 122, 0x57, -1},
      {"f12", 3, 0, 123, 0x58, -1},
      {"f10", 3, 0, 121, 0x44, 0},
      {"jump_key_on_tailwhip", 2, 0, 0x58, 0x2D, -1},
      {"lash_key_on_hurl", 1, 0, 0x43, 0x2E, 0},
      {"gameplay_key_on_menu", 7, 0, 0x58, 0x2D, -1},      // Confirm has X, another destination
      {"jump_key_on_confirm_group", 6, 0, 0x56, 0x2F, 0},  // Run's key: another group
      {"zero_code", 0, 0, 0, 0, -1},
      {"action_8", 8, 0, 0x41, 0x1E, -1},
      {"code_256", 0, 0, 256, 0, -1},
      {"scan_256", 0, 0, 0x41, 256, -1},
      {"pad_a_on_run", 4, 1, 16, 0, -1},  // Jump has A
      {"pad_b_on_hurl", 1, 1, 32, 0, 0},
      {"pad_dpad", 0, 1, 8, 0, -1},
      {"pad_two_bits", 0, 1, 0x30, 0, -1},
      {"pad_4096", 0, 1, 4096, 0, -1},
      {"pad_r", 0, 1, 2048, 0, 0},
      {"pad_back_on_back", 7, 1, 512, 0, 0},
      {"pad_a_on_back", 7, 1, 16, 0, -1},  // Confirm has A
  };
  for (const bind_case& c : cases) {
    // Each case starts from the defaults, so an accepted binding cannot cause a conflict in a
    // later one.
    tov_preferences_reset();
    const tov_preferences before = g_prefs;
    EXPECT_EQ(tov_controls_bind(c.action, c.is_pad, c.code, c.scan), c.result) << c.name;
    // A refused binding must leave the whole record untouched, not just the action it was meant
    // for.
    if (c.result != 0) {
      EXPECT_EQ(std::memcmp(&g_prefs, &before, sizeof before), 0) << c.name;
    } else if (c.is_pad) {
      EXPECT_EQ(g_prefs.bindings[c.action].pad, c.code) << c.name;
    } else {
      EXPECT_EQ(g_prefs.bindings[c.action].key, c.code) << c.name;
      EXPECT_EQ(g_prefs.bindings[c.action].scan, c.scan) << c.name;
    }
  }
}

// The hook's lambda captures nothing, so the flag it returns has to live outside the test.
int g_menu_open = 0;

TEST_F(Preferences, KeyAndButtonMasksInAndOutOfMenus) {
  tov_preferences_reset();
  tov_controls_menu_hook = [] { return g_menu_open; };
  constexpr u32 X = 1 << TOV_KEY_X, Z = 1 << TOV_KEY_Z, C = 1 << TOV_KEY_C, V = 1 << TOV_KEY_V,
                ESC = 1 << TOV_KEY_ESCAPE;
  struct key_case {
    int menu;
    u32 vk, mask;
  };
  // The same key can mean different things by mode: 0x43 gives C in play but ESC in a menu, where
  // it is the key for Back. Enter and Space act only in menus, Z and V only in play.
  const key_case keys[] = {
      {0, 37, 1 << TOV_KEY_LEFT},
      {0, 38, 1 << TOV_KEY_UP},
      {0, 39, 1 << TOV_KEY_RIGHT},
      {1, 40, 1 << TOV_KEY_DOWN},
      {0, 0x43, C},
      {0, 0x5A, Z},
      {0, 0x58, X},
      {0, 0x56, V},
      {0, 0x1B, ESC},
      {0, 13, 0},
      {0, 32, 0},
      {0, 0x41, 0},
      {1, 0x58, X},
      {1, 0x43, ESC},
      {1, 13, X},
      {1, 32, X},
      {1, 0x1B, ESC},
      {1, 0x5A, 0},
      {1, 0x56, 0},
  };
  for (const key_case& k : keys) {
    g_menu_open = k.menu;
    EXPECT_EQ(tov_controls_keyboard(k.vk), k.mask) << "menu " << k.menu << " vk " << k.vk;
  }
  struct pad_case {
    int menu;
    u32 buttons, mask;
  };
  // Buttons arrive as a bit set and their results are combined: 16 | 64 gives X | Z. The direction
  // bits 1 to 8 add nothing, so 15 gives 0 and 1 | 16 in a menu gives just X.
  const pad_case pads[] = {
      {0, 16, X},          {0, 32, C}, {0, 64, Z},   {0, 128, V}, {0, 256, ESC}, {0, 512, 0},    {0, 15, 0},
      {0, 16 | 64, X | Z}, {1, 16, X}, {1, 32, ESC}, {1, 64, 0},  {1, 256, 0},   {1, 1 | 16, X},
  };
  for (const pad_case& p : pads) {
    g_menu_open = p.menu;
    EXPECT_EQ(tov_controls_gamepad(p.buttons), p.mask) << "menu " << p.menu << " buttons " << p.buttons;
  }
  g_menu_open = 0;
  // The hook is global and would still be in force for later tests. With none set, the menu counts
  // as closed.
  tov_controls_menu_hook = nullptr;
  EXPECT_EQ(tov_controls_menu(), 0);
}

TEST_F(Preferences, NamesOfKeysButtonsAndApis) {
  // A key without a name is shown as two hexadecimal digits, padded with a zero: 5 gives "05". F11
  // (122) cannot be bound and falls into this case as "7A".
  const std::pair<u32, const char*> keys[] = {{8, "Bksp"},  {9, "Tab"},   {13, "Enter"}, {16, "Shift"},
                                              {17, "Ctrl"}, {18, "Alt"},  {27, "Esc"},   {32, "Space"},
                                              {'7', "7"},   {'Q', "Q"},   {112, "F1"},   {121, "F10"},
                                              {122, "7A"},  {0xBA, "BA"}, {5, "05"}};
  for (const auto& [vk, name] : keys) {
    char b[16];
    tov_controls_key_name(vk, b, sizeof b);
    EXPECT_STREQ(b, name) << vk;
  }
  EXPECT_STREQ(tov_controls_button_name(2048), "R");
  // Only a single bindable button has a name: 1 is a direction, and 48 is buttons 16 and 32 at
  // once.
  EXPECT_STREQ(tov_controls_button_name(1), "?");
  EXPECT_STREQ(tov_controls_button_name(48), "?");
  EXPECT_STREQ(tov_api_name(4), "opengles");
  EXPECT_STREQ(tov_api_label(4), "OpenGL ES");
  EXPECT_EQ(tov_api_name(7), nullptr);
  // The index is the renderer's number. Number 2 is the one that saved options may not name, and
  // the -1 stored for no choice is not available either.
  const int available[] = {1, 1, 0, 1, 1, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(tov_renderer_available(k), available[k]) << k;
  EXPECT_EQ(tov_renderer_available(-1), 0);
}

TEST_F(Preferences, RenderSizesOfADesktop) {
  tov_render_size sizes[kMaxResolutions];
  const u32 n = tov_options_resolutions(1920, 1080, sizes);
  // Each width follows from the row count and the desktop's shape, rounded to the nearest pixel:
  // 240 * 1920 / 1080 = 426.67 gives 427, and 480 rows give 853.
  const std::vector<std::pair<u32, u32>> want = {
      {427, 240}, {640, 360}, {853, 480}, {1280, 720}, {1920, 1080}};
  ASSERT_EQ(n, want.size());
  for (u32 i = 0; i < n; ++i) EXPECT_EQ(std::make_pair(sizes[i].width, sizes[i].height), want[i]) << i;
  u32 w = 0, h = 0;
  // The default is the smallest size in the list, not the desktop's own.
  ASSERT_EQ(tov_preferences_default_size(1920, 1080, &w, &h), 0);
  EXPECT_EQ(w, 427u);
  EXPECT_EQ(h, 240u);
  // A small desktop still offers 240 rows; an odd one ends with its own size.
  EXPECT_EQ(tov_options_resolutions(200, 150, sizes), 2u);
  // 240 * 200 / 150 = 320, so the first size is larger than the desktop itself.
  EXPECT_EQ(sizes[0].width, 320u);
  EXPECT_EQ(sizes[1].width, 200u);
  EXPECT_EQ(tov_preferences_default_size(0, 1080, &w, &h), -1);
  EXPECT_EQ(tov_preferences_default_size(100000, 1, &w, &h), -1);  // wider than 8192
}

TEST_F(Preferences, VideoInitBuildsTheBuiltBackendsAndTheDefaultSize) {
  tov_preferences_reset();
  g_prefs.api = 3;
  // A size of 0 x 0 asks for the default, which the checks below find both in the video state and
  // in the preferences.
  ASSERT_EQ(tov_options_video_init(TOV_RENDERER_SOFTWARE, 0, 0), 0);
  const tov_options_video& v = g_options_video;
  EXPECT_EQ(v.ready, 1);
  EXPECT_EQ(v.start_api, 3u);
  ASSERT_EQ(v.backend_count, 3u);  // software, opengl, opengl12: never pvr, never the unbuilt bgfx
  EXPECT_EQ(v.backends[0].renderer, 0);
  EXPECT_EQ(v.backends[1].renderer, 1);
  EXPECT_EQ(v.backends[2].renderer, 3);
  EXPECT_EQ(g_prefs.running_renderer, 0);
  // Without a window the desktop is 320x240.
  EXPECT_EQ(v.width, 320u);
  EXPECT_EQ(v.start_height, 240u);
  // The default is stored in the preferences, where start-up reads the size to play at.
  EXPECT_EQ(g_prefs.width, 320u);
  EXPECT_EQ(g_prefs.height, 240u);
  // The preferences hold 320x240 from the first call, and a size passed in replaces it. The
  // renderer passed in is stored as the chosen one too.
  ASSERT_EQ(tov_options_video_init(TOV_RENDERER_OPENGL, 640, 360), 0);
  EXPECT_EQ(v.width, 640u);
  EXPECT_EQ(g_prefs.width, 640u);
  EXPECT_EQ(g_prefs.height, 360u);
  EXPECT_EQ(g_prefs.renderer, 1);
}

}  // namespace
