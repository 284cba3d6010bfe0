// Recording doubles of what the front-end screens call in the renderer, the sound layer, the
// host's menus and the rest of the game: one log of calls, each with what the drawn actor
// looked like, and the answers the host hooks give.
#pragma once

#include <string>
#include <vector>

#include "runtime/types.h"

namespace screens_fakes {

struct call {
  std::string name;
  std::vector<i32> args;
};
// A draw as the renderer sees the actor: actor, anim, frame, x, y, scale x, scale y, colour,
// angle, sprite set.
enum : u32 { kActor, kAnim, kFrame, kX, kY, kScaleX, kScaleY, kColour, kAngle, kSet };

struct state {
  std::vector<call> log;
  int scaled_text = 0;                   // tov_options_scaled_text
  int save_choice = 0;                   // tov_save_choose
  u32 hud_widened = 0;                   // tov_graphics_hud_begin
  u32 cull = 0;                          // camera_cull_actor
  u32 player_set_polls = 0;              // level_poll_player_set answers 0 this many times first
  u32 password_valid = 0;                // password_validate
  std::vector<std::string> checkpoints;  // the codes tov_save_checkpoint was given
};
state& g();
void reset();
std::vector<call> of(const std::string& name);
std::vector<std::string> names();

}  // namespace screens_fakes
