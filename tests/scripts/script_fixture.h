// The script tests' world: the actor world over the fake image, an opcode table that gives
// every interpreter body its own byte, a small assembler over it, recording doubles of the
// neighbours, and condition routines of the tests' own.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/actor.h"
#include "support/actor_neighbours.h"
#include "support/actor_world.h"
#include "support/game_kit.h"

namespace script_test {

// Condition routines at addresses of the tests (no game code lives there).
inline constexpr u32 kCondTrue = 0x0E200000;
inline constexpr u32 kCondFalse = 0x0E200010;
inline constexpr u32 kCondCounter = 0x0E200020;   // true while g_cond_budget > 0, counting it down
inline constexpr u32 kRecordUpdate = 0x0E200030;  // a state routine that logs "state_update"
inline constexpr u32 kRecordEnter = 0x0E200040;   // logs "state_enter"
extern int g_cond_budget;

// The opcode byte of an interpreter body by its name ("wait", "jump_less", ...).
u8 opcode(const std::string& body);

// Script bytes: opcodes by body name and their operands.
class code {
 public:
  code& op(const std::string& body) { return b(opcode(body)); }
  code& b(u32 v) {
    bytes.push_back(static_cast<u8>(v));
    return *this;
  }
  code& w16(i32 v) { return b(v & 0xFF).b((v >> 8) & 0xFF); }
  code& w32(u32 v) { return w16(static_cast<i32>(v & 0xFFFF)).w16(static_cast<i32>(v >> 16)); }
  code& move(i32 dx, i32 dy, bool go_on = false) { return b(dx & 0x7F).b((dy & 0x7F) | (go_on ? 0x80 : 0)); }
  u32 size() const { return static_cast<u32>(bytes.size()); }
  std::vector<u8> bytes;
};

class ScriptTest : public tov_test::GameTest {
 protected:
  static constexpr u32 kType = 9;  // list 3, no handlers
  void SetUp() override;
  void TearDown() override;
  tov_test::actor_world& world() { return *world_; }
  // A new actor of kType at (x, y) pixels; the camera sits at (0, 0), so it is in view.
  u32 spawn(i32 x_px = 100, i32 y_px = 100);
  // The code copied into the data area; its address.
  u32 place(const code& c);
  // Command number k of the command table names the routine at va.
  static void command(u32 k, u32 va);
  // The flags as "ZSCO" digits.
  static std::string flags();
  std::vector<tov_test::neighbour_call> calls(const std::string& name) {
    return tov_test::neighbour_calls(name);
  }

  std::unique_ptr<tov_test::actor_world> world_;
};

}  // namespace script_test
