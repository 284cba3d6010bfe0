#include "runtime/input.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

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
SDL_GameController* g_controller = nullptr;
u32 g_last_scan = 0;

constexpr u32 kScanIntervalMs = 1000;

struct builtin_key {
  SDL_Scancode scancode;
  int input;
};
constexpr builtin_key kBuiltinKeys[] = {
    {SDL_SCANCODE_LEFT, 0}, {SDL_SCANCODE_RIGHT, 1}, {SDL_SCANCODE_UP, 2},
    {SDL_SCANCODE_DOWN, 3}, {SDL_SCANCODE_X, 4},     {SDL_SCANCODE_Z, 5},
    {SDL_SCANCODE_C, 6},    {SDL_SCANCODE_V, 7},     {SDL_SCANCODE_ESCAPE, 8},
};

struct pad_button {
  SDL_GameControllerButton button;
  u32 bit;
};
constexpr pad_button kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, TOV_PAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, TOV_PAD_RIGHT},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, TOV_PAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, TOV_PAD_DOWN},
    {SDL_CONTROLLER_BUTTON_A, TOV_PAD_A},
    {SDL_CONTROLLER_BUTTON_B, TOV_PAD_B},
    {SDL_CONTROLLER_BUTTON_X, TOV_PAD_X},
    {SDL_CONTROLLER_BUTTON_Y, TOV_PAD_Y},
    {SDL_CONTROLLER_BUTTON_START, TOV_PAD_START},
    {SDL_CONTROLLER_BUTTON_BACK, TOV_PAD_BACK},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, TOV_PAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, TOV_PAD_RIGHT_SHOULDER},
};

// Virtual keys the game reads by default: swallowed when bound to nothing.
bool is_game_default_key(u32 vk) {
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

void scan_for_controller() {
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (!c) {
      std::fprintf(stderr, "[gamepad] cannot open controller %d: %s\n", i, SDL_GetError());
      continue;
    }
    const char* name = SDL_GameControllerName(c);
    std::fprintf(stderr, "[gamepad] connected: %s\n", name ? name : "");
    g_controller = c;
    return;
  }
}

}  // namespace

int tov_host_input_init(int headless) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "[gamepad] cannot initialize controllers: %s\n", SDL_GetError());
    return -1;
  }
  g_owner = &t_thread_marker;
  g_headless_mode = headless;
  g_last_scan = now_ms() - kScanIntervalMs;  // the first poll scans at once
  clear_keys();
  hle_screen_key_hook = keyboard_event;
  return 0;
}

int keyboard_event(int scancode, int down) {
  if (scancode < 0 || scancode >= kInputScancodes) return 0;
  u32 vk = 0, scan = 0;
  if (g_host_input_links.desktop_key_code) g_host_input_links.desktop_key_code(scancode, &vk, &scan);

  if (g_captured_keys[scancode]) {
    if (!down) g_captured_keys[scancode] = 0;
    return 1;
  }
  if (tov_binding_key_filter && g_keyboard_outputs[scancode] == 0 &&
      tov_binding_key_filter(down, vk, scan, scancode)) {
    g_captured_keys[scancode] = static_cast<u8>(down != 0);
    return 1;
  }

  if (g_host_input_links.prefs_valid && g_host_input_links.prefs_valid()) {
    u32 m = g_keyboard_outputs[scancode];
    if (down) {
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
        for (u32 w : g_keyboard_outputs) held |= (w & bit) != 0;
        gamepad_key(i, held);
      }
    }
    if (m != 0) return 1;
    return is_game_default_key(vk) ? 1 : 0;
  }

  if (tov_input_key_filter && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_SPACE))
    return tov_input_key_filter(down, scancode == SDL_SCANCODE_RETURN ? 13 : 32, 0) != 0;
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
  SDL_GameControllerUpdate();
  const u32 now = now_ms();
  u32 just_disconnected = 0;
  if (g_controller && !SDL_GameControllerGetAttached(g_controller)) {
    std::fprintf(stderr, "[gamepad] disconnected\n");
    SDL_GameControllerClose(g_controller);
    g_controller = nullptr;
    g_last_scan = now - kScanIntervalMs;
    just_disconnected = 1;
  }
  if (!g_controller && now - g_last_scan >= kScanIntervalMs) {
    g_last_scan = now;
    scan_for_controller();
  }

  *out = {};
  if (g_headless_mode) {
    out->focused = 1;
  } else if (SDL_GetKeyboardFocus()) {
    out->focused = 1;
  } else {
    clear_keys();  // keys held while the window lost focus are forgotten
  }
  out->connected = g_controller ? 1 : 0;
  out->just_disconnected = just_disconnected;
  if (g_controller) {
    out->stick_x = SDL_GameControllerGetAxis(g_controller, SDL_CONTROLLER_AXIS_LEFTX);
    out->stick_y = SDL_GameControllerGetAxis(g_controller, SDL_CONTROLLER_AXIS_LEFTY);
    for (const pad_button& b : kPadButtons)
      if (SDL_GameControllerGetButton(g_controller, b.button)) out->buttons |= b.bit;
  }
  return 1;
}

int tov_host_input_key(int down, u32 virtual_key, u32 scan_code) {
  if (tov_input_key_filter) {
    if (const int r = tov_input_key_filter(down, virtual_key, scan_code)) return r;
  }
  return g_host_input_links.input_key ? g_host_input_links.input_key(down, virtual_key, scan_code) : 0;
}

void tov_host_input_shutdown() {
  if (g_controller) SDL_GameControllerClose(g_controller);
  g_controller = nullptr;
  g_owner = nullptr;
  if (hle_screen_key_hook == keyboard_event) hle_screen_key_hook = nullptr;
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
