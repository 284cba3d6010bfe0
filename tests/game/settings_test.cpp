// The game settings in the emulated registry: defaults of a first run, what a save writes, a
// reload of it, and stored values that are malformed.
#include "game/platform/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/platform/app_words.h"
#include "game_fixture.h"
#include "runtime/advapi32.h"
#include "runtime/win32_records.h"

namespace {

using namespace game_test;

// Tests and settings code must agree on this path below the current user's root, or stored values
// would not be seen by settings_load.
constexpr const char* kKey = "Software\\Dorizavov\\Games\\TOV";

// The tests plant or inspect values with the emulated registry calls and compare them with the
// game's variables around settings_load and settings_save. Window calls go to doubles_, so a test
// decides what placement the window reports.
class Settings : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    img_ = std::make_unique<tov_test::game_image>();
    fill_game_image(*img_);
    window_doubles(doubles_);
  }
  // The settings key's handle (created when missing).
  u32 key() {
    // RegCreateKeyA opens the key when it already exists, so repeated calls reach the same values.
    const u32 out = scratch(4);
    EXPECT_EQ(r_RegCreateKeyA(kRegCurrentUser, text(kKey), out), 0u);
    return rd32(out);
  }
  void store(const char* name, u32 type, const std::string& bytes) {
    const u32 data = scratch(static_cast<u32>(bytes.size()) + 1);
    guest_copy_in(data, bytes.data(), bytes.size());
    // The size is passed exactly as given: a text counts its closing zero only if the caller put
    // one in the string. Malformed sizes can be stored this way too.
    ASSERT_EQ(r_RegSetValueExA(key(), text(name), 0, type, data, static_cast<u32>(bytes.size())), 0u);
  }
  void store_dword(const char* name, u32 v) {
    store(name, kRegDword, std::string(reinterpret_cast<char*>(&v), 4));
  }
  // The stored value's type and bytes; type 0 when it is missing.
  std::pair<u32, std::string> stored(const std::string& name) {
    const u32 type = scratch(4), size = scratch(4), data = scratch(256);
    // The size word works both ways: it carries the room in data into the query and the stored
    // length out of it.
    wr32(size, 256);
    if (r_RegQueryValueExA(key(), text(name), 0, type, data, size) != 0) return {0, ""};
    // Building the string from the length keeps embedded and closing zeros, which a plain C string
    // copy would drop.
    return {rd32(type), std::string(guest_str(data), rd32(size))};
  }
  u32 stored_dword(const std::string& name) {
    const auto v = stored(name);
    // Type 4 is REG_DWORD. A missing value has type 0 and fails here instead of passing as a
    // stored 0.
    EXPECT_EQ(v.first, 4u) << name;
    u32 x = 0;
    // The copy is limited to the bytes present, so a short or missing value is not read past its
    // end.
    std::memcpy(&x, v.second.data(), std::min<size_t>(4, v.second.size()));
    return x;
  }
  // A binding record holds its text at offset 0 and its code at offset 20.
  u32 binding_code(u32 i) { return rd32(key_binding_at(i) + 20); }
  std::string binding_text(u32 i) { return guest_str(key_binding_at(i)); }

  std::unique_ptr<tov_test::game_image> img_;
  shim_doubles doubles_;
};

TEST_F(Settings, FirstRunDefaults) {
  struct screen_case {
    u32 w, h;
    i32 left, top;
  };
  // The corner centres a 320 by 240 area: on 640 by 480 that is (640 - 320) / 2 = 160 and (480 -
  // 240) / 2 = 120. The window's height of 224 would give 128 instead.
  for (const screen_case& c : {screen_case{320, 240, 0, 0}, screen_case{640, 480, 160, 120}}) {
    shim_doubles screen;
    // Index 0 is the screen width; any other index answers with the height.
    screen.replace("GetSystemMetrics", 1, [c](const std::vector<u32>& a) { return a[0] == 0 ? c.w : c.h; });
    settings_load();
    EXPECT_EQ(window_left, c.left);
    EXPECT_EQ(window_top, c.top);
    EXPECT_EQ(window_width, 320);
    EXPECT_EQ(window_height, 224);
    EXPECT_EQ(window_border_width, 0);
  }
  EXPECT_EQ(settings_version, 1.0);
  EXPECT_EQ(effects_volume, 100u);
  EXPECT_EQ(voice_volume, 100u);
  EXPECT_EQ(music_volume, 80u);
  // With each option either 0 or 1, a sum of 3 means that all three are on.
  EXPECT_EQ(option_effects + option_voice + option_music, 3u);
  EXPECT_EQ(fullscreen_at_exit, 1u);
  EXPECT_EQ(joystick_id, 0u);
  // The records keep their codes; their texts name the keys anyway.
  EXPECT_EQ(binding_code(0), 0x100041u);
  // The number is the upper half of the code: 0x100041 >> 16 is 0x10, or 16.
  EXPECT_EQ(binding_text(0), "Scan16");
  EXPECT_EQ(binding_text(7), "Scan23");
  EXPECT_EQ(binding_text(8), "old");  // joystick records keep their text
}

TEST_F(Settings, SaveWritesEveryValueAndAReloadGivesTheSameSettings) {
  // Each record gets a different code, so two bindings written under each other's names would be
  // noticed.
  for (u32 i = 0; i < kKeyBindings; ++i) wr32(key_binding_at(i) + 20, 0x1000 + i);
  joystick_id = 0xFFFFFFFFu;
  effects_volume = 55;
  voice_volume = 66;
  music_volume = 77;
  option_effects = 0;
  option_voice = 1;
  option_music = 0;
  fullscreen_at_exit = 0;
  main_window = kWindow;
  doubles_.replace("GetWindowPlacement", 2, [](const std::vector<u32>& a) {
    EXPECT_EQ(a[0], kWindow);
    WINDOWPLACEMENT* p = guest_rec<WINDOWPLACEMENT>(a[1]);
    EXPECT_EQ(p->length, 44u);
    p->showCmd = 2;  // minimised: the normal rectangle is still written
    // Width and height come from the edges: 315 - (-5) = 320 and 254 - 30 = 224.
    p->rcNormalPosition = RECT{-5, 30, 315, 254};
    return 1u;
  });
  settings_save();

  // Type 1 is REG_SZ, and the stored length of 4 includes the closing zero.
  EXPECT_EQ(stored("Version"), (std::pair<u32, std::string>{1, std::string("1.0\0", 4)}));
  EXPECT_EQ(stored("Info").first, 0u);  // never written
  for (u32 i = 0; i < kKeyBindings; ++i) EXPECT_EQ(stored_dword(binding_name(i)), 0x1000 + i);
  EXPECT_EQ(stored_dword("Joy"), 0xFFFFFFFFu);
  EXPECT_EQ(stored_dword("Width"), 320u);
  EXPECT_EQ(stored_dword("Height"), 224u);
  // The registry word is unsigned, so -5 is stored as 0xFFFFFFFB and must turn back into -5 on
  // loading.
  EXPECT_EQ(stored_dword("Left"), static_cast<u32>(-5));
  EXPECT_EQ(stored_dword("Top"), 30u);
  EXPECT_EQ(stored_dword("FxVolume"), 55u);
  EXPECT_EQ(stored_dword("VoiceVolume"), 66u);
  EXPECT_EQ(stored_dword("MusicVolume"), 77u);
  EXPECT_EQ(stored_dword("Option_Effects"), 0u);
  EXPECT_EQ(stored_dword("Option_Voice"), 1u);
  EXPECT_EQ(stored_dword("Option_Music"), 0u);
  EXPECT_EQ(stored_dword("FullScreen"), 0u);
  EXPECT_EQ(doubles_.calls_of("RegFlushKey").size(), 1u);

  // Forget the variables, then read them back.
  for (u32 i = 0; i < kKeyBindings; ++i) wr32(key_binding_at(i) + 20, 0);
  effects_volume = voice_volume = music_volume = 0;
  option_voice = 0;
  // The opposite of the saved value is set, so the 0 expected below has to come from the registry.
  fullscreen_at_exit = 1;
  settings_load();
  for (u32 i = 0; i < kKeyBindings; ++i) EXPECT_EQ(binding_code(i), 0x1000 + i);
  EXPECT_EQ(joystick_id, 0xFFFFFFFFu);
  EXPECT_EQ(window_left, -5);  // a negative left edge alone is kept
  EXPECT_EQ(window_top, 30);
  EXPECT_EQ(window_width, 320);
  EXPECT_EQ(window_height, 224);
  EXPECT_EQ(effects_volume, 55u);
  EXPECT_EQ(voice_volume, 66u);
  EXPECT_EQ(music_volume, 77u);
  EXPECT_EQ(option_effects, 0u);
  EXPECT_EQ(option_voice, 1u);
  EXPECT_EQ(option_music, 0u);
  EXPECT_EQ(fullscreen_at_exit, 0u);
  EXPECT_EQ(settings_version, 1.0);
}

TEST_F(Settings, WithoutAWindowNoPlacementIsWritten) {
  main_window = 0;
  fullscreen_at_exit = 1;
  settings_save();
  // Type 0 from stored() means that the value is absent, which differs from a stored 0.
  for (const char* name : {"Width", "Height", "Left", "Top"}) EXPECT_EQ(stored(name).first, 0u) << name;
  EXPECT_TRUE(doubles_.calls_of("GetWindowPlacement").empty());
  EXPECT_EQ(stored_dword("FullScreen"), 1u);
}

TEST_F(Settings, AFailedPlacementIsWrittenAsZeros) {
  main_window = kWindow;
  settings_save();  // the double answers 0 and writes nothing
  // stored_dword also checks the type, so the four values must exist and hold 0; a failed call
  // does not skip them.
  for (const char* name : {"Width", "Height", "Left", "Top"}) EXPECT_EQ(stored_dword(name), 0u) << name;
}

TEST_F(Settings, MalformedValuesFallBackToDefaults) {
  // Type and size are right here, yet joystick 5 is not accepted and the id becomes 0xFFFFFFFF.
  store_dword("Joy", 5);
  store("FxVolume", kRegSz, "50");                                        // wrong type
  // The first four bytes alone would read as 16, so the expected 100 shows that the size is
  // checked.
  store("VoiceVolume", kRegDword, std::string("\x10\0\0\0\0\0\0\0", 8));  // wrong size
  // Four bytes would fit a volume of 32; the type alone rules the value out.
  store("MusicVolume", kRegBinary, std::string("\x20\0\0\0", 4));         // wrong type, 4 bytes
  store(binding_name(2).c_str(), kRegSz, "abc");
  store("Version", kRegSz, std::string(80, '7'));  // longer than the 64-byte room
  store("Info", kRegDword, std::string("\x01\0\0\0", 4));
  settings_load();
  EXPECT_EQ(joystick_id, 0xFFFFFFFFu);
  EXPECT_EQ(effects_volume, 100u);
  EXPECT_EQ(voice_volume, 100u);
  EXPECT_EQ(music_volume, 80u);
  // A rejected binding leaves the code that the record already had.
  EXPECT_EQ(binding_code(2), 0x120043u);
  EXPECT_EQ(settings_version, 1.0);
  // This is the address where the Info text lands when it is valid, as the next test shows.
  EXPECT_EQ(std::string(guest_str(0x487750)), "");
}

TEST_F(Settings, StoredTextsAndTheJoystickThatStay) {
  store("Version", kRegSz, std::string("2.5\0", 4));
  store("Info", kRegSz, std::string("hello\0", 6));
  store_dword("Joy", 0);
  settings_load();
  EXPECT_EQ(settings_version, 2.5);
  EXPECT_EQ(std::string(guest_str(0x487750)), "hello");
  EXPECT_EQ(joystick_id, 0u);
  // The variable still holds 2.5 from the load above, so getting 1.0 shows that a load sets the
  // default before it looks at the text.
  store("Version", kRegSz, std::string("\0", 1));
  settings_load();
  EXPECT_EQ(settings_version, 1.0);  // an empty text keeps 1.0
}

TEST_F(Settings, PlacementBeyondTheScreenIsReplacedWhole) {
  store_dword("Left", 400);
  // A top of 10 would fit the screen by itself, but it is replaced along with the left edge; 120
  // is the first-run default.
  store_dword("Top", 10);
  store_dword("Width", 320);
  store_dword("Height", 224);
  settings_load();  // 400 + 320 > 640
  EXPECT_EQ(window_left, 160);
  EXPECT_EQ(window_top, 120);
  EXPECT_EQ(window_width, 320);
  EXPECT_EQ(window_height, 224);
}

}  // namespace
