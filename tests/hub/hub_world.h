// A small hub map for the hub tests: the game's hub tables in the fake image, the actor pool
// with a player, entrances, path nodes, signs and the item origin, and recorders of the
// drawing, sound, voice and checkpoint calls (linked in their place with --wrap).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/types.h"
#include "support/actor_world.h"
#include "support/game_kit.h"

namespace hub_test {

struct draw_call {
  std::string how;  // "simple", "normal", "warped"
  i32 anim, frame, x, y, scale_x, scale_y, effect, angle;
  std::vector<u32> corners;  // warped only
};

struct hub_log {
  std::vector<draw_call> draws;
  std::vector<u32> sounds;  // sfx_play effects
  std::vector<u32> voices_queued, voices_played;
  std::vector<std::string> texts;        // text_print lines (the argument for "%s")
  std::vector<std::vector<u32>> fills;   // packet_fill_rect x, y, w, h, colour
  std::vector<std::string> checkpoints;  // tov_save_checkpoint passwords
  std::vector<u32> static_draws;         // actor_start_static_draw
  u32 text_width = 24 << 16;             // what text_width answers
  bool forward_checkpoints = false;      // run the real tov_save_checkpoint too
};
hub_log& calls();

inline constexpr i32 kOne = 0x10000;
// The direction table's entry i: an eighth of a turn per index (mod 8), marked with i.
constexpr u32 angle_of(u32 i) { return (i & 7) << 21 | i; }
// Recognisable item-kind bits and icon animations (40 + index).
inline constexpr u8 kKindBits[3] = {0x10, 0x20, 0x40};
inline constexpr u32 kTransitionFrames = 6;

class HubTest : public tov_test::GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An actor of the type at (x, y) px on list n.
  u32 spawn(u32 type, i32 x_px, i32 y_px, u32 list = 2);
  // An entrance with an id to a level, with flags.
  u32 entrance(u32 id, i32 level, u32 flags, i32 x_px, i32 y_px);
  // A path node with an id, its entrance id and up to four links.
  u32 node(u32 id, u32 entrance_id, std::vector<u32> links, i32 x_px, i32 y_px);
  // The player set up on the hub, and the controller hub_setup made.
  void setup_hub();
  // The icon group of a level (low nibble of its attribute byte 0).
  void level_attr_group(u32 level, u8 group);
  // Lists levels (value byte 1).
  void list(std::vector<u32> levels);
  // One controller frame: update then draw.
  void frame();
  void press(u32 slot, bool on = true);
  void hold(u32 slot, bool on = true);

  std::unique_ptr<tov_test::actor_world> world_;
  u32 player_ = 0, controller_ = 0;
};

}  // namespace hub_test
