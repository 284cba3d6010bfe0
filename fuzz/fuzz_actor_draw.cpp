// The actor renderers on actors, sets, frames, pieces and pictures from the input (offsets,
// scales, angles, mirrors, rectangle lists, fixed places): every variant, frame drawing and
// palette cycling touch nothing outside guest memory, the arena and video memory.
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/render/object_graphics.h"
#include "game/render/sprites.h"
#include "graphics/game_words.h"
#include "level_world.h"

using namespace level_world;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kDataBytes) return 0;
  enter(data, size);
  reader in{data, size};
  for (u32 i = 0; i < kQuarterWaveEntries; ++i) wr32(sine_quarter_wave + 4 * i, in.word());
  sprite_fixed_slot_base = (in.word() & 1) ? sprite_fixed_slot_table : 0;
  view_origin_x = in.word();
  view_origin_y = in.word();
  for (u32 step = 0; step < 32 && in.more(); ++step) {
    const u32 op = in.word(), a = in.pointer();
    view_half_step_x = static_cast<i16>(op >> 16);
    if (!guest_span_ok(a, kActorBytes)) continue;
    switch (op % 7) {
      case 0:
        sprite_draw_actor(a);
        break;
      case 1:
        sprite_draw_actor_simple(a);
        break;
      case 2:
        sprite_draw_actor_scaled(a);
        break;
      case 3: {
        u32 w[8];
        for (u32& v : w) v = in.word();
        sprite_draw_actor_warped(a, op >> 28, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
        break;
      }
      case 4: {
        const u32 anim = in.word();
        const u32 frame = in.word();
        sprite_draw_frame(a, anim, frame);
        break;
      }
      case 5:
        palette_cycle_actor(a);
        break;
      default:
        palette_cycle_step(in.pointer());
        break;
    }
  }
  mach_leave();
  return 0;
}
