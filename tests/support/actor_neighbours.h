// Recording doubles of the collision and renderer routines the actor engine calls: plain
// definitions in place of the collision stand-ins, --wrap doubles of the real renderer and
// map probe for the actor tests; tile_attribute_at follows the map model (blocks of 8 x 8
// cells, cell records through the group table). Goes routine by routine as the real ones land.
#pragma once

#include <string>
#include <vector>

#include "runtime/types.h"

namespace tov_test {

struct neighbour_call {
  std::string name;
  std::vector<u32> args;  // sprite_draw_actor: actor, anim, frame, x, y, flags
};

std::vector<neighbour_call>& neighbour_log();
// The calls of one routine, in order.
std::vector<neighbour_call> neighbour_calls(const std::string& name);

}  // namespace tov_test
