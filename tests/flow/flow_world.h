// A small world for the game flow's loops: a fake game image with level attributes, the pad
// reading a word the test sets, a level record with a map of a chosen size, the ten actor
// lists with recognisable heads, a player actor with a recorded update handler, two
// activation tracks, video memory and a virtual clock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flow_fakes.h"
#include "runtime/types.h"
#include "support/game_kit.h"

namespace flow_world {

inline constexpr u32 kListHead = 0x7000;  // list n's head word is kListHead + n
inline constexpr u32 kPlayerUpdate = 0x0E200000;
inline constexpr u32 kPadReader = 0x0E200010;

// The pad word the test reader answers, and what the player's update saw.
extern u32 g_pad_word;
extern bool g_player_handler_cleared;  // the player's handler was 0 during walks of lists 0-8

class FlowTest : public tov_test::GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The level record's map: width and height in pixels.
  void map_size(u32 width, u32 height);
  // A level attribute record.
  void attr(u32 level, std::vector<u8> bytes);
  std::vector<std::string>& trace() { return flow_fakes::g().trace; }

  std::unique_ptr<tov_test::game_image> img_;
  std::unique_ptr<tov_test::shim_doubles> doubles_;
  std::unique_ptr<tov_test::virtual_clock> clock_;
  u32 record_ = 0, map_ = 0, player_ = 0, tracks_ = 0, video_ = 0;
};

}  // namespace flow_world
