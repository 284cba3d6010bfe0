#include "game/platform/settings.h"

#include <cstring>

#include "game/platform/app_words.h"
#include "game/platform/crt.h"
#include "runtime/advapi32.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/win32_records.h"

namespace {

constexpr u32 kOverlappedWindow = 0xCF0000;
constexpr u32 kVersionTextSize = 64;
constexpr u32 kDialogTextSize = 24;
constexpr u32 kKeyNameSize = 15;
constexpr const char kSettingsKey[] = "Software\\Dorizavov\\Games\\TOV";

// Value names of the game data, in reading order where they are not a binding's.
constexpr u32 name_version = 0x455968;
constexpr u32 name_dialog_text = 0x45595C;
constexpr u32 name_joystick = 0x455954;
constexpr u32 name_width = 0x455944;
constexpr u32 name_height = 0x455934;
constexpr u32 name_left = 0x455928;
constexpr u32 name_top = 0x45591C;
constexpr u32 name_effects_volume = 0x45590C;
constexpr u32 name_voice_volume = 0x4558FC;
constexpr u32 name_music_volume = 0x4558EC;
constexpr u32 name_option_effects = 0x4558DC;
constexpr u32 name_option_voice = 0x4558CC;
constexpr u32 name_option_music = 0x4558BC;
constexpr u32 name_fullscreen = 0x4558A8;
constexpr u32 version_format = 0x455990;

u32 settings_root() {
  return (win32_call<"GetVersion">() & 0x80000000u) ? kRegLocalMachine : kRegCurrentUser;
}

// Scratch space for one call's records; released when it goes out of scope.
struct scratch_scope {
  u32 mark = hle_scratch_mark();
  ~scratch_scope() { hle_scratch_release(mark); }
  u32 take(u32 n) {
    const u32 a = hle_scratch(n);
    guest_fill(a, 0, n);
    return a;
  }
};

// The key opened (or created) below the root chosen from GetVersion; 0 when it cannot be.
template <bool Create>
u32 open_settings_key() {
  scratch_scope s;
  const u32 path = hle_scratch_copy(kSettingsKey, sizeof kSettingsKey);
  const u32 out = s.take(4);
  if (Create)
    win32_call<"RegCreateKeyA">(settings_root(), path, out);
  else
    win32_call<"RegOpenKeyA">(settings_root(), path, out);
  return rd32(out);
}

// Copies a stored value of the wanted type into dest. A value of another type, of another
// size (a DWORD) or larger than the room (a text) is taken as absent: dest is left as it was
// and nothing past the stored data is read.
bool query(u32 key, u32 name, u32 type, u32 room, u32 dest) {
  scratch_scope s;
  const u32 type_out = s.take(4);
  const u32 size_io = s.take(4);
  const u32 data = s.take(room + 1);
  wr32(size_io, room);
  if (win32_call<"RegQueryValueExA">(key, name, 0, type_out, data, size_io) != 0) return false;
  const u32 size = rd32(size_io);
  if (rd32(type_out) != type || size > room || (type == kRegDword && size != 4)) return false;
  for (u32 i = 0; i < size; ++i) wr8(dest + i, rd8(data + i));
  return true;
}

bool query_dword(u32 key, u32 name, u32 dest) { return query(key, name, kRegDword, 4, dest); }

void set_dword(u32 key, u32 name, u32 value) {
  scratch_scope s;
  const u32 data = s.take(4);
  wr32(data, value);
  win32_call<"RegSetValueExA">(key, name, 0, kRegDword, data, 4);
}

struct placement {
  i32 left, top, width, height;
};

// A 320 x 224 client area centred on the screen as if it were 320 x 240.
placement default_placement() {
  scratch_scope s;
  const u32 r = s.take(sizeof(RECT));
  RECT* rect = guest_rec<RECT>(r);
  rect->left = (static_cast<i32>(win32_call<"GetSystemMetrics">(0)) - 320) / 2;
  rect->top = (static_cast<i32>(win32_call<"GetSystemMetrics">(1)) - 240) / 2;
  rect->right = rect->left + 320;
  rect->bottom = rect->top + 224;
  win32_call<"AdjustWindowRect">(r, kOverlappedWindow, 1);
  const i32 outer = rect->right - rect->left;
  window_border_width = (outer - 320) / 2;
  return {rect->left - window_border_width, rect->top, outer, rect->bottom - rect->top};
}

void apply(const placement& p) {
  window_left = p.left;
  window_top = p.top;
  window_width = p.width;
  window_height = p.height;
}

}  // namespace

void settings_load() {
  const u32 key = open_settings_key<false>();

  settings_version = 1.0;
  {
    scratch_scope s;
    const u32 text = s.take(kVersionTextSize + 1);  // a stored text may fill all 64 bytes
    if (query(key, name_version, kRegSz, kVersionTextSize, text) && rd8(text) != 0)
      settings_version = crt_atof(text);
  }
  query(key, name_dialog_text, kRegSz, kDialogTextSize, dialog_info_text);

  for (u32 i = 0; i < kKeyBindings; ++i) {
    const u32 record = key_binding_at(i);
    query_dword(key, record + offsetof(key_binding, value_name), record + offsetof(key_binding, code));
    // The text names the current key even when nothing was stored.
    if (i < kKeyboardBindings) {
      const u32 code = rd32(record + offsetof(key_binding, code));
      win32_call<"GetKeyNameTextA">(code & 0xFFFF0000u, record + offsetof(key_binding, text), kKeyNameSize);
    }
  }

  joystick_id = 0;
  query_dword(key, name_joystick, joystick_id.addr);
  if (joystick_id != 0 && joystick_id != 0xFFFFFFFFu) joystick_id = 0xFFFFFFFFu;

  const placement fallback = default_placement();
  apply(fallback);
  query_dword(key, name_width, window_width.addr);
  query_dword(key, name_height, window_height.addr);
  query_dword(key, name_left, window_left.addr);
  query_dword(key, name_top, window_top.addr);
  // Only the right and bottom edges are checked against the screen.
  if (window_left + window_width > static_cast<i32>(win32_call<"GetSystemMetrics">(0)) ||
      window_top + window_height > static_cast<i32>(win32_call<"GetSystemMetrics">(1)))
    apply(fallback);

  effects_volume = 100;
  voice_volume = 100;
  music_volume = 80;
  query_dword(key, name_effects_volume, effects_volume.addr);
  query_dword(key, name_voice_volume, voice_volume.addr);
  query_dword(key, name_music_volume, music_volume.addr);

  option_effects = 1;
  option_voice = 1;
  option_music = 1;
  query_dword(key, name_option_effects, option_effects.addr);
  query_dword(key, name_option_voice, option_voice.addr);
  query_dword(key, name_option_music, option_music.addr);

  fullscreen_at_exit = 1;
  query_dword(key, name_fullscreen, fullscreen_at_exit.addr);

  win32_call<"RegCloseKey">(key);
}

void settings_save() {
  const u32 key = open_settings_key<true>();
  {
    scratch_scope s;
    const u32 text = s.take(kVersionTextSize);
    const u32 length = win32_call<"wsprintfA">(text, version_format, 1, 0);
    win32_call<"RegSetValueExA">(key, name_version, 0, kRegSz, text, length + 1);
  }
  for (u32 i = 0; i < kKeyBindings; ++i) {
    const u32 record = key_binding_at(i);
    set_dword(key, record + offsetof(key_binding, value_name), rd32(record + offsetof(key_binding, code)));
  }
  set_dword(key, name_joystick, joystick_id);
  if (main_window != 0) {
    // The window's own normal rectangle, also while it is minimised; zeros when unknown.
    scratch_scope s;
    const u32 wp = s.take(sizeof(WINDOWPLACEMENT));
    WINDOWPLACEMENT* p = guest_rec<WINDOWPLACEMENT>(wp);
    p->length = sizeof(WINDOWPLACEMENT);
    win32_call<"GetWindowPlacement">(main_window.get(), wp);
    const RECT r = p->rcNormalPosition;
    set_dword(key, name_width, static_cast<u32>(r.right - r.left));
    set_dword(key, name_height, static_cast<u32>(r.bottom - r.top));
    set_dword(key, name_left, static_cast<u32>(r.left));
    set_dword(key, name_top, static_cast<u32>(r.top));
  }
  set_dword(key, name_effects_volume, effects_volume);
  set_dword(key, name_voice_volume, voice_volume);
  set_dword(key, name_music_volume, music_volume);
  set_dword(key, name_option_effects, option_effects);
  set_dword(key, name_option_voice, option_voice);
  set_dword(key, name_option_music, option_music);
  set_dword(key, name_fullscreen, fullscreen_at_exit);
  win32_call<"RegFlushKey">(key);
  win32_call<"RegCloseKey">(key);
}
