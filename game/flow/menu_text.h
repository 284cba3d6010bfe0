// The front end's text actors and the title's backdrop, reached by the host's Options menu.
// Their subsystem is not built yet: the routines are stand-ins (game/flow/pending.cpp).
#pragma once

#include "runtime/types.h"

// The first actor of a type and id over the ten actor lists, 0 none.
u32 actor_find(u32 type, u32 id);
inline constexpr u32 actor_find_address = 0x40C110;
// The draw handler of a text actor: its string in its font at its position.
void menu_text_actor(u32 actor);
inline constexpr u32 menu_text_actor_address = 0x40BC70;
// The title screen's TV-static backdrop.
void title_static_draw();
inline constexpr u32 title_static_draw_address = 0x40E570;
