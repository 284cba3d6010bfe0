/*
 * Sets up what the script tests run on. One ordered list of interpreter bodies feeds both the
 * opcode table written into guest memory and the bytes that the assembler asks for by name, so the
 * two agree whatever the order. Test code is assembled on the host, copied into the actor world's
 * data area and used by its guest address. Small host routines registered at guest addresses stand
 * in for conditions and state handlers; their countdown and the neighbour log are shared globals,
 * which setup resets before each test.
 */
#include "script_fixture.h"

#include <map>

#include "game/actors/anim_script.h"
#include "game/actors/pool.h"
#include "game/collision/camera.h"
#include "runtime/recomp.h"

namespace script_test {

int g_cond_budget = 0;

namespace {

// Every body of the interpreter with the guest entry address the opcode table names it by.
const std::vector<std::pair<std::string, u32>>& bodies() {
  // The position decides the opcode byte, 0x81 plus the index: "end" is 0x81, "wait" 0x82.
  // Inserting a row renumbers those after it, which is harmless to tests that name bodies but not
  // to literal bytes.
  static const std::vector<std::pair<std::string, u32>> list = {
      {"end", 0x435E16},
      {"wait", 0x435E21},
      {"set_frame_yield", 0x435E33},
      {"set_frame", 0x435E4E},
      {"next_frame_yield", 0x4367B8},
      {"next_frame", 0x4367C8},
      {"set_position", 0x435F82},
      {"set_position_alt", 0x435FE0},
      {"jump", 0x435E65},
      {"call", 0x435E9B},
      {"return", 0x435EDC},
      {"drop_return", 0x435EEC},
      {"start_thread", 0x4367D4},
      {"skip2", 0x4360F1},
      {"nop", 0x436B84},
      {"debug_text", 0x436AE1},
      {"fatal", 0x435F70},
      {"load_immediate", 0x4361E3},
      {"load_variable", 0x4360F9},
      {"store_variable", 0x4366FC},
      {"load_data", 0x436132},
      {"store_data", 0x436180},
      {"load_field", 0x4361AF},
      {"store_field", 0x436715},
      {"swap", 0x436818},
      {"and", 0x436229},
      {"or", 0x436296},
      {"xor", 0x436A74},
      {"mul", 0x436427},
      {"add", 0x436303},
      {"sub", 0x43639D},
      {"reverse_sub", 0x436729},
      {"compare", 0x436481},
      {"compare_registers", 0x436833},
      {"test_flags", 0x4366B0},
      {"jump_zero", 0x436518},
      {"jump_not_zero", 0x43655C},
      {"jump_sign", 0x4365E4},
      {"jump_not_sign", 0x4365A0},
      {"jump_carry", 0x436628},
      {"jump_not_carry", 0x43666C},
      {"jump_greater", 0x43689A},
      {"jump_greater_equal", 0x4368F0},
      {"jump_less", 0x436939},
      {"jump_less_equal", 0x436982},
      {"jump_carry_not_zero", 0x4369D4},
      {"jump_zero_or_not_carry", 0x436A26},
      {"command", 0x435EF8},
      {"spawn", 0x43603E},
      {"select_spawner", 0x436B7E},
      {"clear_links", 0x436B0A},
      {"set_link", 0x436B1F},
      {"clear_link", 0x436B6F},
  };
  return list;
}

u32 cond_true(u32) { return 1; }
u32 cond_false(u32) { return 0; }
// Tests the budget before taking from it, so a budget of 2 answers 1, 1, 0 and stays at 0.
u32 cond_counter(u32) { return g_cond_budget > 0 ? (--g_cond_budget, 1u) : 0u; }
void record_update(u32 a) { tov_test::neighbour_log().push_back({"state_update", {a}}); }
void record_enter(u32 a) { tov_test::neighbour_log().push_back({"state_enter", {a}}); }

}  // namespace

RECOMP_CDECL(kCondTrue, cond_true);
RECOMP_CDECL(kCondFalse, cond_false);
RECOMP_CDECL(kCondCounter, cond_counter);
RECOMP_CDECL(kRecordUpdate, record_update);
RECOMP_CDECL(kRecordEnter, record_enter);

u8 opcode(const std::string& body) {
  const auto& list = bodies();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].first == body) return static_cast<u8>(0x81 + i);
  // ADD_FAILURE marks the test failed but carries on, so a byte must still be returned; 0x80 lies
  // just below the first one assigned.
  ADD_FAILURE() << "no body " << body;
  return 0x80;
}

void ScriptTest::SetUp() {
  GameTest::SetUp();
  world_ = std::make_unique<tov_test::actor_world>();
  tov_test::neighbour_log().clear();
  world().type(kType, 2);
  const auto& list = bodies();
  // Slot i belongs to byte 0x81 + i, the same rule as in opcode(); "wait" has index 1 and goes to
  // offset 4.
  for (size_t i = 0; i < list.size(); ++i) wr32(anim_opcode_table + 4 * static_cast<u32>(i), list[i].second);
  camera_position_x = 0;
  camera_position_y = 0;
  g_cond_budget = 0;
}

void ScriptTest::TearDown() {
  // The world goes before the base fixture is torn down, the reverse of SetUp.
  world_.reset();
  GameTest::TearDown();
}

u32 ScriptTest::spawn(i32 x_px, i32 y_px) {
  const u32 a = actor_spawn(kType, x_px << 16, y_px << 16, 0);
  EXPECT_NE(a, 0u);
  // The wide margin lets tests move the actor about without it being despawned; a test of
  // despawning sets it back to 0.
  actor_at(a)->cull_margin = 0x1000000;
  return a;
}

u32 ScriptTest::place(const code& c) {
  const u32 at = world().alloc(c.size() + 16);
  // An empty vector may have a null data pointer, so the copy is skipped; the caller still gets an
  // address with 16 bytes behind it.
  if (!c.bytes.empty()) guest_copy_in(at, c.bytes.data(), c.size());
  return at;
}

void ScriptTest::command(u32 k, u32 va) { wr32(script_command_table + 4 * k, va); }

std::string ScriptTest::flags() {
  return std::to_string(script_flag_zero.get()) + std::to_string(script_flag_sign.get()) +
         std::to_string(script_flag_carry.get()) + std::to_string(script_flag_overflow.get());
}

}  // namespace script_test
