// What the road's test watches inside the program it runs: the picture at fixed points of the
// game's own progress and the player's landing after the jump of level 3. The death test's child
// arms the watch before it runs the program's entry; the watch sits between the harness and
// the game through the linker's --wrap (tests/CMakeLists.txt) and writes what it saw into a
// folder, which the test then judges: a picture per point and a line on the landing.
#pragma once

#include <string>
#include <vector>

#include "runtime/types.h"

namespace smoke_road {

// A point of the road: the level and the game frame of that level (frames since the level
// started) at which its picture is taken; the verdict's point is taken when the gameplay
// verdict first holds.
struct road_point {
  const char* name;
  u32 level;
  u32 frame;  // kAtVerdict: at the verdict
};
inline constexpr u32 kAtVerdict = ~0u;
const std::vector<road_point>& road_points();

// The floor of level 3 (its top, where the player's feet stand) and how long after the verdict
// the player has to stand on it again.
inline constexpr i32 kLevel3FloorY = 416;
inline constexpr u32 kLandingFrames = 30;

// Arms the watch: the pictures go to out_dir/<name>.bmp, the landing's line to out_dir/landing.txt
// ("landed ..." or "did not land ..."), and the player's path from the verdict to the landing, a
// line a frame (position in 16.16 and state), to out_dir/path.txt. Unarmed, every wrapped
// routine is the program's own.
void road_watch_arm(const std::string& out_dir);
// Sends the key releases the watch held back until their press had lasted its game frames.
void send_due_releases();

}  // namespace smoke_road
