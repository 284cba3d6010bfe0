// A small world for the game's entry: a fake TOV.exe image with the UI strings, class and
// value names and binding records the entry reads, and recorder doubles standing in for the
// window system, GDI and the multimedia functions.
#pragma once

#include <memory>
#include <string>

#include "game/platform/settings.h"
#include "runtime/guest_string.h"
#include "support/game_kit.h"

namespace game_test {

using tov_test::shim_doubles;

inline constexpr u32 kWindow = 0x10010;
inline constexpr u32 kMenu = 0x1D0001;

// Value names of the settings, in the order they are read, with their guest addresses.
struct value_name {
  u32 addr;
  const char* text;
};
inline constexpr value_name kValueNames[] = {
    {0x455968, "Version"},      {0x45595C, "Info"},           {0x455954, "Joy"},
    {0x455944, "Width"},        {0x455934, "Height"},         {0x455928, "Left"},
    {0x45591C, "Top"},          {0x45590C, "FxVolume"},       {0x4558FC, "VoiceVolume"},
    {0x4558EC, "MusicVolume"},  {0x4558DC, "Option_Effects"}, {0x4558CC, "Option_Voice"},
    {0x4558BC, "Option_Music"}, {0x4558A8, "FullScreen"},
};

inline std::string binding_name(u32 i) { return "Key" + std::to_string(i); }

// The image: UI strings 1-43 that the entry loads, the texts of the game data, 12 binding
// records (keyboard codes with scan words) and the version format.
inline void fill_game_image(tov_test::game_image& img, const std::string& start_argument = "-start") {
  img.string(1, "Tov Test").string(2, "TovMainClass").string(3, "TOV.HLP").string(6, "no timer");
  img.string(17, "no graphics").string(19, "no memory");
  img.str(0x454F9C, "TovAux").str(0x454FD0, start_argument);
  img.str(0x455058, "Control Panel\\Desktop").str(0x45503C, "ScreenSaveActive").str(0x455020, "PowerOff");
  img.str(0x454FF4, "0").u32_at(0x454FFC, 2);
  for (const value_name& v : kValueNames) img.str(v.addr, v.text);
  img.str(0x455990, "%d.%d");
  for (u32 i = 0; i < kKeyBindings; ++i) {
    const u32 r = key_binding_at(i);
    img.str(r, "old").u32_at(r + 20, (0x10 + i) << 16 | (0x41 + i)).str(r + 28, binding_name(i));
  }
  img.install();
}

// wsprintfA and wvsprintfA: (buffer, format, arguments) formatted into the buffer.
inline u32 format_double(const std::vector<u32>& a) {
  char out[1024];
  const u32 n = hle_guest_format(out, sizeof out, guest_str(a[1]), a[2]);
  guest_copy_in(a[0], out, n + 1);
  return n;
}

// Doubles for everything of the window system, GDI, winmm and the platform shims that the
// entry and the settings call; plausible answers, each call logged.
inline void window_doubles(shim_doubles& d, u32 screen_w = 640, u32 screen_h = 480) {
  u32 atoms = 0xC000;
  d.answer("FindWindowA", 2, 0);
  d.replace("GetSystemMetrics", 1,
            [=](const std::vector<u32>& a) { return a[0] == 0 ? screen_w : screen_h; });
  d.answer("AdjustWindowRect", 3, 1);
  d.replace("GetKeyNameTextA", 3, [](const std::vector<u32>& a) {
    const std::string name = "Scan" + std::to_string((a[0] >> 16) & 0x7F);
    guest_copy_in(a[1], name.c_str(), name.size() + 1);
    return static_cast<u32>(name.size());
  });
  d.replace_cdecl("wsprintfA", 2, format_double);
  d.answer("RegFlushKey", 1, 0);
  d.answer("SystemParametersInfoA", 4, 1);
  d.answer("LoadIconA", 2, 0x1C000001);
  d.answer("LoadCursorA", 2, 0x1C000002);
  d.answer("GetStockObject", 1, 0x0DB00004);
  d.replace("RegisterClassA", 1, [atoms](const std::vector<u32>&) mutable { return ++atoms; });
  d.answer("CreateWindowExA", 12, kWindow);
  d.answer("ShowWindow", 2, 0);
  d.answer("UpdateWindow", 1, 1);
  d.answer("GetMenu", 1, kMenu);
  d.answer("DeleteMenu", 3, 1);
  d.answer("GetWindowPlacement", 2, 0);
  d.answer("SetForegroundWindow", 1, 1);
  d.answer("joyGetNumDevs", 0, 0);
  d.answer("joyGetDevCapsA", 3, 167);
  d.answer("joyGetPos", 2, 167);
  d.answer("timeBeginPeriod", 1, 0);
  d.answer("timeSetEvent", 5, 1);
  d.answer("CreateThread", 6, 0);
  d.answer("PostMessageA", 4, 1);
  d.answer("TranslateMessage", 1, 0);
  d.answer("DispatchMessageA", 1, 0);
  // The shutdown's calls.
  d.answer("WinHelpA", 4, 0);
  d.answer("timeKillEvent", 1, 0);
  d.answer("timeEndPeriod", 1, 0);
  d.answer("SelectObject", 2, 0);
  d.answer("DeleteObject", 1, 1);
  d.answer("DeleteDC", 1, 1);
  d.answer("DestroyWindow", 1, 1);
  d.answer("TerminateThread", 2, 0);
  d.answer("MessageBoxA", 4, 1);
  d.answer("GetActiveWindow", 0, 0);
  d.answer("GetForegroundWindow", 0, kWindow);
  d.answer("MoveWindow", 6, 1);
  d.answer("GetClientRect", 2, 1);
  d.answer("BitBlt", 9, 1);
  d.answer("IsWindow", 1, 0);
  d.answer("SelectPalette", 3, 0);
  d.answer("RealizePalette", 1, 0);
  d.answer("mciGetErrorStringA", 3, 0);
  d.answer("mciSendCommandA", 4, 0);
  // The display layer's calls.
  d.answer("SetStretchBltMode", 2, 3);
  d.answer("SetMenu", 2, 1);
  d.answer("IsIconic", 1, 0);
  d.answer("SetWindowPlacement", 2, 1);
  d.answer("GetWindowLongA", 2, 0x10CF0000);
  d.answer("SetWindowLongA", 3, 0);
  d.answer("GetUpdateRect", 3, 0);
  d.replace("wvsprintfA", 3, format_double);
}

// The effect bank that the entry loads, as an empty file.
inline void effect_bank_doubles(shim_doubles& d) {
  d.answer("CreateFileA", 7, 0x7A0000F0);
  d.answer("GetFileSize", 2, 0);
  d.answer("ReadFile", 5, 1);
  d.answer("CloseHandle", 1, 1);
}

// A test with a fake image (headers only) and the virtual clock behind the time functions.
class ClockedTest : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    image_ = std::make_unique<tov_test::game_image>();
    clock_ = std::make_unique<tov_test::virtual_clock>(doubles_);
  }
  // Made in SetUp, on the fresh address space and shim table.
  std::unique_ptr<tov_test::game_image> image_;
  shim_doubles doubles_;
  std::unique_ptr<tov_test::virtual_clock> clock_;
};

}  // namespace game_test
