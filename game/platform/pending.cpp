// Routines of the platform layer that later work builds: named stand-ins, each saying so
// once. Those whose caller needs a result answer what lets the run go on.
#include "game/platform/app.h"
#include "game/platform/crt.h"
#include "game/platform/display.h"
#include "game/platform/input.h"
#include "game/platform/stand_in.h"
#include "game/routine_addresses.h"
#include "runtime/recomp.h"
#include "runtime/win32_records.h"

namespace {
constexpr u32 kWmDestroy = 0x0002;
}

u32 app_aux_window_proc(u32 window, u32 message, u32 wparam, u32 lparam) {
  GAME_STAND_IN("the auxiliary window procedure (app_aux_window_proc)");
  return win32_call<"DefWindowProcA">(window, message, wparam, lparam);
}
RECOMP_STDCALL(routine_address::app_aux_window_proc, app_aux_window_proc);

// The graphics creation hook records the pixel format and always succeeds.
u32 display_create() {
  GAME_STAND_IN("display creation (display_create)");
  return 1;
}
void display_palette_setup() { GAME_STAND_IN("the palette set-up (display_palette_setup)"); }
void display_set_mode(u32) { GAME_STAND_IN("display modes (display_set_mode)"); }
void display_size_window(u32, u32) { GAME_STAND_IN("window sizing (display_size_window)"); }
void display_flush() { GAME_STAND_IN("the frame flush (display_flush)"); }
u32 app_menu_command(u32, u32, u32, u32) {
  GAME_STAND_IN("the menu commands (app_menu_command)");
  return 0;
}
void typed_word_feed(u32) { GAME_STAND_IN("the typed-word detector (typed_word_feed)"); }
// Checking for an associated program answers that there is none.
u32 app_launch_associated(u32) {
  GAME_STAND_IN("the external programs (app_launch_associated)");
  return 0;
}
// Until display modes exist the client area is the game's own 320x240 picture.
void display_window_rect(u32 rect) {
  GAME_STAND_IN("display modes (display_window_rect)");
  guest_write(rect, RECT{0, 0, 320, 240});
}
void display_destroy() { GAME_STAND_IN("display destruction (display_destroy)"); }
void aux_window_destroy() { GAME_STAND_IN("the auxiliary window (aux_window_destroy)"); }
// The host's save menu is not built: no close request is ever noted.
int tov_save_take_close_request() { return 0; }
void display_show_paused() { GAME_STAND_IN("the pause banner (display_show_paused)"); }

u32 tov_graphics_native_operation(u32) { return 0; }
void tov_graphics_cpu_access() {}
