// The game thread's start routine.
#include "game/app/app.h"
#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game/routine_addresses.h"
#include "runtime/recomp.h"

u32 app_game_thread(u32) {
  // The game starts once the UI thread enters its message loop, or at once on a quit request.
  while (game_active == 0 && game_quit_request == 0) win32_call<"Sleep">(0);
  return game_main(game_start_param);
}
RECOMP_STDCALL(routine_address::app_game_thread, app_game_thread);
