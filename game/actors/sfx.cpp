/*
 * Turns an actor's position into a volume and pan for sound_play_effect, and passes filled boxes
 * on as packets. sfx_play_at_actor does the distance work; the half and fixed variants only choose
 * the level given to it, while sfx_play skips placement and plays centred at half its level.
 */
#include "game/actors/sfx.h"

#include "game/actors/actor.h"
#include "game/collision/camera.h"
#include "game/platform/sound.h"
#include "game/render/sprite_piece.h"

void sfx_play_at_actor(u32 a, u32 effect, i32 level, u32 fifth) {
  const actor* r = actor_at(a);
  // The unsigned subtraction lets the difference wrap instead of overflowing a signed value.
  const i32 dx = static_cast<i32>(static_cast<u32>(r->x) - static_cast<u32>(camera_position_x.get()));
  const i32 dy = static_cast<i32>(static_cast<u32>(r->y) - static_cast<u32>(camera_position_y.get()));
  if (dx <= -0x600000 || dx >= 0x1A00000 || dy <= -0x400000 || dy >= 0x1500000) return;
  const i32 p = (dx - 0xA00000) >> 16;  // whole pixels from the centre column
  i32 v = level, pan = 0;
  if (p <= -160) {
    v = level + p + 160;
    if (v > 1280) v = 128;  // as the game has it (v cannot exceed the level here)
    pan = p + 128;
  } else if (p >= 160) {
    // With level 96, p = 200 gives volume 56 and pan 72; at p = 140 the volume stays 96 and only
    // the pan moves, to 12.
    v = level + 160 - p;
    if (v < 0) return;
    pan = p - 128;
  } else if (p <= -128) {
    pan = p + 128;
  } else if (p >= 128) {
    pan = p - 128;
  }
  if (v == 0) return;
  sound_play_effect(effect, pan, 0, v, fifth, 0);
}

void sfx_play_at_actor_half(u32 a, u32 effect, i32 level) { sfx_play_at_actor(a, effect, level >> 1, 64); }

void sfx_play_at_actor_fixed(u32 a, u32 effect) { sfx_play_at_actor(a, effect, 96, 64); }

void sfx_play(u32 effect, i32 level) { sound_play_effect(effect, 0, 0, level >> 1, 64, 1000); }

void box_draw_filled(i32 x, i32 y, i32 width, i32 height, u32 colour, u32 effect) {
  packet_fill_rect(box_rect_record, static_cast<u32>(x), static_cast<u32>(y), static_cast<u32>(width),
                   static_cast<u32>(height), colour, effect);
}
