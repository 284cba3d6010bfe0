// The main window's menu commands, chosen through the game's command table: each entry holds
// the code address of one action of this routine.
#include "game/app/app.h"
#include "game/dialogs/dialogs.h"
#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/ui_pause.h"
#include "game/platform/ui_strings.h"
#include "runtime/recomp.h"
#include "runtime/win32_constants.h"

namespace {

constexpr u32 kFirstCommand = 40001, kCommands = 25;
constexpr u32 kChecked = 8;
constexpr u32 kHelpContents = 3, kHelpOnHelp = 4, kHelpPartialKey = 0x105;

void toggle_checked(guest_word<u32> word, u32 item) {
  // The guest_word is passed by value but stands for a guest address, so the assignment changes
  // the game's word itself. Any value but 0 becomes 0.
  word = word == 0 ? 1 : 0;
  win32_call<"CheckMenuItem">(main_menu.get(), item, word != 0 ? kChecked : 0);
}

}  // namespace

u32 app_menu_command(u32 hwnd, u32 msg, u32 wparam, u32 lparam) {
  const u32 id = wparam & 0xFFFF;
  // The subtraction is unsigned, so one test covers both ends: 40000 wraps to 0xFFFFFFFF and 40026
  // gives 25, both above 24.
  if (id - kFirstCommand > kCommands - 1) return 0;
  // The action is chosen by the address found in the table, not by the id, so the table decides
  // which command does what. Id 40003 reads the entry at 0x403528 + 8 = 0x403530.
  const u32 target = rd32(menu_command_table + 4 * (id - kFirstCommand));
  switch (target) {
    case 0x4032C0:
      win32_call<"PostMessageA">(hwnd, WM_CLOSE, 0, 0);
      break;
    case 0x4032D6:
      if (aux_window_shown != 0)
        aux_window_destroy();
      else
        aux_window_create();
      break;
    case 0x4032F3:
      toggle_checked(debug_print_enabled, 40005);
      break;
    case 0x403337:
      app_return_to_title();
      break;
    case 0x4033BB:
      // Count and start time are reset together, both when the display is switched on and when it
      // is switched off.
      fps_frame_count = 0;
      start_time = win32_call<"timeGetTime">();
      toggle_checked(fps_display_enabled, 40007);
      break;
    // These two labels do nothing but must be listed: through the default case they would be
    // called as guest routines.
    case 0x403415:
    case 0x403521:
      break;
    case 0x403424:
      settings_sheet_run(0);
      break;
    case 0x403484:
      settings_sheet_run(1);
      break;
    case 0x403493:
      settings_sheet_run(2);
      break;
    case 0x4034A2:
      settings_sheet_run(3);
      break;
    case 0x403433:
      win32_call<"WinHelpA">(main_window.get(), help_file_path.addr, kHelpContents, 100);
      break;
    case 0x40344D:
      win32_call<"WinHelpA">(main_window.get(), help_file_path.addr, kHelpPartialKey, help_keyword_text);
      break;
    case 0x40346D:
      // Help on help is WinHelp's own text, so no help file is passed.
      win32_call<"WinHelpA">(main_window.get(), 0, kHelpOnHelp, 0);
      break;
    case 0x4034B1:
      if (game_active != 0)
        app_pause_game();
      else
        app_resume_game();
      break;
    case 0x4034CE:
      app_launch_associated(0);
      break;
    case 0x4034DD:
      app_launch_program();
      break;
    case 0x4034E7:
      // The second dialog follows only when the first one ends with a result other than 0.
      if (win32_call<"DialogBoxParamA">(app_instance.get(), 109, main_window.get(), kAboutDialogProc, 0) != 0)
        win32_call<"DialogBoxParamA">(app_instance.get(), 126, main_window.get(), kPictureDialogProc, 0);
      break;
    default:
      // Not a label of this routine: a transfer to that guest address with the same arguments.
      return recomp_icall(target, {hwnd, msg, wparam, lparam});
  }
  return 0;
}
