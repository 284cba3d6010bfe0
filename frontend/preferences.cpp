// Preferences, control bindings and the saved Options settings.
#include "frontend/preferences.h"

#include <cstdio>
#include <cstring>

#include "frontend/game_links.h"
#include "graphics/renderer.h"
#include "hle/screen/screen.h"
#include "runtime/advapi32.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "runtime/startup.h"

// Holds the player's bindings, volumes and video choices in the shared g_prefs, moves them to and
// from the emulated registry, and turns key and button presses into logical-key masks.
// tov_options_load lays down the defaults, then takes either the saved values or the game's own
// settings. tov_options_video_init comes after it, because it reads the loaded API and display
// mode, and it fills g_options_video with the choices to offer. Bindings read from the registry
// pass through tov_controls_bind, so they obey its clash rules. tov_options_save writes back the
// value names and packing that load_saved expects.
tov_preferences g_prefs;
tov_options_video g_options_video;
tov_game_links g_game_links;
int (*tov_controls_menu_hook)() = nullptr;

const char* const kActionLabels[kControlActions] = {"Tongue Lash", "Hurl",  "Tailwhip", "Jump",
                                                    "Run",         "Pause", "Confirm",  "Back"};
// Indexed by action, in step with kActionLabels. Two actions with the same destination, such as
// Tongue Lash and Hurl, may share a key or button; tov_controls_bind relies on this table to tell.
const u32 kActionDestinations[kControlActions] = {TOV_KEY_C, TOV_KEY_C,      TOV_KEY_Z, TOV_KEY_X,
                                                  TOV_KEY_V, TOV_KEY_ESCAPE, TOV_KEY_X, TOV_KEY_ESCAPE};

namespace {

// Rows follow the action order, each as virtual key, scan code, pad button. Confirm repeats Jump's
// X and Back repeats Tongue Lash's C, which is allowed because gameplay and menu actions are
// checked for clashes separately.
constexpr tov_control_binding kDefaultBindings[kControlActions] = {
    {0x43, 0x2E, 0x20}, {0x43, 0x2E, 0x20},  {0x5A, 0x2C, 0x40}, {0x58, 0x2D, 0x10},
    {0x56, 0x2F, 0x80}, {0x1B, 0x01, 0x100}, {0x58, 0x2D, 0x10}, {0x43, 0x2E, 0x20},
};

constexpr const char* kOptionsKey = "Software\\TovRecomp\\Options";
constexpr const char* kGameKey = "Software\\Dorizavov\\Games\\TOV";
constexpr const char* kInvalidLine =
    "[options] saved Options settings are invalid or unavailable in this build\n";

// The "API" setting is saved as an index into this table, so reordering it would change what an
// existing save means. kApiLabels must keep the same order.
constexpr const char* kApiNames[kApiCount] = {"auto",     "vulkan",     "metal",     "opengl",
                                              "opengles", "direct3d11", "direct3d12"};
constexpr const char* kApiLabels[kApiCount] = {"Auto",      "Vulkan",      "Metal",      "OpenGL",
                                               "OpenGL ES", "Direct3D 11", "Direct3D 12"};

constexpr u32 kVkEnter = 13, kVkEscape = 27, kVkSpace = 32;
constexpr u32 kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40;
constexpr u32 kVkF11 = 122, kVkF12 = 123;
// The low four button bits. tov_controls_gamepad strips them, and tov_controls_bind refuses codes
// below 16, so no action can sit on a direction.
constexpr u32 kPadDirections = 0xF;

constexpr u32 kErrorFileNotFound = 2;
constexpr u32 kErrorInvalidData = 13;
constexpr u32 kErrorMoreData = 234;

// Returns the state to all zeros, so valid and ready read 0 until tov_preferences_reset and
// tov_options_video_init run again. g_game_links is left as it is.
void prefs_forget() {
  g_prefs = {};
  g_options_video = {};
  tov_controls_menu_hook = nullptr;
}
TOV_ON_RESET(prefs_forget);

u32 bit(u32 n) { return 1u << n; }

// HKEY_LOCAL_MACHINE on a Windows 9x family (GetVersion bit 31), else HKEY_CURRENT_USER.
u32 registry_root() {
  const u32 version = hle_call_guest(hle_resolve_required("GetVersion"));
  return (version & 0x80000000u) ? kRegLocalMachine : kRegCurrentUser;
}

// One REG_DWORD through the emulated registry functions, called as the game calls them: 1 and
// the value, 0 when the key or value does not exist, -1 after a line.
int read_setting(u32 root, const char* path, const char* name, u32* out) {
  // Scratch space on the guest stack: four 4-byte words, then the path, then the name, both with
  // their terminators. For kOptionsKey and "Renderer" that is 16 + 27 + 9 = 52 bytes of the 256.
  constexpr u32 kArea = 256;
  constexpr u32 kTexts = 16;  // key handle, type, data, size
  const size_t path_len = std::strlen(path) + 1, name_len = std::strlen(name) + 1;
  if (kTexts + path_len + name_len > kArea) hle_fatal("registry value name %s is too long", name);
  mach_enter();
  const u32 saved_esp = g_esp;
  const u32 area = (g_esp - kArea) & ~15u;
  // The stack pointer moves below the scratch area so that whatever the guest calls push cannot
  // overwrite the words and texts. It must be restored before leaving.
  g_esp = area;
  const u32 key_word = area, type_word = area + 4, data_word = area + 8, size_word = area + 12;
  const u32 path_text = area + kTexts, name_text = path_text + static_cast<u32>(path_len);
  guest_copy_in(path_text, path, path_len);
  guest_copy_in(name_text, name, name_len);
  wr32(key_word, 0);
  int result = 0;
  u32 error = hle_call_guest(hle_resolve_required("RegOpenKeyA"), {root, path_text, key_word});
  if (error == 0) {
    const u32 key = rd32(key_word);
    wr32(type_word, 0);
    wr32(data_word, 0);
    // The size word works both ways: it goes in as the room available and comes back as the size
    // found, which is checked below.
    wr32(size_word, 4);
    error = hle_call_guest(hle_resolve_required("RegQueryValueExA"),
                           {key, name_text, 0, type_word, data_word, size_word});
    if (error == 0 && (rd32(type_word) != static_cast<u32>(kRegDword) || rd32(size_word) != 4))
      error = kErrorInvalidData;
    if (error == kErrorMoreData) error = kErrorInvalidData;  // a value of another size
    if (error == 0) {
      *out = rd32(data_word);
      result = 1;
    }
    // Closed even when the query failed. The result is ignored so that error still describes the
    // query.
    hle_call_guest(hle_resolve_required("RegCloseKey"), {key});
  }
  g_esp = saved_esp;
  mach_leave();
  // A missing key and a missing value both end here as 0 without a message. *out is written only
  // on success, so a caller can preset it with a default.
  if (result == 1 || error == kErrorFileNotFound) return result;
  std::fprintf(stderr, "[options] cannot read %s\\%s (error %u)\n", path, name, error);
  return -1;
}

// Rebinds every action in order (key, then pad) from the given bindings; 0, or -1 at the first
// refusal (the bindings are then partly set).
int rebind_all(const tov_control_binding (&from)[kControlActions]) {
  // Cleared first so that new bindings are checked only against each other. Otherwise swapping the
  // Jump and Tailwhip keys would fail, as the first rebind would meet the other's old key.
  for (tov_control_binding& b : g_prefs.bindings) b = {};
  for (u32 a = 0; a < kControlActions; ++a) {
    if (tov_controls_bind(a, 0, from[a].key, from[a].scan) != 0) return -1;
    if (tov_controls_bind(a, 1, from[a].pad, 0) != 0) return -1;
  }
  return 0;
}

// The name of a game key value, read from its binding record (at most 31 characters).
void game_key_name(u32 i, char* out) {
  u32 n = 0;
  const u32 at = g_game_links.key_word[i] + kGameKeyNameOffset;
  // A zero link or an unreadable record gives an empty name, which migrate_game_settings takes as
  // "keep the default key".
  if (g_game_links.key_word[i] == 0 || !guest_span_ok(at, kGameKeyNameSize)) {
    out[0] = '\0';
    return;
  }
  for (; n + 1 < kGameKeyNameSize; ++n) {
    const char c = static_cast<char>(rd8(at + n));
    if (c == '\0') break;
    out[n] = c;
  }
  out[n] = '\0';
}

// First run of this host: the game's own switches and four keys. A key set the binding rules
// refuse keeps the host defaults.
int migrate_game_settings(u32 root) {
  for (u32 i = 0; i < kVolumes; ++i) {
    static constexpr const char* kNames[kVolumes] = {"Option_Effects", "Option_Voice", "Option_Music"};
    // Preset to on, so a switch the game never stored becomes volume 100.
    u32 on = 1;
    if (read_setting(root, kGameKey, kNames[i], &on) < 0) return -1;
    g_prefs.volume[i] = on ? 100 : 0;
  }
  // Maps the game's four keys to Tongue Lash, Tailwhip, Jump and Run. Pause, Confirm and Back keep
  // the host defaults.
  static constexpr u32 kActionOfKey[4] = {0, 2, 3, 4};
  tov_control_binding wanted[kControlActions];
  std::memcpy(wanted, kDefaultBindings, sizeof wanted);
  for (u32 i = 0; i < 4; ++i) {
    const u32 action = kActionOfKey[i];
    // Scan code in the high half, virtual key in the low half: Jump's default 0x58 with scan 0x2D
    // packs to 0x002D0058. It stays in place when the registry has no value.
    u32 value = kDefaultBindings[action].key | kDefaultBindings[action].scan << 16;
    char name[kGameKeyNameSize];
    game_key_name(i, name);
    if (name[0] && read_setting(root, kGameKey, name, &value) < 0) return -1;
    wanted[action].key = value & 0xFFFF;
    wanted[action].scan = (value >> 16) & 0xFF;
  }
  wanted[1] = wanted[0];  // Hurl follows Tongue Lash
  if (rebind_all(wanted) != 0) {
    std::fputs("[options] the game's key settings clash with the host's bindings; the host defaults stay\n",
               stderr);
    // The defaults have to satisfy tov_controls_bind at all times; a change to kDefaultBindings or
    // to the rules that breaks this stops the program here.
    if (rebind_all(kDefaultBindings) != 0) hle_fatal("default control bindings refused");
  }
  return 0;
}

// "Version" 1: every value is required and checked.
int load_saved(u32 root) {
  tov_control_binding wanted[kControlActions];
  char name[16];
  for (u32 a = 0; a < kControlActions; ++a) {
    u32 key = 0, pad = 0;
    std::snprintf(name, sizeof name, "Key%u", a);
    // Anything but 1 fails, so a missing value is as invalid as an unreadable one.
    if (read_setting(root, kOptionsKey, name, &key) != 1) return -1;
    std::snprintf(name, sizeof name, "Pad%u", a);
    if (read_setting(root, kOptionsKey, name, &pad) != 1) return -1;
    // The scan half is not masked here; tov_controls_bind refuses one of 256 or more.
    wanted[a] = {key & 0xFFFF, key >> 16, pad};
  }
  for (u32 i = 0; i < kVolumes; ++i) {
    std::snprintf(name, sizeof name, "Volume%u", i);
    if (read_setting(root, kOptionsKey, name, &g_prefs.volume[i]) != 1 || g_prefs.volume[i] > 100) return -1;
  }
  static constexpr const char* kVideo[6] = {"Renderer", "API", "Display", "Width", "Height", "Triple"};
  u32 v[6];
  for (u32 i = 0; i < 6; ++i) {
    if (read_setting(root, kOptionsKey, kVideo[i], &v[i]) != 1) return -1;
  }
  const bool renderer_unset = v[0] == 0xFFFFFFFFu;  // as the menu saves "not set"
  // The upper bound is tested before the cast, so a huge stored number cannot turn into a negative
  // index.
  if (!renderer_unset && (v[0] > 8192 || !tov_renderer_available(static_cast<i32>(v[0])))) return -1;
  if (v[1] >= kApiCount || v[2] > 2 || v[5] > 1) return -1;
  // Only 0 by 0 means automatic. A pair with a single zero still has to pass the size check.
  const bool automatic = v[3] == 0 && v[4] == 0;
  if (!automatic && (v[3] > 8192 || v[4] > 8192 || !tov_renderer_valid_size(v[3], v[4]))) return -1;
  g_prefs.renderer = renderer_unset ? -1 : static_cast<i32>(v[0]);
  g_prefs.api = v[1];
  g_prefs.display = v[2];
  g_prefs.width = v[3];
  g_prefs.height = v[4];
  g_prefs.triple = v[5];
  // Bindings are applied last, after every other value has passed.
  return rebind_all(wanted);
}

bool is_arrow(u32 vk) { return vk >= kVkLeft && vk <= kVkDown; }

// Expects one of the four arrow codes, hence Down as the default. The host order is left, up,
// right, down while the logical order is left, right, up, down, so a plain subtraction would not
// do.
u32 arrow_key(u32 vk) {
  switch (vk) {
    case kVkLeft:
      return bit(TOV_KEY_LEFT);
    case kVkUp:
      return bit(TOV_KEY_UP);
    case kVkRight:
      return bit(TOV_KEY_RIGHT);
    default:
      return bit(TOV_KEY_DOWN);
  }
}

}  // namespace

void tov_preferences_reset() {
  g_prefs = {};
  g_prefs.valid = 1;
  std::memcpy(g_prefs.bindings, kDefaultBindings, sizeof g_prefs.bindings);
  for (u32& v : g_prefs.volume) v = 100;
  g_prefs.renderer = -1;
  // Starts borderless fullscreen when there is exactly one display, otherwise in a window.
  g_prefs.display = tov_video_display_count() == 1 ? 1 : 0;
  g_prefs.running_renderer = -1;
}

// A missing "Version" is what marks a first run. Migration only fills g_prefs; once
// tov_options_save has written the version, later starts go through load_saved instead.
int tov_options_load() {
  tov_preferences_reset();
  const u32 root = registry_root();
  u32 version = 0;
  const int found = read_setting(root, kOptionsKey, "Version", &version);
  if (found < 0) return -1;
  if (found == 0) return migrate_game_settings(root);
  if (version != 1 || load_saved(root) != 0) {
    std::fputs(kInvalidLine, stderr);
    return -1;
  }
  return 0;
}

int tov_options_video_init(int renderer, int width, int height) {
  tov_options_video& v = g_options_video;
  v = {};
  v.start_api = g_prefs.api;
  g_prefs.renderer = renderer;
  g_prefs.running_renderer = renderer;
  // Only what this build has is offered; bgfx, the one renderer with a choice of graphics API,
  // is never built here.
  for (i32 k = 0; k < TOV_RENDERER_KINDS; ++k) {
    // Both tests are needed: the first accepts the renderer number, the second says whether this
    // build contains it.
    if (tov_renderer_available(k) && tov_renderer_built[k]) v.backends[v.backend_count++] = {k, 0};
  }
  int dw = 0, dh = 0;
  if (tov_video_desktop(&dw, &dh) != 0 || dw <= 0 || dh <= 0) return -1;
  v.resolution_count = tov_options_resolutions(dw, dh, v.resolutions);
  u32 w = static_cast<u32>(width), h = static_cast<u32>(height);
  // Only the width is tested for automatic; the default then replaces both sides.
  if (width == 0 && tov_preferences_default_size(dw, dh, &w, &h) != 0) return -1;
  v.width = v.start_width = w;
  v.height = v.start_height = h;
  // The size the game plays at: start-up reads it back, and the Options menu shows it as current.
  g_prefs.width = w;
  g_prefs.height = h;
  char message[256];
  if (tov_video_display(static_cast<int>(g_prefs.display), message, sizeof message) != 0) {
    std::fprintf(stderr, "[options] %s\n", message);
    return -1;
  }
  // Set last, so any earlier failure leaves ready at 0.
  v.ready = 1;
  return 0;
}

u32 tov_options_resolutions(int desktop_w, int desktop_h, tov_render_size* out) {
  u32 count = 0;
  auto add = [&](u32 w, u32 h) {
    if (!tov_renderer_valid_size(w, h)) return;
    for (u32 i = 0; i < count; ++i) {
      // One entry per height, the first one winning. On a 1920x1080 desktop the closing add(dw,
      // dh) is dropped because 1080 is already listed.
      if (out[i].height == h) return;
    }
    if (count < kMaxResolutions) out[count++] = {w, h};
  };
  if (desktop_w <= 0 || desktop_h <= 0) return 0;
  const u32 dw = static_cast<u32>(desktop_w), dh = static_cast<u32>(desktop_h);
  static constexpr u32 kHeights[] = {240, 360, 480, 720, 1080, 1440, 2160};
  for (u32 h : kHeights) {
    // Width is rounded to the nearest pixel: for 1920x1080, height 480 gives (921600 + 540) / 1080
    // = 853. Height 240 is tried even on a smaller desktop. The 64-bit product avoids wrapping on
    // large widths.
    if (h == 240 || h <= dh) add(static_cast<u32>((u64{h} * dw + dh / 2) / dh), h);
  }
  // Adds odd desktop heights such as 768. Seven fixed heights plus this one make eight, which is
  // exactly kMaxResolutions.
  add(dw, dh);
  return count;
}

int tov_options_save() {
  const u32 root = registry_root();
  static constexpr const char* kSwitches[kVolumes] = {"Option_Effects", "Option_Voice", "Option_Music"};
  // The game's switches are read from its own memory at this moment, not derived from the host
  // volumes.
  for (u32 i = 0; i < kVolumes; ++i)
    hle_reg_set_dword(root, kGameKey, kSwitches[i], rd32(g_game_links.option_switch[i]));
  hle_reg_set_dword(root, kOptionsKey, "Version", 1);
  char name[16];
  for (u32 a = 0; a < kControlActions; ++a) {
    const tov_control_binding& b = g_prefs.bindings[a];
    std::snprintf(name, sizeof name, "Key%u", a);
    hle_reg_set_dword(root, kOptionsKey, name, b.scan << 16 | b.key);
    std::snprintf(name, sizeof name, "Pad%u", a);
    hle_reg_set_dword(root, kOptionsKey, name, b.pad);
  }
  for (u32 i = 0; i < kVolumes; ++i) {
    std::snprintf(name, sizeof name, "Volume%u", i);
    hle_reg_set_dword(root, kOptionsKey, name, g_prefs.volume[i]);
  }
  // An unset renderer, -1, is stored as 0xFFFFFFFF, the value load_saved recognises.
  hle_reg_set_dword(root, kOptionsKey, "Renderer", static_cast<u32>(g_prefs.renderer));
  hle_reg_set_dword(root, kOptionsKey, "API", g_prefs.api);
  hle_reg_set_dword(root, kOptionsKey, "Display", g_prefs.display);
  hle_reg_set_dword(root, kOptionsKey, "Width", g_prefs.width);
  hle_reg_set_dword(root, kOptionsKey, "Height", g_prefs.height);
  hle_reg_set_dword(root, kOptionsKey, "Triple", g_prefs.triple);
  // Success is 1 here and failure 0, unlike the 0 and -1 of the loading functions.
  if (hle_reg_flush() != 0) {
    std::fputs("[options] cannot save Options settings\n", stderr);
    return 0;
  }
  return 1;
}

int tov_controls_menu() { return tov_controls_menu_hook && tov_controls_menu_hook() ? 1 : 0; }

// Arrows work the same in play and in menus and cannot be rebound. Otherwise only the current
// group of actions is searched, and all matches are combined: C in play hits Tongue Lash and Hurl,
// both giving 0x40.
u32 tov_controls_keyboard(u32 vk) {
  if (is_arrow(vk)) return arrow_key(vk);
  u32 mask = 0;
  const bool menu = tov_controls_menu();
  const u32 first = menu ? kMenuActionFirst : 0, end = menu ? kControlActions : kMenuActionFirst;
  for (u32 a = first; a < end; ++a) {
    if (g_prefs.bindings[a].key == vk) mask |= bit(kActionDestinations[a]);
  }
  if (menu) {
    // Fixed menu keys that work alongside the player's bindings, so menus stay usable whatever
    // Confirm and Back are set to.
    if (vk == kVkEnter || vk == kVkSpace) mask |= bit(TOV_KEY_X);
    if (vk == kVkEscape) mask |= bit(TOV_KEY_ESCAPE);
  }
  return mask;
}

// Accepts several buttons at once. With the defaults in play, 0x30 gives C from button 0x20 and X
// from 0x10, a mask of 0x50.
u32 tov_controls_gamepad(u32 buttons) {
  buttons &= ~kPadDirections;
  if (buttons == 0) return 0;
  u32 mask = 0;
  const bool menu = tov_controls_menu();
  const u32 first = menu ? kMenuActionFirst : 0, end = menu ? kControlActions : kMenuActionFirst;
  for (u32 a = first; a < end; ++a) {
    if (g_prefs.bindings[a].pad & buttons) mask |= bit(kActionDestinations[a]);
  }
  return mask;
}

int tov_controls_bind(u32 action, int is_pad, u32 code, u32 scan) {
  if (action >= kControlActions || code == 0) return -1;
  if (!is_pad) {
    // Arrows already have a fixed meaning, and F11 and F12 are refused for every action.
    if (code >= 256 || scan >= 256 || is_arrow(code) || code == kVkF11 || code == kVkF12) return -1;
    // In menus Esc always presses Escape, and Enter and Space always press X. Binding them to the
    // opposite action would make one key both confirm and go back.
    if (action == 6 && code == kVkEscape) return -1;
    if (action == 7 && (code == kVkEnter || code == kVkSpace)) return -1;
  } else if (code < 16 || code > 2048 || (code & (code - 1)) != 0) {
    // A pad code must be a single bit from 16 to 2048. For two buttons, 48 & 47 leaves 32, so the
    // pair is refused.
    return -1;
  }
  const u32 first = action < kMenuActionFirst ? 0 : kMenuActionFirst;
  const u32 end = action < kMenuActionFirst ? kMenuActionFirst : kControlActions;
  for (u32 a = first; a < end; ++a) {
    if (a == action || kActionDestinations[a] == kActionDestinations[action]) continue;
    const tov_control_binding& b = g_prefs.bindings[a];
    // A clash returns before anything is written, so the old binding survives a refusal.
    if ((is_pad ? b.pad : b.key) == code) return -1;
  }
  tov_control_binding& b = g_prefs.bindings[action];
  if (is_pad) {
    b.pad = code;
  } else {
    b.key = code;
    b.scan = scan;
  }
  return 0;
}

// Expects a single button bit; zero or a combination gives "?".
const char* tov_controls_button_name(u32 mask) {
  switch (mask) {
    case 16:
      return "A";
    case 32:
      return "B";
    case 64:
      return "X";
    case 128:
      return "Y";
    case 256:
      return "Start";
    case 512:
      return "Back";
    case 1024:
      return "L";
    case 2048:
      return "R";
    default:
      return "?";
  }
}

void tov_controls_key_name(u32 vk, char* buffer, size_t size) {
  const char* named = nullptr;
  switch (vk) {
    case 8:
      named = "Bksp";
      break;
    case 9:
      named = "Tab";
      break;
    case 13:
      named = "Enter";
      break;
    case 16:
      named = "Shift";
      break;
    case 17:
      named = "Ctrl";
      break;
    case 18:
      named = "Alt";
      break;
    case 27:
      named = "Esc";
      break;
    case 32:
      named = "Space";
      break;
    default:
      break;
  }
  if (named) {
    std::snprintf(buffer, size, "%s", named);
  } else if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
    std::snprintf(buffer, size, "%c", static_cast<char>(vk));
  } else if (vk >= 112 && vk <= 121) {
    // Virtual keys 112 to 121 are F1 to F10. F11 and F12 cannot be bound, so they get no name
    // here.
    std::snprintf(buffer, size, "F%u", vk - 111);
  } else {
    std::snprintf(buffer, size, "%02X", vk);
  }
}

const char* tov_api_name(u32 index) { return index < kApiCount ? kApiNames[index] : nullptr; }
const char* tov_api_label(u32 index) { return index < kApiCount ? kApiLabels[index] : nullptr; }

// Says only that the number is an acceptable choice, not that the build includes that renderer;
// tov_options_video_init checks that as well.
int tov_renderer_available(i32 index) { return index >= 0 && index <= 4 && index != TOV_RENDERER_PVR; }

int tov_preferences_default_size(int desktop_w, int desktop_h, u32* out_w, u32* out_h) {
  if (desktop_w <= 0 || desktop_h <= 0) return -1;
  // Adding half the height rounds to the nearest pixel: 1920x1080 gives (460800 + 540) / 1080 =
  // 427.
  const u64 w = (u64{static_cast<u32>(desktop_w)} * 240 + static_cast<u32>(desktop_h) / 2) /
                static_cast<u32>(desktop_h);
  // On failure the outputs are left untouched. The upper limit matches the one load_saved puts on
  // a stored width.
  if (w < 1 || w > 8192) return -1;
  *out_w = static_cast<u32>(w);
  *out_h = 240;
  return 0;
}

// The platform is bit 0 of a flag set, so tov_options_platform_matches gives 1 for flags 3 and 0
// for flags 2.
int tov_options_platform() { return 1; }
int tov_options_platform_matches(u32 flags) { return static_cast<int>(flags & 1); }
