// The level attribute records the hub reads (apart: their header and the progress header both
// name the level count).
#include "game/flow/level_start.h"
#include "hub_world.h"

namespace hub_test {

void HubTest::level_attr_group(u32 level, u8 group) { wr8(level_attr + kLevelAttrBytes * level, group); }

}  // namespace hub_test
