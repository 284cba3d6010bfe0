/*
 * Turns host key events and controller state into the game's nine logical inputs. The event pump
 * reaches keyboard_event through hle_screen_key_hook, and the results leave through
 * g_host_input_links.gamepad_key. Controller state is instead pulled by tov_host_input_poll, which
 * answers just the thread that ran tov_host_input_init. Both paths share the per-key tables: the
 * hook fills them and a poll without focus empties them. Init must succeed before polling, and
 * shutdown undoes it.
 */
#include "runtime/input.h"

#include <cstring>

#include "platform/controller.h"
#include "platform/runtime.h"

int (*hle_screen_key_hook)(int scancode, int down) = nullptr;
int (*tov_input_key_filter)(int down, u32 virtual_key, u32 scan_code) = nullptr;
int (*tov_binding_key_filter)(int down, u32 virtual_key, u32 scan_code, int scancode) = nullptr;
tov_host_input_links g_host_input_links = {};

namespace {

// The logical inputs each held key produced when pressed (0 while up).
u32 g_keyboard_outputs[kInputScancodes];
// Keys consumed by a binding capture: their release is swallowed too.
u8 g_captured_keys[kInputScancodes];
int g_headless_mode = 0;
// The thread allowed to poll, told apart by the address of its own thread-local marker.
thread_local char t_thread_marker;
const char* g_owner = nullptr;
// Time of the last controller scan in wrapping milliseconds; compare it by unsigned subtraction.
u32 g_last_scan = 0;

constexpr u32 kScanIntervalMs = 1000;

struct builtin_key {
  int scancode;
  int input;
};
constexpr builtin_key kBuiltinKeys[] = {
    {TOV_SCANCODE_LEFT, 0}, {TOV_SCANCODE_RIGHT, 1}, {TOV_SCANCODE_UP, 2},
    {TOV_SCANCODE_DOWN, 3}, {TOV_SCANCODE_X, 4},     {TOV_SCANCODE_Z, 5},
    {TOV_SCANCODE_C, 6},    {TOV_SCANCODE_V, 7},     {TOV_SCANCODE_ESCAPE, 8},
};

// Virtual keys the game reads by default: swallowed when bound to nothing.
bool is_game_default_key(u32 vk) {
  // Letters are their ASCII capitals, so 67 is C. Arrow keys are absent, so an unbound arrow is
  // passed on.
  switch (vk) {
    case 13:
    case 27:
    case 32:
    case 67:
    case 86:
    case 88:
    case 90:
      return true;
    default:
      return false;
  }
}

u32 now_ms() { return static_cast<u32>(tov_runtime_time_us() / 1000); }

void gamepad_key(int input, int down) {
  if (g_host_input_links.gamepad_key) g_host_input_links.gamepad_key(input, down);
}

void clear_keys() {
  std::memset(g_keyboard_outputs, 0, sizeof g_keyboard_outputs);
  std::memset(g_captured_keys, 0, sizeof g_captured_keys);
}

}  // namespace

int tov_host_input_init(int headless) {
  if (tov_controller_init() != 0) return -1;
  // Set after the controller check, so a failed init leaves no owner and no hook installed.
  g_owner = &t_thread_marker;
  g_headless_mode = headless;
  g_last_scan = now_ms() - kScanIntervalMs;  // the first poll scans at once
  clear_keys();
  hle_screen_key_hook = keyboard_event;
  return 0;
}

// Returns 1 to consume the key. The order matters: a running capture comes first, then the binding
// filter, then the preferences, then the built-in keys.
int keyboard_event(int scancode, int down) {
  if (scancode < 0 || scancode >= kInputScancodes) return 0;
  u32 vk = 0, scan = 0;
  if (g_host_input_links.desktop_key_code) g_host_input_links.desktop_key_code(scancode, &vk, &scan);

  if (g_captured_keys[scancode]) {
    if (!down) g_captured_keys[scancode] = 0;
    return 1;
  }
  // A key that already drives an input is not offered for capture, so its release still reaches
  // the game.
  if (tov_binding_key_filter && g_keyboard_outputs[scancode] == 0 &&
      tov_binding_key_filter(down, vk, scan, scancode)) {
    g_captured_keys[scancode] = static_cast<u8>(down != 0);
    return 1;
  }

  if (g_host_input_links.prefs_valid && g_host_input_links.prefs_valid()) {
    u32 m = g_keyboard_outputs[scancode];
    if (down) {
      // A repeat reuses the stored mask, so the release matches the press even if bindings changed
      // meanwhile.
      if (m == 0 && g_host_input_links.controls_keyboard) m = g_host_input_links.controls_keyboard(vk);
      g_keyboard_outputs[scancode] = m;
    } else {
      g_keyboard_outputs[scancode] = 0;
    }
    for (int i = 0; i < kLogicalInputs; ++i) {
      const u32 bit = 1u << i;
      if (!(m & bit)) continue;
      if (down) {
        gamepad_key(i, 1);
      } else {
        // Another held key bound to the same input keeps it down.
        int held = 0;
        // This key's entry is already 0 here. If two held keys both give input 0, releasing one
        // finds bit 0 in the other and sends held = 1.
        for (u32 w : g_keyboard_outputs) held |= (w & bit) != 0;
        gamepad_key(i, held);
      }
    }
    if (m != 0) return 1;
    return is_game_default_key(vk) ? 1 : 0;
  }

  if (tov_input_key_filter && (scancode == TOV_SCANCODE_RETURN || scancode == TOV_SCANCODE_SPACE))
    return tov_input_key_filter(down, scancode == TOV_SCANCODE_RETURN ? 13 : 32, 0) != 0;
  for (const builtin_key& b : kBuiltinKeys) {
    if (b.scancode == scancode) {
      gamepad_key(b.input, down);
      return 1;
    }
  }
  return 0;
}

int tov_host_input_poll(tov_pad_state* out) {
  if (!g_owner || g_owner != &t_thread_marker) return 0;
  const u32 now = now_ms();
  const u32 just_disconnected = tov_controller_refresh() ? 1 : 0;
  // Backdating the last scan lets the check below look for a replacement controller within this
  // same poll.
  if (just_disconnected) g_last_scan = now - kScanIntervalMs;
  tov_controller_state pad;
  if (!tov_controller_read(&pad) && now - g_last_scan >= kScanIntervalMs) {
    g_last_scan = now;
    tov_controller_scan();
  }

  *out = {};
  if (g_headless_mode) {
    out->focused = 1;
  } else if (tov_keyboard_focused()) {
    out->focused = 1;
  } else {
    clear_keys();  // keys held while the window lost focus are forgotten
  }
  // Read again because the scan above may just have found a controller.
  out->connected = static_cast<u32>(tov_controller_read(&pad));
  out->just_disconnected = just_disconnected;
  out->buttons = pad.buttons;
  out->stick_x = pad.stick_x;
  out->stick_y = pad.stick_y;
  return 1;
}

int tov_host_input_key(int down, u32 virtual_key, u32 scan_code) {
  // A non-zero filter result is returned as it is and the key is not injected.
  if (tov_input_key_filter) {
    if (const int r = tov_input_key_filter(down, virtual_key, scan_code)) return r;
  }
  return g_host_input_links.input_key ? g_host_input_links.input_key(down, virtual_key, scan_code) : 0;
}

void tov_host_input_shutdown() {
  g_owner = nullptr;
  // A hook installed by someone else since init is left alone.
  if (hle_screen_key_hook == keyboard_event) hle_screen_key_hook = nullptr;
  tov_controller_shutdown();
}
