// The HUD sprites the host's Options menu draws its hand with. Their part of the renderer
// front end is not built yet: the routines are stand-ins (game/render/pending.cpp).
#pragma once

#include "runtime/types.h"

// Registers a loaded HUD sprite frame; its handle for hud_hand_draw.
u32 hud_sprite_register(u32 frame);
inline constexpr u32 hud_sprite_register_address = 0x441010;
// Draws the hand sprite at a 16.16 position into the current display chain.
void hud_hand_draw(u32 sprite, u32 x, u32 y);
inline constexpr u32 hud_hand_draw_address = 0x444590;
