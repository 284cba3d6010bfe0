// The collision tests' fixture: a tile world, a recording tile handler and probe callback at
// test addresses of their own, recording test and contact handlers for the pass, and
// recording doubles of the player's hurt, death, push-out and clinging state.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/collision/hitbox_test.h"
#include "support/game_kit.h"
#include "support/tile_world.h"

namespace collision_test {

using tov_test::box_px;
using tov_test::fx;

// Test routine addresses (no game code lives there).
inline constexpr u32 kHandler = 0x0E200000;
inline constexpr u32 kCallback = 0x0E200010;
// Test handlers of the pass: (actor, partner), recorded with their name.
inline constexpr u32 kTestA = 0x0E200020;
inline constexpr u32 kTestB = 0x0E200030;
// A contact handler: (actor, contact record), recorded with a copy of the record.
inline constexpr u32 kContact = 0x0E200040;

struct pair_call {
  char handler;  // 'A' or 'B'
  u32 first, second;
  bool operator==(const pair_call&) const = default;
};
struct contact_call {
  u32 actor;
  contact_record record;
};

struct probe_call {
  u32 actor, cell;
  i32 x, y;  // the actor's probe_x, probe_y when it ran
  bool operator==(const probe_call&) const = default;
};

// A line of the game's C runtime print: its format text and arguments.
struct print_call {
  std::string text;
  std::vector<u32> args;
};

struct log {
  std::vector<probe_call> handler, callback;
  std::function<u32(const probe_call&)> handler_answer = [](const probe_call&) { return 1u; };
  std::function<u32(const probe_call&)> callback_answer = [](const probe_call&) { return 1u; };
  std::vector<pair_call> pairs;
  std::function<void(const pair_call&)> on_pair;
  std::vector<contact_call> contacts;
  std::function<void(u32 actor)> on_contact;
  u32 hurts = 0, deaths = 0, push_outs = 0;
  std::vector<u32> clings;  // player_enter_state78
  std::vector<print_call> printed;
};
log& calls();

class CollisionTest : public tov_test::GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  tov_test::tile_world& world() { return *world_; }
  // Sets collision_masks[t].
  static void mask(u32 t, u32 bits);
  u32 map_blocks_wide_ = 2;  // the map's width in blocks of 256 px, read by SetUp
  std::unique_ptr<tov_test::tile_world> world_;
};

}  // namespace collision_test
