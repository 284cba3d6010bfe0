// Gamepad and keyboard merged onto the game's nine logical keys.
#include "frontend/gamepad.h"

#include "frontend/options_menu.h"
#include "frontend/preferences.h"
#include "runtime/input.h"
#include "runtime/machine.h"
#include "runtime/reset.h"

namespace {

struct logical_key {
  u32 vk, scan;
};
// An entry's position is the logical key index shared by the keyboard, pad and sent arrays, so the
// rows must stay in step with the TOV_KEY_ constants.
constexpr logical_key kKeys[kLogicalInputs] = {{37, 75}, {39, 77}, {38, 72}, {40, 80}, {88, 45},
                                               {90, 44}, {67, 46}, {86, 47}, {27, 1}};

enum : u32 { kPadLeft = 1, kPadRight = 2, kPadUp = 4, kPadDown = 8, kPadDirections = 15 };
// Two thresholds stop a stick near the edge from flickering: readings of 17000, 12000 and 9000
// give 1, 1 and 0, while 12000 reached from rest gives 0.
constexpr i32 kStickPress = 16000, kStickHold = 10000;
// Without preferences: X = A or Start, Z = X, C = B, V = Y or a shoulder, Escape = Back.
constexpr u32 kDefaultButtons[5] = {0x110, 0x40, 0x20, 0xC80, 0x200};

// keyboard and pad are separate sources, and sent is what the game was last told. After
// send_changes, sent equals the two merged.
struct gamepad_state {
  u8 keyboard[kLogicalInputs], pad[kLogicalInputs], sent[kLogicalInputs];
  int axis_x, axis_y;
  // Buttons ignored until a poll shows them released.
  u32 blocked_buttons;
  int capturing_pad;
  int previous_menu;
};
gamepad_state g_pad;

void gamepad_forget() { g_pad = {}; }
TOV_ON_RESET(gamepad_forget);

// A key held on both sources goes up only when both let go, because the merged state is compared,
// not the source that changed.
void send_changes() {
  for (int i = 0; i < kLogicalInputs; ++i) {
    const u8 held = g_pad.keyboard[i] || g_pad.pad[i];
    if (held == g_pad.sent[i]) continue;
    g_pad.sent[i] = held;
    tov_host_input_key(held, kKeys[i].vk, kKeys[i].scan);
  }
}

// The stick's direction on one axis, keeping the previous one while the value stays beyond the
// hold threshold on its side.
int stick_direction(i32 value, int previous) {
  // Both press tests come before the hold tests, so a jump from 17000 to -17000 turns round in one
  // poll.
  if (value < -kStickPress) return -1;
  if (value > kStickPress) return 1;
  if (previous < 0 && value < -kStickHold) return -1;
  if (previous > 0 && value > kStickHold) return 1;
  return 0;
}

}  // namespace

int tov_gamepad_init(int headless) {
  const int r = tov_host_input_init(headless);
  mach_enter();
  g_pad.blocked_buttons = 0;
  g_pad.capturing_pad = 0;
  // Noting the current menu keeps the first poll from taking it for a menu change and blocking
  // buttons.
  g_pad.previous_menu = tov_controls_menu();
  mach_leave();
  return r;
}

void tov_gamepad_key(int index, int down) {
  if (index < 0 || index >= kLogicalInputs) return;
  mach_enter();
  g_pad.keyboard[index] = down ? 1 : 0;
  send_changes();
  mach_leave();
}

void tov_gamepad_pump() {
  tov_pad_state s{};
  if (!tov_host_input_poll(&s)) return;
  mach_enter();
  for (u8& p : g_pad.pad) p = 0;
  // The releases go out at once, even if the rest of this poll presses the same keys again.
  if (s.just_disconnected) {
    g_pad.axis_x = g_pad.axis_y = 0;
    send_changes();
  }
  const bool usable = s.connected && s.focused;
  if (!usable) {
    g_pad.axis_x = g_pad.axis_y = 0;
    // Without focus a key's release may go unreported, so the keyboard side is dropped as well.
    if (!s.focused)
      for (u8& k : g_pad.keyboard) k = 0;
    send_changes();
    mach_leave();
    return;
  }
  g_pad.axis_x = stick_direction(s.stick_x, g_pad.axis_x);
  g_pad.axis_y = stick_direction(s.stick_y, g_pad.axis_y);

  const int menu = tov_controls_menu();
  if (menu != g_pad.previous_menu) {
    g_pad.previous_menu = menu;
    // The press that opened or closed a menu must not act again on the other side of the change.
    g_pad.blocked_buttons |= s.buttons;
  }
  u32 buttons = s.buttons;
  bool taken = false;
  if (tov_binding_pad_filter) {
    if (!g_pad.capturing_pad) {
      g_pad.capturing_pad = 1;
      // The first poll of a capture blocks whatever is held. With 0x40 down at the start, the
      // filter sees nothing until 0x40 is released and pressed again.
      g_pad.blocked_buttons = s.buttons;
    } else {
      g_pad.blocked_buttons &= s.buttons;
    }
    const u32 unblocked = s.buttons & ~g_pad.blocked_buttons;
    if (unblocked && tov_binding_pad_filter(unblocked)) {
      // The button just bound stays blocked, so it does not also press a game key while still
      // held.
      g_pad.blocked_buttons |= s.buttons;
      taken = true;
    }
    buttons = taken ? 0 : unblocked;
  } else {
    g_pad.capturing_pad = 0;
    g_pad.blocked_buttons &= s.buttons;
    buttons &= ~g_pad.blocked_buttons;
  }

  const u32 dpad = taken ? 0 : buttons & kPadDirections;
  g_pad.pad[TOV_KEY_LEFT] = g_pad.axis_x < 0 || (dpad & kPadLeft);
  g_pad.pad[TOV_KEY_RIGHT] = g_pad.axis_x > 0 || (dpad & kPadRight);
  g_pad.pad[TOV_KEY_UP] = g_pad.axis_y < 0 || (dpad & kPadUp);
  g_pad.pad[TOV_KEY_DOWN] = g_pad.axis_y > 0 || (dpad & kPadDown);
  if (g_prefs.valid) {
    const u32 mask = tov_controls_gamepad(buttons);
    for (int i = TOV_KEY_X; i <= TOV_KEY_ESCAPE; ++i) g_pad.pad[i] = (mask >> i) & 1;
  } else {
    for (int i = 0; i < 5; ++i) g_pad.pad[TOV_KEY_X + i] = (buttons & kDefaultButtons[i]) != 0;
  }
  send_changes();
  mach_leave();
}

void tov_gamepad_shutdown() {
  mach_enter();
  for (int i = 0; i < kLogicalInputs; ++i) g_pad.keyboard[i] = g_pad.pad[i] = 0;
  send_changes();
  mach_leave();
  tov_host_input_shutdown();
}
