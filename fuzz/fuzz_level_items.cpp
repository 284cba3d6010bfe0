// The map set-up and the sprite-set builder on arbitrary bytes of one member (the first byte
// chooses which): every reference and read stays inside the item or the file is refused (its
// "[data]" line and exit 10, caught here at the game's exit).
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/flow/level.h"
#include "game/flow/loader.h"
#include "game/flow/sprite_set.h"
#include "game/platform/crt.h"
#include "game/platform/files.h"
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
constexpr u32 kEscape = 0x0E300010;
constexpr u32 kPoolBlocks = 24;

std::jmp_buf g_escape;
u32 g_esp_saved = 0;

void escape() { std::longjmp(g_escape, 1); }
RECOMP_CDECL(kEscape, escape);

// A bundle of `member` members whose last is the bytes (the others empty).
u32 wrap(const uint8_t* data, size_t size, u32 member) {
  const u32 directory = 4 + (member + 1) * 16;
  wr32(kImage, member);
  for (u32 n = 1; n <= member; ++n) {
    wr32(kImage + 8 + 16 * n, n == member ? static_cast<u32>(size) : 0);
    wr32(kImage + 12 + 16 * n, directory);
  }
  guest_copy_in(kImage + directory, data, size);
  return directory + static_cast<u32>(size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    hle_mem_init();
    return true;
  }();
  (void)ready;
  if (size < 1 || size > kImageRoom / 2) return 0;
  const bool map = (data[0] & 1) != 0;
  tov_reset_all();
  if (hle_resolve("GlobalAlloc") == 0) recomp_host_init();  // the reset empties the tables
  mach_enter();
  hle_vm_reserve(0x450000, 0x70000);
  hle_vm_reserve(kImage, kImageRoom);
  wr32(pool_total_bytes.addr, kPoolBlocks * kBlockBytes);
  wr32(pool_first_bytes.addr, 6 * kBlockBytes);
  const u32 member = map ? kMemberMap : 1;
  const u32 bytes = wrap(data + 1, size - 1, member);
  const u32 record = hle_alloc_guest(sizeof(bundle_record));
  const u32 level = hle_alloc_guest(sizeof(level_data));
  const u32 words = hle_alloc_guest(8);
  if (file_use_resident(kImage, bytes) && file_open_bundle(0, record, kResidentBundle)) {
    g_esp_saved = g_esp;
    crt_atexit(kEscape);
    if (setjmp(g_escape) == 0) {
      loader_init_pool();
      if (map) {
        level_queue_chunks(record, level, kMemberMap);
        loader_queue(record, kMemberMap, level + offsetof(level_data, map_blocks),
                     level + offsetof(level_data, map));
        if (rd32(level + offsetof(level_data, map)) != 0) {
          level_setup_map(level);
          level_free_map(level);
        }
      } else {
        loader_queue(record, member, words, words + 4);
        if (rd32(words + 4) != 0) {
          const u32 set = sprite_set_build(rd32(words), rd32(rd32(words + 4)));
          sprite_set_build(rd32(words), rd32(rd32(words + 4)));  // a second build changes nothing
          sprite_set_release(set);
          loader_release_blocks(rd32(words));
        }
      }
      loader_free_pool();
    }
    g_esp = g_esp_saved;
  }
  mach_leave();
  return 0;
}
