// Parallax members from the input: linked through the member cache (layers, strips, elements,
// their sets), then scrolled and drawn at chosen origins: every walk ends and stays inside
// guest memory, or the member is refused (its "[data]" line and exit 10, caught here at the
// game's exit).
// Rate: the layers of one input share a frame's count of 2^17 element steps, each a draw at
//   most; an input that spends it (a strip of sub-pixel elements) runs for milliseconds.
#include <csetjmp>

#include "game/platform/crt.h"
#include "game/render/parallax.h"
#include "graphics/game_words.h"
#include "level_world.h"
#include "runtime/recomp.h"

using namespace level_world;

namespace {
u32 g_root = 0;
constexpr u32 kEscape = 0x0E300000;  // the exit handler that brings a refusal back here
std::jmp_buf g_escape;
void escape() { std::longjmp(g_escape, 1); }
RECOMP_CDECL(kEscape, escape);
}  // namespace

// The member is the input: its item one block of it, its root reference the first word.
extern "C" void __wrap__Z12loader_queuejjjj(u32, u32, u32 table_word, u32 completion_word) {
  wr32(table_word, kData + kDataBytes - 8);
  wr32(completion_word, g_root);
}
extern "C" void __wrap__Z21loader_release_blocksj(u32) {}
extern "C" u32 __wrap__Z16sprite_set_buildjj(u32 item, u32 ref) { return relocate(ref); }
extern "C" u32 __wrap__Z18actor_move_to_listjj(u32, u32 list) { return list; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kDataBytes) return 0;
  enter(data, size);
  reader in{data, size};
  const u32 item = kData + kDataBytes - 8;
  wr32(item, kData);
  wr32(item + 4, 0);
  g_root = kData + kDataBytes - 16;
  wr32(g_root, in.word() & 0xFFFE);
  level_record = kData + kDataBytes - 32;
  parallax_enabled = 1;
  const u32 actor = kData + kDataBytes - 0x300;
  wr32(actor + kParallaxMember, in.word() & 15);
  const u32 esp = g_esp;
  crt_atexit(kEscape);
  if (setjmp(g_escape) != 0) {
    g_esp = esp;
    mach_leave();
    return 0;
  }
  sprite_set_cache_use(actor, 0);
  for (u32 step = 0; step < 16 && in.more(); ++step) {
    parallax_origin_x = in.word();
    parallax_origin_y = in.word();
    parallax_layer_update(actor);
    const u32 layer = in.pointer();
    const u32 dx = in.word();
    parallax_scroll_layer(layer, dx, in.word());
  }
  sprite_set_cache_clear();
  mach_leave();
  return 0;
}
