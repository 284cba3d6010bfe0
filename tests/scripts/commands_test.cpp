// The native script commands: accumulator arithmetic, relations and the attachment tree,
// map, player, text, sound and pad commands.
#include <gtest/gtest.h>

#include <climits>

#include "game/actors/actor_words.h"
#include "game/actors/anim_script.h"
#include "game/actors/map.h"
#include "game/actors/pending_scripts.h"
#include "game/actors/pool.h"
#include "game/actors/script_commands.h"
#include "game/collision/tile_map.h"
#include "game/platform/pad.h"
#include "game/player/player.h"
#include "graphics/game_words.h"
#include "script_fixture.h"

namespace {
// Runs native script commands one at a time, without the script interpreter, and checks what they
// leave in guest memory. A test spawns actors, sets their fields or shared words such as
// script_accumulator and script_spawner, then calls a command through run, which places the
// operand bytes and reports how many were consumed. Results are read back from the accumulator,
// the actor records or the log of calls into other subsystems. Sound effects go to a log of their
// own, g_effects, which outlives a test and so is emptied in SetUp.
std::vector<std::vector<i32>> g_effects;
}
// The symbol spells the parameter types (j for unsigned int, i for int), so a changed signature of
// sound_play_effect needs a new name here as well.
extern "C" void __wrap__Z17sound_play_effectjijijj(u32 id, i32 pan, u32 third, i32 volume, u32 fifth,
                                                   u32 sixth) {
  // Stored in parameter order, so the tests find the id at index 0 and the volume at index 3.
  g_effects.push_back({static_cast<i32>(id), pan, static_cast<i32>(third), volume, static_cast<i32>(fifth),
                       static_cast<i32>(sixth)});
}

namespace script_test {
namespace {

using command_fn = u32 (*)(u32, u32);

class Commands : public ScriptTest {
 protected:
  // The base set-up runs first. With both actor words at 0, a test that needs a spawner or a
  // player has to name one itself.
  void SetUp() override {
    ScriptTest::SetUp();
    g_effects.clear();
    script_spawner = 0;
    player_actor = 0;
  }
  // Runs the command over these operand bytes; the operand bytes it consumed.
  i32 run(command_fn f, u32 a, const code& operands = code()) {
    // A command takes the address of its operands and returns the address after them, so the
    // difference is the operand length, 0 for a command without operands.
    const u32 at = place(operands);
    return static_cast<i32>(f(at, a) - at);
  }
  static void field(u32 a, u32 n, i32 v) { script_set_field(a, n, v); }
  static i32 field(u32 a, u32 n) { return script_field(a, n); }
};

TEST_F(Commands, AccumulatorArithmetic) {
  struct arith {
    const char* name;
    command_fn f;
    code operands;
    i32 acc, field3, want;
    i32 consumed;
  };
  // The remainder takes the sign of the accumulator, so -7 by 3 gives -1. A divisor of 0 and
  // INT_MIN by -1, both undefined for the C++ operator, must give 0. A shift count counts modulo
  // 32: 33 acts as 1 and -8 becomes -4. The field difference expects 10 because field 2 of the
  // fresh actor is 0.
  const std::vector<arith> cases = {
      {"modulo -7 by 3", script_cmd_modulo_field, code().b(3), -7, 3, -1, 1},
      {"modulo 7 by 3", script_cmd_modulo_field, code().b(3), 7, 3, 1, 1},
      {"modulo by 0", script_cmd_modulo_field, code().b(3), 7, 0, 0, 1},
      {"modulo INT_MIN by -1", script_cmd_modulo_field, code().b(3), INT_MIN, -1, 0, 1},
      {"shift -8 by 1", script_cmd_shift_right, code().b(1), -8, 0, -4, 1},
      {"shift -8 by 33", script_cmd_shift_right, code().b(33), -8, 0, -4, 1},
      {"random below 0", script_cmd_random_below, code().w32(0), 77, 0, 0, 4},
      {"add field", script_cmd_add_field, code().b(3), 5, 6, 11, 1},
      {"field difference", script_cmd_field_difference, code().b(3).b(2), 0, 10, 10, 2},
  };
  for (const arith& c : cases) {
    // A new actor for each case keeps one case's fields out of the next.
    const u32 a = spawn();
    field(a, 3, c.field3);
    script_accumulator = c.acc;
    EXPECT_EQ(run(c.f, a, c.operands), c.consumed) << c.name;
    EXPECT_EQ(script_accumulator.get(), c.want) << c.name;
  }
}

TEST_F(Commands, RelationsAnswerMinusOneWithoutTheirActor) {
  const u32 a = spawn();
  // 5 is neither the expected answer nor a fresh word's 0, so reading -1 proves that the command
  // wrote it.
  script_accumulator = 5;
  run(script_cmd_parent_field, a, code().b(0));
  EXPECT_EQ(script_accumulator.get(), -1);
  script_accumulator = 5;
  run(script_cmd_partner_field, a, code().b(0));
  EXPECT_EQ(script_accumulator.get(), -1);
  run(script_cmd_parent_anim, a);
  EXPECT_EQ(script_accumulator.get(), -1);
  // The spawner stands in for a missing parent.
  const u32 s = spawn();
  field(s, 2, 42);
  script_spawner = s;
  run(script_cmd_parent_field, a, code().b(2));
  EXPECT_EQ(script_accumulator.get(), 42);
}

TEST_F(Commands, CopyToRootWritesOnlyTheRoot) {
  const u32 root = spawn(), mid = spawn(), low = spawn(), leaf = spawn();
  // Only the parent words are set, with no child or sibling links, so the command has to reach the
  // root by climbing: leaf, low, mid, root.
  actor_at(mid)->parent = root;
  actor_at(low)->parent = mid;
  actor_at(leaf)->parent = low;
  field(leaf, 7, 99);
  run(script_cmd_copy_field_to_root, leaf, code().b(7));
  EXPECT_EQ(field(root, 7), 99);
  EXPECT_EQ(field(mid, 7), 0);
  EXPECT_EQ(field(low, 7), 0);
}

TEST_F(Commands, AttachTwoThenDetachTheFirst) {
  const u32 p = spawn(50, 60), first = spawn(), second = spawn();
  script_spawner = p;
  run(script_cmd_attach_to_spawner, first);
  run(script_cmd_attach_to_spawner, second);
  EXPECT_EQ(actor_at(p)->first_child, first);
  EXPECT_EQ(actor_at(first)->next_sibling, second);
  // Attaching turns the position into an offset from the parent and starts it at 0.
  EXPECT_EQ(actor_at(first)->x, 0);
  // Positions hold whole pixels in the upper 16 bits. Detaching adds the parent's position back:
  // 50 + 3 = 53 and 60 - 4 = 56.
  actor_at(first)->x = 3 << 16;
  actor_at(first)->y = -(4 << 16);
  run(script_cmd_detach, first);
  // The detached actor was the head of the child list, so its sibling has to move up or the parent
  // would lose it.
  EXPECT_EQ(actor_at(p)->first_child, second);
  EXPECT_EQ(actor_at(first)->parent, 0u);
  EXPECT_EQ(actor_at(first)->next_sibling, 0u);
  EXPECT_EQ(actor_at(first)->x, 53 << 16);
  EXPECT_EQ(actor_at(first)->y, 56 << 16);
  // Attaching to one's own descendant is refused.
  script_spawner = second;
  // The actor second is still a child of p here, so accepting this would close a parent loop that
  // a climb to the root could not leave.
  run(script_cmd_attach_to_spawner, p);
  EXPECT_EQ(actor_at(p)->parent, 0u);
}

TEST_F(Commands, DetachAndRemoveReleasesTheChildrenAsAChain) {
  const u32 p = spawn(), c1 = spawn(10, 0), c2 = spawn(20, 0), c3 = spawn(30, 0);
  script_spawner = p;
  for (u32 c : {c1, c2, c3}) {
    // Attaching zeroes x, so the value is saved and put back as the child's offset.
    const i32 x = actor_at(c)->x;
    run(script_cmd_attach_to_spawner, c);
    actor_at(c)->x = x;
  }
  run(script_cmd_detach_and_remove, p);
  // Removal only marks the record, which is why it can still be read here. The children must come
  // out unmarked.
  EXPECT_NE(actor_at(p)->flags & kActorRemoved, 0u);
  for (u32 c : {c1, c2, c3}) {
    EXPECT_EQ(actor_at(c)->parent, 0u);
    EXPECT_EQ(actor_at(c)->flags & kActorRemoved, 0u);
  }
  // The offset held while attached is kept unchanged by the release.
  EXPECT_EQ(actor_at(c2)->x, 20 << 16);
  // The children lose their parent but keep their sibling links, so the released actors still form
  // the list c1, c2, c3.
  EXPECT_EQ(actor_at(c1)->next_sibling, c2);
  EXPECT_EQ(actor_at(c2)->next_sibling, c3);
  // A released child attached elsewhere is cut from the old chain.
  const u32 q = spawn();
  script_spawner = q;
  run(script_cmd_attach_to_spawner, c2);
  // Had c1 kept its link, a walk along the old chain would run on into the children of q.
  EXPECT_EQ(actor_at(c1)->next_sibling, 0u);
  EXPECT_EQ(actor_at(q)->first_child, c2);
}

TEST_F(Commands, ProximityVoiceSeesTheAbsolutePosition) {
  const u32 p = spawn(50, 60), c = spawn();
  actor_at(c)->parent = p;
  actor_at(c)->x = 3 << 16;
  EXPECT_EQ(run(script_cmd_proximity_voice, c, code().b(17)), 1);
  ASSERT_EQ(calls("player_proximity_voice").size(), 1u);
  EXPECT_EQ(calls("player_proximity_voice")[0].args[1], 17u);
  // The double notes the actor's x at the moment of the call: 50 + 3 = 53. The check after it
  // finds the offset 3 again, so the command swaps in the absolute position for the call only.
  EXPECT_EQ(calls("player_proximity_voice")[0].args[2], 53u << 16);
  EXPECT_EQ(actor_at(c)->x, 3 << 16);
}

TEST_F(Commands, CollisionClassKeepsItsHighBitsAboveTheClass) {
  const u32 a = spawn();
  // Starts from class 7 in bits 8 to 11, so that a command which merged the bits without clearing
  // them would show: 2 | 7 is 7, not 2.
  actor_at(a)->flags = (actor_at(a)->flags & ~0xF00u) | 0x700;
  run(script_cmd_set_collision_class, a, code().b(0x12));
  // Operand 0x12 lands in bits 8 to 15: its low digit 2 replaces the class and its high digit 1
  // sits above it. The collision code is handed the whole operand.
  EXPECT_EQ(actor_at(a)->flags & 0xFF00, 0x1200u);
  ASSERT_EQ(calls("collision_reregister").size(), 1u);
  EXPECT_EQ(calls("collision_reregister")[0].args[1], 0x12u);
}

TEST_F(Commands, SnapToGroundWithinThirtyTwoPixels) {
  const u32 level = world().level(2, 2);
  world().shape(1, std::vector<u8>(32, 32));
  for (u32 cy = 4; cy < 8; ++cy)
    for (u32 cx = 0; cx < 8; ++cx) world().cell(cx, cy, 1, 0);
  level_record = level;
  // One frame whose hot spot 0 lies at the actor's origin, so the snapped y equals the surface
  // itself.
  const u32 set = world().sprite_set({{world().frame({{{0, 0}}})}}, false);
  const u32 probe = spawn(40, 100);
  // The surface is measured with a probe instead of being written as a number, so the expected
  // heights follow the floor built above.
  const i32 surface = (100 << 16) + actor_ground_distance(level, probe);
  // Above the floor the distance is the gap: 31 px snaps, 32 px does not.
  for (i32 o : {31, 32, 1}) {
    const u32 a = spawn(40, 0);
    actor_at(a)->sprite_set = set;
    actor_at(a)->y = surface - (o << 16);
    EXPECT_EQ(actor_ground_distance(level, a), o << 16);
    run(script_cmd_snap_to_ground, a);
    EXPECT_EQ(actor_at(a)->y, o == 32 ? surface - (o << 16) : surface) << o << " px";
    // The distance is reset even at 32 px, where y stays as it was.
    EXPECT_EQ(actor_at(a)->ground_distance, 0x7FFF0000) << o;
  }
  // Without hot spot 0 nothing changes.
  const u32 bare = spawn(40, 0);
  // 5 is a marker that shows whether the command wrote the word at all.
  actor_at(bare)->ground_distance = 5;
  run(script_cmd_snap_to_ground, bare);
  EXPECT_EQ(actor_at(bare)->ground_distance, 5);
}

TEST_F(Commands, PlayerDiagonal) {
  const u32 a = spawn(100, 100), p = spawn();
  struct diag {
    i32 dx, dy, want;
  };
  // The answer is the sign of dx when the two offsets are of similar size: 40 against 45 counts as
  // diagonal, 100 against 45 does not, and neither does an offset of 0 on one axis.
  for (const diag& d :
       {diag{40, 45, 1}, diag{-40, 45, -1}, diag{40, 0, 0}, diag{0, -45, 0}, diag{100, 45, 0}}) {
    actor_at(p)->x = (100 + d.dx) << 16;
    actor_at(p)->y = (100 + d.dy) << 16;
    // 7 is none of the possible answers -1, 0 and 1, so it shows an untouched accumulator.
    script_accumulator = 7;
    player_actor = 0;
    run(script_cmd_player_diagonal, a);
    EXPECT_EQ(script_accumulator.get(), 7) << "no player: nothing";
    player_actor = p;
    run(script_cmd_player_diagonal, a);
    EXPECT_EQ(script_accumulator.get(), d.want) << d.dx << "," << d.dy;
  }
}

TEST_F(Commands, SpellNumber) {
  const u32 a = spawn();
  struct spelled {
    i32 v;
    const char* text;
  };
  for (const spelled& s : {spelled{7, "  7"}, spelled{40, " 40"}, spelled{105, "105"}, spelled{0, "  0"}}) {
    // The log is emptied for each number because exactly one call is expected below.
    tov_test::neighbour_log().clear();
    script_accumulator = s.v;
    EXPECT_EQ(run(script_cmd_spell_number, a, code().b(2)), 1);
    ASSERT_EQ(calls("menu_spell_text").size(), 1u);
    // Argument 6 is the text's first four bytes as one little-endian word, first character lowest:
    // "105" arrives as 0x00353031. The top byte is the terminating zero.
    const u32 t = calls("menu_spell_text")[0].args[6];
    const std::string got{static_cast<char>(t & 0xFF), static_cast<char>((t >> 8) & 0xFF),
                          static_cast<char>((t >> 16) & 0xFF)};
    EXPECT_EQ(got, s.text) << s.v;
    EXPECT_EQ(t >> 24, 0u);
  }
}

TEST_F(Commands, TileSwitchToggledTwice) {
  // One block of 8 x 8 cells: cell word 1 names group 2 and is replaced by 2, which names
  // group 2 too and is replaced by 3; cell word 5 names group 1.
  const u32 records = world().alloc(16 * 8);
  const u32 groups = world().words({records});
  // An 8-byte head, then 64 cell words of two bytes, so the first two cells are at offsets 8 and
  // 10.
  const u32 block = world().alloc(8 + 128);
  const u32 map = world().alloc(48);
  wr32(map + 12, 1);
  wr32(map + 16, 1);
  wr32(map + 44, block);
  const u32 level = world().alloc(24);
  wr32(level + 4, map);
  wr32(level + 20, groups);
  level_record = level;
  auto rec = [&](u32 cell, u16 attribute, u16 replacement) {
    wr16(records + 16 * cell + 6, attribute);
    wr16(records + 16 * cell + 10, replacement);
  };
  rec(1, 10, 2);
  rec(2, 10, 3);
  rec(5, 11, 6);
  // The group number sits from bit 20 up in an attribute's 32-byte entry.
  wr32(tile_attribute_table + 32 * 10, 2u << 20);
  wr32(tile_attribute_table + 32 * 11, 1u << 20);
  wr16(block + 8, 1);
  wr16(block + 10, 5);
  // The state and count words are indexed by group less one, so index 1 belongs to group 2.
  const u32 state = tile_switch_state_words[1], count = tile_switch_count_words[1];
  wr32(state, 0);
  wr32(count, 4);
  const u32 a = spawn();
  script_accumulator = 2;
  run(script_cmd_toggle_tile_switch, a);
  // The second run meets cell word 2, which the first put there, and moves it on to 3. The count
  // goes from 4 to 6 and the state returns to 0, while the cell of group 1 keeps its 5.
  run(script_cmd_toggle_tile_switch, a);
  EXPECT_EQ(rd32(state), 0u);
  EXPECT_EQ(rd32(count), 6u);
  EXPECT_EQ(rd16(block + 8), 3u);
  EXPECT_EQ(rd16(block + 10), 5u);
}

TEST_F(Commands, SoundLevelIsHalvedByTheCommand) {
  const u32 a = spawn();
  // Two bytes of id and one of level. The level 255 is halved to 127 before the call.
  EXPECT_EQ(run(script_cmd_sound, a, code().w16(100).b(255)), 3);
  ASSERT_EQ(g_effects.size(), 1u);
  EXPECT_EQ(g_effects[0][0], 100);
  EXPECT_EQ(g_effects[0][3], 127 >> 1) << "the command passes 127, which the player halves again";
}

TEST_F(Commands, WordsAScriptStoresNameRecordsOfTheirPoolsOrNothing) {
  // The parent (field 61) and the collision node (field 70) as a script's store_field leaves
  // them: memory that is not there, and committed bytes that are no record of the pool.
  constexpr u32 kNowhere = 0x70000000;
  // Guards the premise of the test: were this address mapped, the first word would no longer stand
  // for missing memory.
  ASSERT_FALSE(guest_span_ok(kNowhere, 4));
  const u32 bytes = world().alloc(kActorBytes);
  // Three ways to be wrong: unmapped, mapped outside the pool, and inside the pool but four bytes
  // off a record's start.
  for (const u32 word : {kNowhere, bytes, actor_pool + 4}) {
    SCOPED_TRACE(word);
    // The fill pattern reveals any write made through the word as if it named an actor.
    guest_fill(bytes, 0x5A, kActorBytes);
    const u32 a = spawn(), b = spawn();
    // Read after both spawns, since a spawn links a new record into the list and may change the
    // neighbours of a.
    const u32 next = actor_at(a)->next, prev = actor_at(a)->prev;
    field(a, 61, static_cast<i32>(word));
    testing::internal::CaptureStderr();
    run(script_cmd_place_before_parent, a);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no parent or spawner; not moved"), std::string::npos) << err;
    EXPECT_EQ(actor_at(a)->next, next);
    EXPECT_EQ(actor_at(a)->prev, prev);
    for (u32 i = 0; i < kActorBytes; ++i) ASSERT_EQ(rd8(bytes + i), 0x5A) << "byte " << i;

    field(b, 70, static_cast<i32>(word));
    testing::internal::CaptureStderr();
    run(script_cmd_detach_and_remove, b);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not a node of its own"), std::string::npos) << err;
    // The bad node word is cleared and not followed, and the removal still goes through.
    EXPECT_EQ(actor_at(b)->collision_node, 0u);
    for (u32 i = 0; i < kActorBytes; ++i) ASSERT_EQ(rd8(bytes + i), 0x5A) << "byte " << i;
  }
}

TEST_F(Commands, RefusedOperandsLeaveEverythingAsItWas) {
  const u32 a = spawn();
  testing::internal::CaptureStderr();
  guest_fill(button_bytes, 1, 36);
  // A refused pad number still consumes its operand byte, otherwise the script would read it as
  // the next opcode.
  EXPECT_EQ(run(script_cmd_clear_pad, a, code().b(1)), 1);
  EXPECT_EQ(rd8(button_bytes), 1u);
  run(script_cmd_clear_pad, a, code().b(0));
  EXPECT_EQ(rd8(button_bytes + 11), 0u);
  EXPECT_EQ(rd8(button_bytes + 12), 1u) << "bytes 12-14 kept";
  EXPECT_EQ(rd8(button_bytes + 26), 0u);
  EXPECT_EQ(rd8(button_bytes + 27), 1u);
  EXPECT_EQ(rd32(button_bytes + kButtonWord), 0u);
  // The 9 is set once and has to survive the three refused commands that are checked against it
  // below.
  script_accumulator = 9;
  run(script_cmd_level_progress, a, code().b(144));
  EXPECT_EQ(script_accumulator.get(), 9);
  const u32 update = actor_at(a)->update;
  run(script_cmd_set_update, a, code().b(4));
  EXPECT_EQ(actor_at(a)->update, update);
  run(script_cmd_get_linked_field, a, code().b(0).b(1));
  EXPECT_EQ(script_accumulator.get(), 9);
  run(script_cmd_add_field, a, code().b(103));
  EXPECT_EQ(script_accumulator.get(), 9);
  // One capture covers the whole test, so the lines are looked up by their text and not by their
  // order.
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char* line : {"pad 1", "level 144", "handler 4", "no actor", "field 103"})
    EXPECT_NE(err.find(line), std::string::npos) << line << " in " << err;
}

}  // namespace
}  // namespace script_test
