// Host keyboard and controller input: the keyboard hook that the screen's event pump consults
// for every host key, the poll of the first game controller, and the path by which the game's
// keys are injected into the emulated window system.
#pragma once

#include "platform/controller.h"
#include "runtime/types.h"

inline constexpr int kInputScancodes = 512;
inline constexpr int kLogicalInputs = 9;  // left, right, up, down, X, Z, C, V, Escape

struct tov_pad_state {
  u32 buttons;  // tov_pad_button bits
  i16 stick_x;  // left stick, horizontal
  i16 stick_y;  // left stick, vertical
  u32 focused;
  u32 connected;
  u32 just_disconnected;
};

// Called by the screen's event pump for every host key press and release (SDL scancode)
// (a tov_scancode number) before anything else sees it; non-zero consumes the key. Null when no hook is
// installed.
extern int (*hle_screen_key_hook)(int scancode, int down);
// Set by the save menu while it owns the keys; non-zero consumes the key.
extern int (*tov_input_key_filter)(int down, u32 virtual_key, u32 scan_code);
// Set by the options menu while it captures a key for a binding; non-zero consumes the key.
extern int (*tov_binding_key_filter)(int down, u32 virtual_key, u32 scan_code, int scancode);

// What host input calls in the window system and the front end. Each owner installs its
// entries; a null entry is skipped (no key code, nothing injected, no preferences yet).
struct tov_host_input_links {
  // tov_desktop_key_code: Windows virtual key and set-1 scan code of a host key.
  void (*desktop_key_code)(int scancode, u32* virtual_key, u32* scan_code);
  // hle_input_key: one key transition into the emulated window system.
  int (*input_key)(int down, u32 virtual_key, u32 scan_code);
  // The valid flag of the front end's preferences.
  int (*prefs_valid)();
  // tov_controls_keyboard: the logical inputs (bits 0..8) that a virtual key produces.
  u32 (*controls_keyboard)(u32 virtual_key);
  // tov_gamepad_key: one logical input (0..8) pressed or released.
  void (*gamepad_key)(int position, int down);
};
extern tov_host_input_links g_host_input_links;

// Starts the controller subsystem and installs the keyboard hook; 0, or -1 after
// "[gamepad] cannot initialize controllers: %s".
int tov_host_input_init(int headless);
// The keyboard hook installed as hle_screen_key_hook.
int keyboard_event(int scancode, int down);
// Polls the controller into *out; 0 (nothing filled) from a thread other than the one that
// called tov_host_input_init, else 1.
int tov_host_input_poll(tov_pad_state* out);
// Injects one of the game's keys (through tov_input_key_filter first).
int tov_host_input_key(int down, u32 virtual_key, u32 scan_code);
void tov_host_input_shutdown();
