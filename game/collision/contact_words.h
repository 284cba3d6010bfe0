// The four contact words of an actor (+228 .. +240): the lines it is held at this frame, 0 none.
// The actor record keeps them as the first words of its snapshot area.
#pragma once

#include "game/actors/actor.h"

inline constexpr u32 kContactRight = 0;
inline constexpr u32 kContactLeft = 1;
inline constexpr u32 kContactFloor = 2;
inline constexpr u32 kContactCeiling = 3;
static_assert(offsetof(actor, snapshot) + 4 * kContactCeiling == 240);

inline i32 contact_word(const actor* r, u32 which) { return r->snapshot[which]; }
inline void set_contact_word(actor* r, u32 which, i32 line) { r->snapshot[which] = line; }
