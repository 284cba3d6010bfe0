// Victims of the burning and shock shots: a whole attachment tree stops acting and burns away
// under a sliding fire-colour ramp, or flickers under sparks and vanishes in static.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// One ramp per burn mode: a 4-byte header, then 16-bit colours ended by -1.
inline constexpr guest_array<u32, 3> burn_ramp_table{0x45B210};
inline constexpr u16 kBurnRampEnd = 0xFFFF;
// The 256-colour override every burning actor rebuilds when it draws; its header word lies in
// the four bytes before the colours.
inline constexpr guest_array<u16, 256> burn_shared_override{0x463FEC};
inline constexpr u32 kBurnWindowMax = 32;
// The two flicker colourings of a shocked actor.
inline constexpr u32 shock_colours_a = 0x45B21C;
inline constexpr u32 shock_colours_b = 0x45B244;
inline constexpr i32 kShockFrames = 30;
inline constexpr u32 kShockOverlayEffect = 0x1F800000;

inline constexpr u32 kBurnDrawEntry = 0x4322A0;
inline constexpr u32 kShockDrawEntry = 0x4327F0;

// Override headers: the low byte gives the colour count (0: 16, 1: 256).
inline constexpr u32 kOverride16Header = 0xFFFFFF00;
inline constexpr u32 kOverride256Header = 0xFFFFFF01;
// The actor's own 16-colour override: header word at +280, colours from +284.
inline constexpr u32 kOwnOverrideHeader = 280;
inline constexpr u32 kOwnOverrideColours = 284;

// flags2 bits of the victims.
inline constexpr u32 kActor2KeepAfterBurn = 0x20000;

// Fields of a burning actor.
struct burn_fields {
  static constexpr u32 direction = 152, step = 156, window = 160, centre_x = 168, centre_y = 172,
                       half_width = 176, half_height = 180;
};
// Fields of a shocked actor.
struct shock_fields {
  static constexpr u32 phase = 152, flicker = 156, frames_left = 160, overlay_x = 168, overlay_y = 172;
};

void burn_tree_start(u32 actor, u32 direction);
void burn_draw(u32 actor);
u32 burn_draw_ramp(u32 actor, u32 mode);

void shock_tree_start(u32 actor);
void shock_draw(u32 actor);
