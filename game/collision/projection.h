// The scripted camera's projection of actors: scaled about a centre by the inverse of the zoom
// (plus an actor's own depth), then shifted, while the tile map keeps its natural size.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<i32> camera_zoom{0x45B100};  // 1.0: natural size, 2.0: half size
inline constexpr guest_word<i32> projection_centre_x{0x45B104};
inline constexpr guest_word<i32> projection_centre_y{0x45B108};
inline constexpr guest_word<i32> camera_shift_x{0x45B10C};
inline constexpr guest_word<i32> camera_shift_y{0x45B110};

// The reciprocal, with 8 fraction bits, of an effective zoom.
i32 projection_factor(i32 zoom);
// A coordinate about a centre, and a scale, under factor g.
i32 project_coordinate(i32 p, i32 centre, i32 g);
i32 project_scale(i32 s, i32 g);

void camera_project_actor(u32 actor);
void camera_apply_projection(u32 actor);
// The world coordinate that the projection maps onto v; t is the zoom's 16.16 reciprocal.
i32 camera_unproject_x(i32 v, i32 t);
i32 camera_unproject_y(i32 v, i32 t);
