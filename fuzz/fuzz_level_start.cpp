// A whole level start from arbitrary bytes served as the level's bundle: the sequencer's ten
// states, the map set-up and the teardown either finish inside the bundle's and the pool's
// bytes or refuse the file (its "[data]" line and exit 10, caught here at the game's exit).
#include <csetjmp>
#include <cstddef>
#include <cstdint>

#include "game/flow/level.h"
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/platform/crt.h"
#include "game/platform/files.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

constexpr u32 kImage = 0x10000000;
constexpr u32 kImageRoom = 1u << 20;
constexpr u32 kEscape = 0x0E300000;  // the exit handler that brings a refusal back here
constexpr u32 kPoolBlocks = 24;

std::jmp_buf g_escape;
u32 g_esp_saved = 0;

void escape() { std::longjmp(g_escape, 1); }
RECOMP_CDECL(kEscape, escape);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    hle_mem_init();
    return true;
  }();
  (void)ready;
  if (size > kImageRoom) return 0;
  tov_reset_all();
  if (hle_resolve("GlobalAlloc") == 0) recomp_host_init();  // the reset empties the tables
  mach_enter();
  hle_vm_reserve(0x450000, 0x70000);  // the game's data
  hle_vm_reserve(kImage, kImageRoom);
  wr32(pool_total_bytes.addr, kPoolBlocks * kBlockBytes);
  wr32(pool_first_bytes.addr, 6 * kBlockBytes);
  const u8 attr[kLevelAttrBytes] = {0, 0, kResidentBundle, 0, 0, 0, 0, 0};
  guest_copy_in(level_attr + kLevelAttrBytes * 5, attr, sizeof attr);
  level_id = 5;
  player_common_set = 1;
  guest_copy_in(kImage, data, size);
  const u32 record = hle_alloc_guest(sizeof(bundle_record));
  const u32 level = hle_alloc_guest(sizeof(level_data));
  if (file_use_resident(kImage, static_cast<u32>(size)) && file_open_bundle(0, record, kResidentBundle)) {
    g_esp_saved = g_esp;
    crt_atexit(kEscape);
    if (setjmp(g_escape) == 0) {
      loader_init_pool();
      level_queue_chunks(record, level, kMemberMap);
      for (int step = 0; step < 64; ++step) {
        if (level_start_step(level) == 1) {
          level_setup_map(level);
          level_free_map(level);
          break;
        }
      }
      level_release_player_set();
      loader_free_pool();
    }
    g_esp = g_esp_saved;
  }
  mach_leave();
  return 0;
}
