/*
 * Keeps at most one SDL game controller open and turns its state into the runtime's own button
 * bits and stick values. After init, a polling caller refreshes to notice a detached pad, scans to
 * open one when none is held, and reads the current state. These steps share one handle, null
 * while no controller is open.
 */
#include "platform/controller.h"

#include <SDL.h>

#include <cstdio>

namespace {

// The header repeats SDL's key numbers so that its users need not include SDL; a mismatch stops
// the build here.
static_assert(TOV_SCANCODE_C == SDL_SCANCODE_C && TOV_SCANCODE_V == SDL_SCANCODE_V &&
              TOV_SCANCODE_X == SDL_SCANCODE_X && TOV_SCANCODE_Z == SDL_SCANCODE_Z &&
              TOV_SCANCODE_RETURN == SDL_SCANCODE_RETURN && TOV_SCANCODE_ESCAPE == SDL_SCANCODE_ESCAPE &&
              TOV_SCANCODE_SPACE == SDL_SCANCODE_SPACE && TOV_SCANCODE_RIGHT == SDL_SCANCODE_RIGHT &&
              TOV_SCANCODE_LEFT == SDL_SCANCODE_LEFT && TOV_SCANCODE_DOWN == SDL_SCANCODE_DOWN &&
              TOV_SCANCODE_UP == SDL_SCANCODE_UP);

SDL_GameController* g_controller = nullptr;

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

}  // namespace

int tov_controller_init() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "[gamepad] cannot initialize controllers: %s\n", SDL_GetError());
    return -1;
  }
  return 0;
}

// The controller is closed before its subsystem goes down, and clearing the handle lets a later
// scan start afresh.
void tov_controller_shutdown() {
  if (g_controller) SDL_GameControllerClose(g_controller);
  g_controller = nullptr;
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Reports a detachment once: the handle is cleared, so the next call returns 0 until another
// controller is opened and lost.
int tov_controller_refresh() {
  SDL_GameControllerUpdate();
  if (!g_controller || SDL_GameControllerGetAttached(g_controller)) return 0;
  std::fprintf(stderr, "[gamepad] disconnected\n");
  SDL_GameControllerClose(g_controller);
  g_controller = nullptr;
  return 1;
}

void tov_controller_scan() {
  if (g_controller) return;
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (!c) {
      std::fprintf(stderr, "[gamepad] cannot open controller %d: %s\n", i, SDL_GetError());
      // One controller that fails to open does not end the search; the next index is tried.
      continue;
    }
    const char* name = SDL_GameControllerName(c);
    std::fprintf(stderr, "[gamepad] connected: %s\n", name ? name : "");
    g_controller = c;
    return;
  }
}

// The state is zeroed first, so with no controller the caller still gets released buttons and a
// centred stick. Held buttons are combined: left on the pad with A gives 1 | 16 = 17. Stick values
// are SDL's raw ones, with no dead zone applied.
int tov_controller_read(tov_controller_state* out) {
  *out = {};
  if (!g_controller) return 0;
  out->stick_x = SDL_GameControllerGetAxis(g_controller, SDL_CONTROLLER_AXIS_LEFTX);
  out->stick_y = SDL_GameControllerGetAxis(g_controller, SDL_CONTROLLER_AXIS_LEFTY);
  for (const pad_button& b : kPadButtons)
    if (SDL_GameControllerGetButton(g_controller, b.button)) out->buttons |= b.bit;
  return 1;
}

int tov_keyboard_focused() { return SDL_GetKeyboardFocus() ? 1 : 0; }
