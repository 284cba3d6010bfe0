// The tile and object graphics loaders on a member from the input (reference tables, lists,
// pixel blocks), then relocations of pictures from it: every walk and upload stays inside
// guest memory and video memory, and no place past the tables is handed out, or the member is
// refused (its "[data]" line and exit 10, caught here at the game's exit).
#include <csetjmp>
#include <cstdlib>

#include "game/platform/crt.h"
#include "game/render/object_graphics.h"
#include "game/render/tiles.h"
#include "level_world.h"
#include "runtime/recomp.h"

using namespace level_world;

namespace {
constexpr u32 kEscape = 0x0E300000;  // the exit handler that brings a refusal back here
std::jmp_buf g_escape;
void escape() { std::longjmp(g_escape, 1); }
RECOMP_CDECL(kEscape, escape);
}  // namespace

// The member is the input's own memory: the loader's release has nothing to take back.
extern "C" void __wrap__Z21loader_release_blocksj(u32) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kDataBytes) return 0;
  enter(data, size);
  reader in{data, size};
  // The item: one block, the input itself; references are offsets into it.
  const u32 item = kData + kDataBytes - 8;
  wr32(item, kData);
  wr32(item + 4, 0);
  const u32 ref = in.word() & 0xFFFE, which = in.word();
  const u32 esp = g_esp;
  crt_atexit(kEscape);
  if (setjmp(g_escape) != 0) {
    g_esp = esp;
    mach_leave();
    return 0;
  }
  if (which & 1)
    tile_graphics_load(item, ref);
  else
    sprite_graphics_load(item, ref);
  for (u32 step = 0; step < 32 && in.more(); ++step) {
    const u32 picture = in.pointer();
    if (step & 1)
      tile_graphics_relocate(picture);
    else
      sprite_graphics_relocate(picture);
  }
  if (tile_placement_next > kTileEntries || sprite_fixed_slot_next > kFixedSlotEntries) std::abort();
  tile_graphics_free();
  sprite_graphics_free();
  mach_leave();
  return 0;
}
