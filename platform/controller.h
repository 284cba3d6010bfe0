// The host's game controller (the first one attached) and keyboard focus, for the runtime's
// input polling. Only the thread that called tov_controller_init may use the controller.
#pragma once

#include "platform/types.h"

// Bits of tov_controller_state::buttons.
enum tov_pad_button : u32 {
  TOV_PAD_LEFT = 1,
  TOV_PAD_RIGHT = 2,
  TOV_PAD_UP = 4,
  TOV_PAD_DOWN = 8,
  TOV_PAD_A = 16,
  TOV_PAD_B = 32,
  TOV_PAD_X = 64,
  TOV_PAD_Y = 128,
  TOV_PAD_START = 256,
  TOV_PAD_BACK = 512,
  TOV_PAD_LEFT_SHOULDER = 1024,
  TOV_PAD_RIGHT_SHOULDER = 2048,
};

// Host key numbers (USB HID usages, as the screen's event pump reports them).
inline constexpr int TOV_SCANCODE_C = 6;
inline constexpr int TOV_SCANCODE_V = 25;
inline constexpr int TOV_SCANCODE_X = 27;
inline constexpr int TOV_SCANCODE_Z = 29;
inline constexpr int TOV_SCANCODE_RETURN = 40;
inline constexpr int TOV_SCANCODE_ESCAPE = 41;
inline constexpr int TOV_SCANCODE_SPACE = 44;
inline constexpr int TOV_SCANCODE_RIGHT = 79;
inline constexpr int TOV_SCANCODE_LEFT = 80;
inline constexpr int TOV_SCANCODE_DOWN = 81;
inline constexpr int TOV_SCANCODE_UP = 82;

struct tov_controller_state {
  u32 buttons;  // tov_pad_button bits
  i16 stick_x;  // left stick, horizontal
  i16 stick_y;  // left stick, vertical
};

// 0, or -1 after "[gamepad] cannot initialize controllers: %s".
int tov_controller_init();
void tov_controller_shutdown();
// Takes in the host's controller events; 1 when the open controller was detached (it is closed,
// after "[gamepad] disconnected").
int tov_controller_refresh();
// Opens the first attached controller when none is open ("[gamepad] connected: NAME").
void tov_controller_scan();
// The open controller's state; 0 when none is open.
int tov_controller_read(tov_controller_state* out);
// 1 when one of the program's windows has the keyboard focus.
int tov_keyboard_focused();
