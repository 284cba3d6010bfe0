// The one idle animation set: streamed in from the level's second bundle on demand, built into
// a sprite set when it has arrived, and released.
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/flow/sprite_set.h"
#include "game/platform/ui_strings.h"
#include "game/player/player.h"

void idle_set_request(u32 n) {
  if (idle_set_number == n) return;
  idle_set_free();
  idle_set_queue(n);
}

void idle_set_queue(u32 n) {
  if (idle_set_loaded != 0 || idle_set_loading != 0) return;
  if (level_second_bundle_open == 0) return;
  loader_queue(level_second_bundle, n, idle_set_blocks.addr, idle_set_result.addr);
  idle_set_number = n;
  idle_set_loading = 1;
}

u32 idle_set_poll() {
  if (idle_set_loaded != 0 || idle_set_loading == 0) return 1;
  if (idle_set_result == 0) return 0;
  if (debug_level > 2) app_debug_stub(idle_set_built_format, static_cast<u32>(idle_set_number));
  idle_set_loading = 0;
  idle_set_loaded = sprite_set_build(idle_set_blocks, rd32(idle_set_result));
  return 1;
}

void idle_set_free() {
  if (idle_set_loaded == 0) return;
  sprite_set_release(idle_set_loaded);
  loader_release_blocks(idle_set_blocks);
  idle_set_loaded = 0;
  idle_set_result = 0;
  idle_set_number = 0;
}
