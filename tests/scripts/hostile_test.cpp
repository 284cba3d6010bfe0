// Scripts from the user's files that break the format's limits: each rule once. The thread
// ends or the opcode is refused with a line; nothing outside guest memory is touched.
#include <gtest/gtest.h>

#include <functional>

#include "game/actors/anim_script.h"
#include "game/actors/pool.h"
#include "game/actors/script_actor.h"
#include "script_fixture.h"

namespace script_test {
namespace {

class Hostile : public ScriptTest {
 public:
  using ScriptTest::place;
};

struct hostile_case {
  const char* name;
  std::function<u32(Hostile&, u32 actor)> setup;  // the pc to run
  const char* line;
  bool ends;  // the step returns 0
};

u32 outside() {
  // Well below the data area and the pool, never committed in the tests' address space.
  constexpr u32 kUnmapped = 0x70000000;
  EXPECT_FALSE(guest_span_ok(kUnmapped, 4));
  return kUnmapped;
}

TEST_F(Hostile, EachBrokenRuleGivesItsLine) {
  const u32 data_end = tov_test::actor_world::kDataBase + tov_test::actor_world::kDataSize;
  const std::vector<hostile_case> cases = {
      {"a fifth nested call",
       [](Hostile& t, u32 a) {
         actor_at(a)->script_main.depth = 4;
         return t.place(code().op("call").w16(2).op("end"));
       },
       "past four nested calls", true},
      {"a call at a broken depth",
       [](Hostile& t, u32 a) {
         actor_at(a)->script_main.depth = -7;
         return t.place(code().op("call").w16(2).op("end"));
       },
       "past four nested calls", true},
      {"a return at depth 0", [](Hostile& t, u32) { return t.place(code().op("return")); }, "without a call",
       true},
      {"a drop at depth 0", [](Hostile& t, u32) { return t.place(code().op("drop_return")); },
       "without a call", true},
      {"a pc outside memory", [](Hostile&, u32) { return outside(); }, "outside guest memory", true},
      {"a script running off the end of memory",
       [data_end](Hostile&, u32) {
         wr8(data_end - 2, 0x01);
         wr8(data_end - 1, 0x81);
         return data_end - 2;
       },
       "outside guest memory", true},
      {"operands past the end of memory",
       [data_end](Hostile&, u32) {
         wr8(data_end - 2, opcode("load_immediate"));
         return data_end - 2;
       },
       "operands run outside", true},
      {"a debug text past the end of memory",
       [data_end](Hostile&, u32) {
         wr8(data_end - 3, opcode("debug_text"));
         wr8(data_end - 2, 5);
         return data_end - 3;
       },
       "operands run outside", true},
      {"a script that never yields", [](Hostile& t, u32) { return t.place(code().op("jump").w16(-1)); },
       "2^20", true},
      {"field 103", [](Hostile& t, u32) { return t.place(code().op("load_field").b(103).op("end")); },
       "field 103", false},
      {"a store to field 200",
       [](Hostile& t, u32) { return t.place(code().op("store_field").b(200).op("end")); }, "field 200",
       false},
      {"a variable outside memory",
       [](Hostile& t, u32) {
         wr32(script_variable_table + 4 * 9, outside());
         return t.place(code().op("load_variable").b(9).op("store_variable").b(9).op("end"));
       },
       "variable word", false},
      {"a data word outside memory",
       [](Hostile&, u32) {
         // The data area's first bytes (the unused head of the track table): 32 KB before
         // them nothing is mapped.
         const u32 at = tov_test::actor_world::kDataBase;
         EXPECT_FALSE(guest_span_ok(at + 1 - 0x8000 - 2, 4));
         guest_copy_in(at, code().op("load_data").w16(-0x8000).op("end").bytes.data(), 4);
         return at;
       },
       "data word", false},
      {"link slot 12",
       [](Hostile& t, u32) { return t.place(code().op("set_link").b(12).b(1).w16(2).op("end")); },
       "link slot 12", false},
      {"clearing link slot 200",
       [](Hostile& t, u32) { return t.place(code().op("clear_link").b(200).op("end")); }, "link slot 200",
       false},
      {"thread 2", [](Hostile& t, u32) { return t.place(code().op("start_thread").b(2).w16(2).op("end")); },
       "thread 2", false},
      {"no spawner to select",
       [](Hostile& t, u32) {
         script_spawner = 0;
         return t.place(code().op("select_spawner").op("end"));
       },
       "no spawner", false},
  };
  for (const hostile_case& c : cases) {
    const u32 a = spawn();
    const u32 pc = c.setup(*this, a);
    script_register = 1234;
    testing::internal::CaptureStderr();
    const u32 next = anim_script_execute(a, a + offsetof(actor, script_main), pc);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.line), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(next, 0u) << c.name << (c.ends ? " ends" : " runs on to its end");
    for (const anim_script_link& l : actor_at(a)->links) EXPECT_EQ(l.event, 0) << c.name;
  }
}

TEST_F(Hostile, AnActorsFrameRunsAtMostTheLimitOfOpcodesWhateverItsThreadsAndLinks) {
  // Every thread and link of the actor loops without a yield: a one-pixel move that goes on,
  // 40 bytes of no opcode, then a jump back: 42 steps a loop, the x moved counts the loops.
  code c;
  c.move(1, 0, true);
  for (int i = 0; i < 40; ++i) c.b(0x80);
  const u32 loop = place(c.op("jump").w16(-43));
  wr32(script_condition_table + 4 * 5, kCondTrue);
  const u32 a = spawn();
  actor_at(a)->script_main.pc = loop;
  actor_at(a)->script_second.pc = loop;
  for (anim_script_link& l : actor_at(a)->links) l = {5, loop};
  std::vector<i32> moved;
  testing::internal::CaptureStderr();
  for (int frame = 0; frame < 3; ++frame) {
    actor_at(a)->x = 100 << 16;  // in view again
    const i32 x = actor_at(a)->x;
    actor_script_step(a);
    moved.push_back((actor_at(a)->x - x) >> 16);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  // The main thread uses the first frame and ends, the second thread the next; from then on the
  // links, re-armed each frame, share each frame's count.
  const i32 loops = static_cast<i32>((kScriptStepLimit + 41) / 42);  // the last one cut short after its move
  EXPECT_EQ(moved, (std::vector<i32>{loops, loops, loops}));
  EXPECT_EQ(actor_at(a)->script_main.pc, 0u);
  EXPECT_EQ(actor_at(a)->script_second.pc, 0u);
  EXPECT_NE(err.find("2^20 opcodes in the actor's frame"), std::string::npos) << err.substr(0, 2000);
}

TEST_F(Hostile, RefusedLoadsGiveZero) {
  const u32 a = spawn();
  testing::internal::CaptureStderr();
  script_register = 5;
  anim_script_execute(a, a + offsetof(actor, script_main), place(code().op("load_field").b(150).op("end")));
  EXPECT_EQ(script_register.get(), 0);
  EXPECT_EQ(script_flag_zero.get(), 1);
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace script_test
