// The interpreter over snippets of byte-code: program counters, motion, flags and the thread
// record after each step.
#include <gtest/gtest.h>

#include "game/actors/anim_script.h"
#include "game/actors/pool.h"
#include "game/actors/script_commands.h"
#include "script_fixture.h"

namespace script_test {
namespace {

// Guest address of the main thread's record inside the actor at guest address a.
u32 thread_of(u32 a) { return a + offsetof(actor, script_main); }

class Interpreter : public ScriptTest {
 protected:
  // Runs the steps, each from the pc the last returned; the pcs as offsets from the code (-1
  // for an ended thread).
  std::vector<i32> run(u32 a, u32 at, int steps) {
    std::vector<i32> out;
    u32 pc = at;
    for (int i = 0; i < steps; ++i) {
      // A returned pc of 0 means the thread has ended, and the loop would feed it to the next step
      // as it is, so an expected list has -1 only as its last entry.
      pc = anim_script_execute(a, thread_of(a), pc);
      out.push_back(pc == 0 ? -1 : static_cast<i32>(pc - at));
    }
    return out;
  }
};

struct snippet {
  const char* name;
  code bytes;
  // The length of this list is also the number of steps that are run.
  std::vector<i32> pcs;  // after each step
  // Counted from the spawn position (100, 100), which is why a row that sets an absolute position
  // subtracts 100.
  i32 x_px, y_px;        // moved in all
};

// A jump or call offset counts from its own field: in the jump row the field is at 1, so 2 leads
// to 3, the next instruction. A move is two bytes, each with a signed 7-bit distance, and bit 7 of
// the second one keeps the step running: 7F 81 moves by (-1, 1) and goes on, 01 7F moves by (1,
// -1) and ends the step.
TEST_F(Interpreter, SnippetsStepAsTheFormatSays) {
  const std::vector<snippet> cases = {
      {"wait 3 skips three steps", code().op("wait").b(3).move(1, 0), {2, 2, 2, 2, 4}, 1, 0},
      {"wait 0 only ends the step", code().op("wait").b(0).move(1, 0), {2, 4}, 1, 0},
      {"7F 81 goes on", code().b(0x7F).b(0x81).move(0, 0), {4}, -1, 1},
      {"01 7F ends", code().b(0x01).b(0x7F).move(5, 5), {2}, 1, -1},
      {"jump by 2 is no jump", code().op("jump").w16(2).move(1, 0), {5}, 1, 0},
      {"0x80 and 0xBE are skipped", code().b(0x80).b(0xBE).b(0xFF).move(1, 1), {5}, 1, 1},
      {"call and return",
       code().op("call").w16(4).move(1, 0).op("return"),  // callee at 5 returns to 3
       {5},
       1,
       0},
      {"end", code().op("end").move(1, 0), {-1}, 0, 0},
      {"set_position then move",
       code().op("set_position").w16(-3).w16(7).move(2, 0),
       {7},
       -3 + 2 - 100,
       7 - 100},
  };
  for (const snippet& s : cases) {
    const u32 a = spawn();
    const u32 at = place(s.bytes);
    EXPECT_EQ(run(a, at, static_cast<int>(s.pcs.size())), s.pcs) << s.name;
    EXPECT_EQ(actor_at(a)->x, (100 + s.x_px) << 16) << s.name;
    EXPECT_EQ(actor_at(a)->y, (100 + s.y_px) << 16) << s.name;
    // The call row must have popped its return address again.
    EXPECT_EQ(actor_at(a)->script_main.depth, 0) << s.name;
  }
}

// Data offsets count from two bytes before their field, unlike jump offsets. The field is at 1, so
// offset 2 reads the 32-bit word at 1: its own bytes 02 00 and the two zero bytes behind it,
// little-endian 2.
TEST_F(Interpreter, DataOffsetOfTwoAddressesTheOffsetItself) {
  const u32 a = spawn();
  const u32 at = place(code().op("load_data").w16(2).b(0).b(0).op("end"));
  run(a, at, 1);
  EXPECT_EQ(script_register.get(), 2);
  EXPECT_EQ(flags(), "0000");
}

struct flag_case {
  const char* name;
  code bytes;
  i32 r;
  // One digit each for zero, sign, carry and overflow, in this order.
  const char* zsco;
};

// Carry differs between the forms. Comparing 5 with 7 expects it for the borrow, but the reverse
// and register forms expect the carry of adding the negation: 5 + 0xFFFFFFFE wraps to 3, and 1 +
// 0xFFFFFFFF wraps to 0.
TEST_F(Interpreter, ArithmeticSetsTheFlagsOfItsForm) {
  const std::vector<flag_case> cases = {
      {"compare 5 with 7", code().op("load_immediate").w32(5).op("compare").w32(7), 5, "0110"},
      {"compare with 0x80000000", code().op("load_immediate").w32(0x7FFFFFFF).op("compare").w32(0x80000000),
       0x7FFFFFFF, "0110"},
      {"subtract 0 never carries", code().op("load_immediate").w32(3).op("sub").w32(0), 3, "0000"},
      {"add wraps with carry", code().op("load_immediate").w32(0xFFFFFFFF).op("add").w32(1), 0, "1010"},
      {"add overflows", code().op("load_immediate").w32(0x7FFFFFFF).op("add").w32(1), INT32_MIN, "0101"},
      {"reverse subtract", code().op("load_immediate").w32(2).op("reverse_sub").w32(5), 3, "0010"},
      {"compare registers",
       code().op("load_immediate").w32(1).op("swap").op("load_immediate").w32(1).op("compare_registers"), 1,
       "1010"},
      {"test flags", code().op("load_immediate").w32(0).op("test_flags").w32(0x80000000), 0, "1000"},
  };
  for (const flag_case& c : cases) {
    const u32 a = spawn();
    // Cleared for each row, so that a carry or overflow left by the row before can't pass for this
    // row's result.
    script_flag_carry = 0;
    script_flag_overflow = 0;
    // The added end stops the step right behind the instruction under test.
    const u32 at = place(code(c.bytes).op("end"));
    run(a, at, 1);
    EXPECT_EQ(script_register.get(), c.r) << c.name;
    EXPECT_EQ(flags(), c.zsco) << c.name;
  }
}

TEST_F(Interpreter, JumpLessAfterCompareFiveWithSeven) {
  const u32 a = spawn();
  // 0 load, 5 compare, 10 jump_less +5 -> 16 (the offset field is at 11); 13 moves x by 1.
  const u32 at = place(code()
                           .op("load_immediate")
                           .w32(5)
                           .op("compare")
                           .w32(7)
                           .op("jump_less")
                           .w16(5)
                           .move(1, 0)
                           .b(0x80)
                           .move(0, 1));
  // One step is enough, because loads, compares and jumps don't end it; the first move that is
  // reached does.
  run(a, at, 1);
  EXPECT_EQ(actor_at(a)->x, 100 << 16) << "the move at 13 is jumped over";
  EXPECT_EQ(actor_at(a)->y, 101 << 16);
}

// The compare leaves 0110, so 1000 shows that the command's result replaced the sign and carry
// flags as well as setting zero.
TEST_F(Interpreter, CommandResultSetsTheFlagsFromTheAccumulator) {
  const u32 a = spawn();
  command(3, 0x418CB0);  // get_sprite_set: 0 here
  const u32 at =
      place(code().op("load_immediate").w32(5).op("compare").w32(7).op("command").w16(3).op("end"));
  run(a, at, 1);
  EXPECT_EQ(script_register.get(), 0);
  EXPECT_EQ(flags(), "1000");
}

TEST_F(Interpreter, SpawnMovesTheStepToTheNewActor) {
  const u32 a = spawn();
  const u32 at = place(code().op("spawn").w16(kType).b(0).op("set_frame_yield").b(5).b(6).move(1, 0));
  // The returned pc still belongs to the spawner's thread: spawn fills 0 to 3 and set_frame_yield
  // 4 to 6, where the step ends before the move.
  EXPECT_EQ(run(a, at, 1), std::vector<i32>{7});
  EXPECT_EQ(script_spawner.get(), a);
  // The new actor is linked directly behind its spawner.
  const u32 spawned = actor_at(a)->next;
  ASSERT_NE(spawned, 0u);
  EXPECT_EQ(actor_at(spawned)->type, static_cast<i32>(kType));
  EXPECT_EQ(actor_at(spawned)->anim, 5);
  EXPECT_EQ(actor_at(spawned)->frame, 6);
  EXPECT_EQ(actor_at(a)->anim, 0) << "the spawner keeps its frame";
  EXPECT_EQ(flags().substr(0, 1), "0");
}

TEST_F(Interpreter, FailedSpawnSetsZeroAndLeavesTheActor) {
  const u32 a = spawn();
  // Uses up the pool until a spawn returns 0, so that the scripted one has to fail.
  while (actor_spawn(kType, 0, 0, 0) != 0) {
  }
  // spawn, then jump_zero over the set-up of the missing actor.
  const u32 at =
      place(code().op("spawn").w16(kType).b(0).op("jump_zero").w16(5).op("set_frame").b(5).b(6).op("end"));
  // The jump's field is at 5, so its offset of 5 leads to the end at 10, past set_frame at 7 to 9.
  run(a, at, 1);
  EXPECT_EQ(flags(), "1000");
  EXPECT_EQ(actor_at(a)->anim, 0);
}

// Both targets count from their own fields: the link's field is at 3 and -3 gives 0, the thread's
// is at 7 and 2 gives 9.
TEST_F(Interpreter, LinksAndThreadStarts) {
  const u32 a = spawn();
  const u32 at = place(code()
                           .op("set_link")
                           .b(11)
                           .b(26)
                           .w16(-3)  // target: the link opcode itself
                           .op("start_thread")
                           .b(1)
                           .w16(2)  // the next instruction
                           .op("clear_link")
                           .b(11)
                           .op("end"));
  run(a, at, 1);
  EXPECT_EQ(actor_at(a)->links[11].event, 0);
  EXPECT_EQ(actor_at(a)->links[11].pc, at) << "kept by clear_link";
  // The second thread is only given its pc here; it doesn't run within the main thread's step.
  EXPECT_EQ(actor_at(a)->script_second.pc, at + 9);
}

}  // namespace
}  // namespace script_test
