// Scripts from the user's files that break the format's limits: each rule once. The thread
// ends or the opcode is refused with a line; nothing outside guest memory is touched.
#include <gtest/gtest.h>

#include <functional>

#include "game/actors/anim_script.h"
#include "game/actors/pool.h"
#include "game/actors/script_actor.h"
#include "game/actors/script_commands.h"
#include "game/actors/script_reader.h"
#include "game/collision/tile_map.h"
#include "graphics/game_words.h"
#include "script_fixture.h"
#include "support/guest.h"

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
    script_frame_begin();
    // The step twice in the frame: the second finds the actor's count used up.
    for (int again = 0; again < 2; ++again) {
      actor_at(a)->x = 100 << 16;  // in view again
      const i32 x = actor_at(a)->x;
      actor_script_step(a);
      moved.push_back((actor_at(a)->x - x) >> 16);
    }
  }
  const std::string err = testing::internal::GetCapturedStderr();
  // The main thread uses the first frame and ends, the second thread the next; from then on the
  // links, re-armed each frame, share each frame's count.
  const i32 loops = static_cast<i32>((kScriptStepLimit + 41) / 42);  // the last one cut short after its move
  EXPECT_EQ(moved, (std::vector<i32>{loops, 0, loops, 0, loops, 0}));
  EXPECT_EQ(actor_at(a)->script_main.pc, 0u);
  EXPECT_EQ(actor_at(a)->script_second.pc, 0u);
  EXPECT_NE(err.find("2^20 units of work in the actor's frame"), std::string::npos) << err.substr(0, 2000);
}

// A script looping in the last bytes of a committed range: the reader keeps the range as its
// window, so each opcode there is not looked up again (a loop of the frame's limit took seconds).
TEST_F(Hostile, TheEndOfACommittedRangeIsKeptAsTheReadersWindow) {
  const u32 data_end = tov_test::actor_world::kDataBase + tov_test::actor_world::kDataSize;
  ASSERT_FALSE(guest_span_ok(data_end, 1)) << "the data area must end where memory ends";
  for (const u32 at : {data_end - 0x100, data_end - 2}) {
    u64 lo = 0, hi = 0;
    ASSERT_TRUE(guest_span_cached(at, 2, &lo, &hi)) << std::hex << at;
    EXPECT_LE(lo, at) << std::hex << at;
    EXPECT_EQ(hi, data_end) << std::hex << at;
  }
  u64 lo = 1, hi = 1;
  EXPECT_FALSE(guest_span_cached(data_end - 1, 2, &lo, &hi));
  EXPECT_EQ(lo, hi) << "no window holds a span that is not there";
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

// Actors of this type start their scripts on notify 0 and fire their trigger links when
// removed; command 0 is detach_and_remove, command 1 toggle_tile_switch.
class Nested : public Hostile {
 public:
  using ScriptTest::spawn;
  using ScriptTest::world;

 protected:
  static constexpr u32 kTriggered = 10;
  static constexpr u32 kStartOrTrigger = 0x4335F0;  // actor_script_start_or_trigger
  void SetUp() override {
    Hostile::SetUp();
    world().type(kTriggered, 2, kStartOrTrigger, 0, 0, 0, kActorNotifyOnRemoval);
    command(0, 0x4180C0);
    command(1, 0x418550);
    guest_fill(trigger_scratch_thread, 0, 32);
  }
  // Spawns an actor of kTriggered, arms its trigger link with `link` and removes it.
  static code spawn_arm_and_remove(u32 link, u32 at) {
    code c;
    c.op("spawn").w16(kTriggered).b(0);
    const u32 offset_field = at + c.size() + 3;
    c.op("set_link").b(0).b(kEventTrigger).w16(static_cast<i32>(link - offset_field));
    return c.op("command").w16(0);
  }
  static i32 x_px(u32 a) { return actor_at(a)->x >> 16; }
};

TEST_F(Nested, ATriggerLinkThatRemovesItsOwnActorRunsOnce) {
  const u32 script = place(code().move(1, 0, true).op("command").w16(0).op("end"));
  const u32 a = spawn();
  actor_at(a)->notify = kStartOrTrigger;
  actor_at(a)->flags |= kActorNotifyOnRemoval;
  actor_at(a)->links[0] = {kEventTrigger, script};
  actor_at(a)->script_main.pc = script;
  actor_script_step(a);
  EXPECT_NE(actor_at(a)->flags & kActorRemoved, 0u);
  EXPECT_EQ(x_px(a), 102) << "the thread's move and one of the trigger link's";
}

TEST_F(Nested, StepsNestedPastTheBoundAreRefused) {
  // Each removed actor's trigger link spawns the next, arms it with the same script and
  // removes it: every removal runs one step deeper.
  const u32 at = world().alloc(64);
  code c = spawn_arm_and_remove(at, at);
  c.op("end");
  guest_copy_in(at, c.bytes.data(), c.size());
  const u32 a = spawn();
  actor_at(a)->script_main.pc = at;
  EXPECT_EXIT(actor_script_step(a), testing::ExitedWithCode(10),
              "\\[actors\\] script steps nest more than 16 deep");
}

TEST_F(Nested, StepsStartedByACommandAreChargedToTheActorsFrame) {
  // The removed actor's trigger link counts in its field 0 until the frame's count is used
  // up; the removing thread then counts in its own, on what is left.
  const code count = code().op("load_field").b(0).op("add").w32(1).op("store_field").b(0).op("jump").w16(-10);
  const u32 loop = place(count);
  const u32 at = world().alloc(64);
  code c = spawn_arm_and_remove(loop, at);
  c.bytes.insert(c.bytes.end(), count.bytes.begin(), count.bytes.end());
  guest_copy_in(at, c.bytes.data(), c.size());
  const u32 a = spawn();
  actor_at(a)->script_main.pc = at;
  testing::internal::CaptureStderr();
  actor_script_step(a);
  const std::string err = testing::internal::GetCapturedStderr();
  const u32 spawned = actor_at(a)->next;  // placed just after its spawner
  ASSERT_EQ(actor_at(spawned)->type, static_cast<i32>(kTriggered));
  // Three opcodes, the spawn's 64 units and the command's call before the removal, then four a
  // count for the rest of the frame's.
  const u32 call = script_command_units(0x4180C0) - 1;
  EXPECT_EQ(script_field(spawned, 0), static_cast<i32>((kScriptStepLimit - 3 - 64 - call + 1) / 4));
  EXPECT_EQ(script_field(a, 0), 0) << "nothing was left to the removing thread";
  EXPECT_NE(err.find("2^20 units of work"), std::string::npos) << err.substr(0, 500);
}

// A loop that counts in field 0, four units a count.
code count_loop() {
  return code().op("load_field").b(0).op("add").w32(1).op("store_field").b(0).op("jump").w16(-10);
}
constexpr i32 kCountsAFrame = static_cast<i32>(kScriptStepLimit / 4);

TEST_F(Nested, AnActorsUpdateAndItsContactsShareTheFramesCount) {
  // The main thread counts in the update until the frame's count is used up; the contact link
  // of attacks (event 1, run on every contact with a class-5 partner) counts as well.
  const u32 loop = place(count_loop());
  const u32 partner = spawn();
  actor_at(partner)->flags |= 5u << 8;
  const u32 record = world().words({1, 0});
  for (const bool update : {true, false}) {
    SCOPED_TRACE(update ? "an update and three contacts" : "three contacts");
    script_frame_begin();
    const u32 a = spawn();
    actor_at(a)->links[0] = {kEventAttack, loop};
    actor_at(a)->partner = partner;
    if (update) actor_at(a)->script_main.pc = loop;
    testing::internal::CaptureStderr();
    actor_script_update(a);
    for (int contact = 0; contact < 3; ++contact) actor_script_contact(a, record);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(script_field(a, 0), kCountsAFrame) << "one count for all four runs";
    // The next frame's contact has a count again.
    script_frame_begin();
    script_set_field(a, 0, 0);
    testing::internal::CaptureStderr();
    actor_script_contact(a, record);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(script_field(a, 0), kCountsAFrame);
  }
}

TEST_F(Nested, TheDrawPassesDeferredUpdateSharesTheFramesCount) {
  // The main thread sets the actor's deferred-update bit and ends; a link whose condition holds
  // counts. The update's step runs the link, then the draw pass runs the step again.
  constexpr u32 kFlags2Field = (offsetof(actor, flags2) - offsetof(actor, type_field0)) / 4;
  wr32(script_condition_table + 4 * 5, kCondTrue);
  const u32 loop = place(count_loop());
  const u32 defer = place(code()
                              .op("load_field")
                              .b(kFlags2Field)
                              .op("or")
                              .w32(kActor2DeferredUpdate)
                              .op("store_field")
                              .b(kFlags2Field)
                              .op("end"));
  script_frame_begin();
  const u32 a = spawn();
  actor_at(a)->script_main.pc = defer;
  actor_at(a)->links[0] = {5, loop};
  testing::internal::CaptureStderr();
  actor_script_update(a);
  ASSERT_NE(actor_at(a)->flags2 & kActor2DeferredUpdate, 0u);
  actor_script_draw(a);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(script_field(a, 0), kCountsAFrame - 1) << "the thread's four opcodes, then the link's counts";
}

TEST_F(Nested, EmptyingTheListsGivesEachActorOneCountForAllItsRemovalNotifies) {
  // A parent of 20 children whose trigger links count. Taken from the tail, each child's
  // removal removes its later siblings again, and the parent's all of them once more: the last
  // child is notified 21 times.
  constexpr int kChildren = 20;
  const u32 loop = place(count_loop());
  const u32 parent = spawn();
  std::vector<u32> children;
  for (int i = 0; i < kChildren; ++i) {
    const u32 c = actor_spawn(kTriggered, 0, 0, 0);
    actor_at(c)->links[0] = {kEventTrigger, loop};
    actor_at(c)->parent = parent;
    (children.empty() ? actor_at(parent)->first_child : actor_at(children.back())->next_sibling) = c;
    children.push_back(c);
  }
  // The frame's count of each is spent before the level ends: the emptying is a frame of its own.
  script_frame_begin();
  for (const u32 c : children) {
    testing::internal::CaptureStderr();
    anim_script_execute(c, trigger_scratch_thread, loop);
    testing::internal::GetCapturedStderr();
    script_set_field(c, 0, 0);
  }
  testing::internal::CaptureStderr();
  actor_remove_all();
  testing::internal::GetCapturedStderr();
  for (const u32 c : children) EXPECT_EQ(script_field(c, 0), kCountsAFrame) << "child 0x" << std::hex << c;
}

TEST_F(Nested, AReusedRecordIsANewActorWithACountOfItsOwn) {
  const u32 loop = place(count_loop());
  const u32 a = spawn();
  testing::internal::CaptureStderr();
  anim_script_execute(a, a + offsetof(actor, script_main), loop);
  actor_remove(a);
  actor_free_removed();
  const u32 b = spawn();
  ASSERT_EQ(b, a) << "the freed record is the next one handed out";
  anim_script_execute(b, b + offsetof(actor, script_main), loop);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(script_field(b, 0), kCountsAFrame);
}

TEST_F(Nested, ARefusedSpawnInALoopIsChargedItsWorkAndWritesItsLineOnce) {
  // A spawn of a type past the executable's table, and a jump back: 64 units for the spawn, 48
  // for its line and one for each opcode a loop.
  const u32 loop = place(code().op("spawn").w16(0xFFFF).b(0).op("jump").w16(-5));
  const u32 a = spawn();
  testing::internal::CaptureStderr();
  anim_script_execute(a, a + offsetof(actor, script_main), loop);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string line = "[actors] actor type 65535 lies outside the executable; spawn refused\n";
  const u64 spawns = (kScriptStepLimit + 113) / 114;  // the last one before its jump
  EXPECT_EQ(err.find(line), err.rfind(line)) << "written once";
  EXPECT_NE(err.find(line + "[actors] the line above came " + std::to_string(spawns - 1) + " more times\n"),
            std::string::npos)
      << err.substr(0, 500);
  EXPECT_NE(err.find("2^20 units of work"), std::string::npos) << err.substr(0, 500);
}

TEST_F(Nested, AToggleLoopStopsAtTheFramesBoundWhateverTheMapSize) {
  // Every block of the map is one block whose 64 cells switch with group 1; a level record
  // over it; the loop toggles the group and jumps back.
  tov_test::fake_image table_area{0x30000000, 0x410000};
  const u32 records = world().alloc(16 * 2);
  wr16(records + 6, 10), wr16(records + 10, 1);
  wr16(records + 16 + 6, 10), wr16(records + 16 + 10, 0);
  wr32(tile_attribute_table + 32 * 10, 1u << 20);
  const u32 block = world().alloc(8 + 128);
  for (u32 i = 0; i < 64; ++i) wr16(block + 8 + 2 * i, static_cast<u16>(i & 1));
  const u32 level = world().alloc(24);
  wr32(level + 20, world().words({records}));
  const u32 map = 0x30000000;
  wr32(level + 4, map);
  level_record = level;
  const u32 loop = place(code().op("load_immediate").w32(1).op("command").w16(1).op("jump").w16(-4));
  const u32 count = tile_switch_count_words[0];
  for (const u32 side : {1u, 16u, 127u, 128u, 1024u}) {
    SCOPED_TRACE(side);
    const u32 blocks = side * side;
    wr32(map + 12, side), wr32(map + 16, side);
    for (u32 b = 0; b < blocks; ++b) wr32(map + 44 + 4 * b, block);
    wr32(count, 0);
    const u32 a = spawn();
    testing::internal::CaptureStderr();
    anim_script_execute(a, a + offsetof(actor, script_main), loop);
    const std::string err = testing::internal::GetCapturedStderr();
    // A toggle's work: a unit a block word and one a cell; two opcodes and the call a loop.
    const u64 work = 65ull * blocks + 2 + script_command_units(0x418550) - 1, toggles = rd32(count);
    EXPECT_LE(toggles * work, kScriptStepLimit) << "within the frame's count";
    EXPECT_GT((toggles + 1) * work, kScriptStepLimit) << "and up to it";
    EXPECT_NE(err.find("2^20 units of work"), std::string::npos) << err.substr(0, 500);
    if (toggles == 0) {
      EXPECT_NE(err.find("more work than the actor's frame has left"), std::string::npos) << err;
    }
  }
}

TEST_F(Nested, ACommandIsChargedItsWork) {
  // A loop of the command, then a count in field 0 (five opcodes with the command's own).
  struct charged {
    const char* name;
    u32 entry;
    code operands;
    std::function<void(Nested&, u32 actor)> setup;
    i32 units;  // the command's work a call besides the call itself
  };
  const std::vector<charged> cases = {
      {"copy_field_to_children over 50 children", 0x4182F0, code().b(0),
       [](Nested& t, u32 a) {
         u32 last = 0;
         for (int i = 0; i < 50; ++i) {
           const u32 c = t.spawn();
           actor_at(c)->parent = a;
           (last == 0 ? actor_at(a)->first_child : actor_at(last)->next_sibling) = c;
           last = c;
         }
       },
       50},
      {"draw_now", 0x418BD0, code(), [](Nested&, u32) {}, 64},
      {"tint_palette of 16 colours", 0x418A00, code().w32(30).w32(10).w32(10),
       [](Nested& t, u32 a) {
         const u32 frame = t.world().frame(), colours = t.world().alloc(4 + 32) + 4;
         for (u32 i = 0; i < 16; ++i) wr16(colours + 2 * i, static_cast<u16>(0x8000 | (i * 1234)));
         const u32 q = t.world().words({0, 0, 0, colours});
         wr32(frame + 24, t.world().words({q}));
         actor_at(a)->sprite_set = t.world().sprite_set({{frame}}, false);
       },
       16 * 12},
      {"static_vanish over 40 parts", 0x4184D0, code(),
       [](Nested& t, u32 a) {
         u32 last = 0;
         for (int i = 0; i < 40; ++i) {
           const u32 c = t.spawn();
           actor_at(c)->parent = a;
           (last == 0 ? actor_at(a)->first_child : actor_at(last)->next_sibling) = c;
           last = c;
         }
       },
       41 * 5},
  };
  for (const charged& k : cases) {
    SCOPED_TRACE(k.name);
    command(2, k.entry);
    const u32 a = spawn();
    k.setup(*this, a);
    code c = code().op("command").w16(2);
    c.bytes.insert(c.bytes.end(), k.operands.bytes.begin(), k.operands.bytes.end());
    const u32 loop = place(c.op("load_field")
                               .b(0)
                               .op("add")
                               .w32(1)
                               .op("store_field")
                               .b(0)
                               .op("jump")
                               .w16(-static_cast<i32>(13 + k.operands.size())));
    testing::internal::CaptureStderr();
    anim_script_execute(a, a + offsetof(actor, script_main), loop);
    testing::internal::GetCapturedStderr();
    // The last call may do more work than is left: it is charged what is left.
    const i32 call = static_cast<i32>(script_command_units(k.entry)) - 1;
    const i32 loops = script_field(a, 0), each = k.units + call + 5,
              limit = static_cast<i32>(kScriptStepLimit);
    EXPECT_LE(loops * each, limit + each);
    EXPECT_GT((loops + 1) * each, limit);
  }
}

TEST_F(Nested, ATextLongerThanTheFramesRoomIsNotSpelt) {
  // Each character a glyph drawn, 64 units: 16,384 of them take the frame's whole count.
  command(2, 0x419000);  // spell_field_text
  for (const u32 length : {100u, 16383u, 16384u, 200000u}) {
    SCOPED_TRACE(length);
    const u32 text = world().alloc(length + 1);
    guest_fill(text, 'A', length);
    const u32 a = spawn();
    script_set_field(a, 0, static_cast<i32>(text));
    tov_test::neighbour_log().clear();
    testing::internal::CaptureStderr();
    anim_script_execute(a, a + offsetof(actor, script_main),
                        place(code().op("command").w16(2).b(1).b(0).op("end")));
    const std::string err = testing::internal::GetCapturedStderr();
    const bool fits = length * 64 < kScriptStepLimit;
    EXPECT_EQ(calls("menu_spell_text").size(), fits ? 1u : 0u);
    EXPECT_EQ(err.find("longer than the actor's frame has room for") != std::string::npos, !fits) << err;
  }
}

TEST_F(Nested, EmptyingTheListsLeavesEveryRecordFreeWhateverTheTriggerLinksDo) {
  command(3, 0x418720);  // move_to_list
  struct removal_case {
    const char* name;
    std::function<code(u32 at)> trigger;  // the trigger link's script placed at `at`
  };
  const std::vector<removal_case> cases = {
      {"the removed actor moves itself to list 5",
       [](u32) { return code().op("command").w16(3).b(5).op("end"); }},
      {"each removed actor spawns another armed alike",
       [](u32 at) {
         code c;
         c.op("spawn").w16(kTriggered).b(0);
         const u32 offset_field = at + c.size() + 3;
         return c.op("set_link").b(0).b(kEventTrigger).w16(static_cast<i32>(at - offset_field)).op("end");
       }},
  };
  for (const removal_case& k : cases) {
    SCOPED_TRACE(k.name);
    const u32 at = world().alloc(64);
    const code c = k.trigger(at);
    guest_copy_in(at, c.bytes.data(), c.size());
    for (int i = 0; i < 3; ++i) {
      const u32 a = actor_spawn(kTriggered, 0, 0, 0);
      actor_at(a)->links[0] = {kEventTrigger, at};
    }
    testing::internal::CaptureStderr();
    actor_remove_all();
    testing::internal::GetCapturedStderr();
    for (u32 n = 0; n < kActorLists; ++n)
      EXPECT_EQ(rd32(actor_lists.get(n).head), 0u) << "list " << n << " is empty";
    u32 free_records = 0;
    for (u32 node = rd32(actor_free_list); rd32(node) != 0 && free_records <= kActorPoolSize;
         node = rd32(node))
      ++free_records;
    EXPECT_EQ(free_records, kActorPoolSize);
    EXPECT_EQ(actor_count, 0);
  }
}

}  // namespace
}  // namespace script_test
