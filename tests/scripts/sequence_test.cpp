// Sequence scripts frame by frame: commands, waits, actions, posted commands, the draw-list
// moves, the level's end and the pad lock; and streams that break the format.
#include "game/actors/sequence.h"

#include <gtest/gtest.h>

#include "game/actors/actor_words.h"
#include "game/actors/anim_script.h"
#include "game/actors/pending_scripts.h"
#include "game/actors/pool.h"
#include "game/flow/flow.h"
#include "game/platform/pad.h"
#include "game/player/player.h"
#include "script_fixture.h"

namespace {
// Voice calls in order of arrival, kept apart from the neighbour log, so SetUp has to clear them
// separately.
std::vector<std::pair<std::string, u32>> g_voice;
}
// The name is __wrap_ followed by the mangled symbol, as the linker's --wrap option expects. A
// change to the parameter types changes the mangled name, and this definition must then follow.
extern "C" void __wrap__Z17voice_queue_groupj(u32 g) { g_voice.push_back({"queue", g}); }
extern "C" u32 __wrap__Z10voice_playj(u32 c) {
  g_voice.push_back({"play", c});
  return 0;
}

namespace script_test {
namespace {

// The stream-command handlers in the order of the dispatch table this test installs: command
// byte 101 + i runs handler i.
const u32 kStreamHandlers[] = {0x430262, 0x43027D, 0x430298, 0x4302B3, 0x4302CE, 0x4302E9, 0x430304,
                               0x43032C, 0x43035D, 0x430376, 0x430382, 0x43039D, 0x4303C0, 0x4303CF,
                               0x4303ED, 0x430427, 0x430433, 0x430446, 0x430455, 0x4304AD, 0x4304DE,
                               0x430505, 0x43052C, 0x430540, 0x4305B2};
// Posted commands count from 1: command n runs entry n - 1, and SetUp leaves slot 0 of the guest
// table unwritten.
const u32 kPostHandlers[] = {0x43062D, 0x43063B, 0x430655, 0x430660, 0x43066C, 0x430682,
                             0x430698, 0x4306A5, 0x4306B2, 0x4306BF, 0x4306CB};
// These bytes depend on the order of kStreamHandlers: kJump is 111, so index 10 and 0x430382;
// kWait is 125, the last entry. Reordering the array means changing them too.
constexpr u8 kCamera101 = 101, kJump = 111, kEndLevel = 112, kPadLock = 113, kMovePlayer = 115, kWait = 125;

class Sequence : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    g_voice.clear();
    // Two tables are involved: the byte selects an index, and the index selects the routine's
    // address.
    for (u32 i = 0; i < 25; ++i) {
      wr8(sequence_command_index + 101 + i, static_cast<u8>(i));
      wr32(sequence_command_targets + 4 * i, kStreamHandlers[i]);
    }
    for (u32 b = 126; b < 256; ++b) wr8(sequence_command_index + b, 23);  // the no-op
    for (u32 n = 1; n <= 11; ++n) wr32(sequence_post_targets + 4 * n, kPostHandlers[n - 1]);
    // Starting at 1 keeps short tests well away from frame 239, where the voice test starts.
    sequence_frame = 1;
    sequence_wait = 0;
    // -1 is no action number, so the first action byte of a stream counts as a new action.
    sequence_last_action = -1;
    sequence_pad_lock = 0;
    player_actor = 0;
    seq_ = spawn();
  }
  // Only the stream pointer changes. A wait still counting down and the last action number carry
  // over when a test installs a second stream.
  void stream(const code& c) { sequence_stream = place(c); }
  // Action n runs this script.
  void action(u32 n, const code& c) {
    // Clearing the 32-byte record first leaves the script address as its only nonzero content,
    // whatever an earlier action put there.
    guest_fill(action_table + 32 * n, 0, 32);
    wr32(action_table + 32 * n, place(c));
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) sequence_script_step(seq_);
  }
  u32 at() const { return sequence_stream; }
  static i32 x_px(u32 a) { return actor_at(a)->x >> 16; }
  u32 seq_ = 0;
};

TEST_F(Sequence, CameraWaitThenAction) {
  action(0, code().move(1, 0).op("end"));
  // By offset: 0 is the camera command, 1-2 a wait of 3, 3 is action 0, and 4-5 a wait of 50. The
  // first frame runs the camera command and starts the wait, the next three count down, the fifth
  // moves the actor, and the sixth meets the action's end and advances to offset 4.
  stream(code().b(kCamera101).b(kWait).b(3).b(0).b(kWait).b(50));
  const u32 start = at();
  step();
  EXPECT_EQ(camera_mode.get(), 101);
  EXPECT_EQ(camera_zoom_min.get(), 0x10000);
  EXPECT_EQ(sequence_wait.get(), 3);
  EXPECT_EQ(calls("map_move_step_x").size(), 1u);
  // Moving the actor by hand makes a snapshot visible: prev_x would change from 100 to 7 pixels if
  // a waiting frame took one.
  actor_at(seq_)->x = 7 << 16;
  step(3);
  EXPECT_EQ(actor_at(seq_)->prev_x, 100 << 16) << "counting down takes no snapshot";
  EXPECT_EQ(calls("map_move_step_x").size(), 1u);
  EXPECT_EQ(x_px(seq_), 7);
  step();
  EXPECT_EQ(x_px(seq_), 8) << "the fifth frame reads the action";
  EXPECT_EQ(at(), start + 3) << "the running action is read again";
  step();
  EXPECT_EQ(at(), start + 4) << "ended: the stream moves on";
  EXPECT_EQ(actor_at(seq_)->script_main.pc, rd32(action_table)) << "the record is loaded again";
}

TEST_F(Sequence, ActionsEndingAtOnceAndTwice) {
  action(2, code().move(1, 0).op("end"));
  action(3, code().op("end"));
  // Action 3 takes one frame. Each run of action 2 takes two, one for the move and one for the
  // end, so x goes from 100 to 101 and then 102. The second run only moves if the script is
  // reloaded although the action number is the same.
  stream(code().b(3).b(2).b(2).b(kWait).b(9));
  const u32 start = at();
  step();
  EXPECT_EQ(at(), start + 1) << "an action that ends at once advances in its frame";
  step(2);
  EXPECT_EQ(at(), start + 2);
  EXPECT_EQ(x_px(seq_), 101);
  step(2);
  EXPECT_EQ(x_px(seq_), 102) << "the second run starts from the reloaded record";
  EXPECT_EQ(at(), start + 3);
}

TEST_F(Sequence, VoiceLineEveryFourSeconds) {
  stream(code().b(kWait).b(0));
  // One step from 239 reaches frame 240, four seconds at 60 frames a second; the step after it
  // must stay silent.
  sequence_frame = 239;
  step();
  EXPECT_EQ(g_voice, (std::vector<std::pair<std::string, u32>>{{"queue", 68}, {"play", 68}}));
  g_voice.clear();
  step();
  EXPECT_TRUE(g_voice.empty());
}

TEST_F(Sequence, PostedCommandRunsAndIsCleared) {
  stream(code().b(kWait).b(0).b(kWait).b(0));
  // Command 7 selects kPostHandlers[6], and local4 carries its argument, which turns up as the
  // camera mode.
  actor_at(seq_)->local1 = 7;
  actor_at(seq_)->local4 = 103;
  action(0, code().op("end"));
  stream(code().b(0).b(kWait).b(5));
  step();
  EXPECT_EQ(camera_mode.get(), 103);
  EXPECT_EQ(actor_at(seq_)->local1, 0);
  // Numbers outside 1-11 only clear local1.
  camera_mode = 0;
  // 12 is the first number past the table. Camera mode was zeroed just before, so a handler run by
  // mistake would show.
  actor_at(seq_)->local1 = 12;
  stream(code().b(0).b(kWait).b(5));
  step();
  EXPECT_EQ(camera_mode.get(), 0);
  EXPECT_EQ(actor_at(seq_)->local1, 0);
}

TEST_F(Sequence, DrawListFollowsTheDepth) {
  struct depth_row {
    i32 before, after;
    u32 list;
  };
  // List 2 is expected where the depth rises past 0x8000 or falls from above 0x10000 to 0x10000 or
  // less. The rows 1 to 0 and 5 to 6 cross neither limit and stay on list 3.
  for (const depth_row& r : {depth_row{0x8000, 0x8001, 2}, depth_row{0x10001, 0x10000, 2}, depth_row{1, 0, 3},
                             depth_row{0x8000, 0x10001, 2}, depth_row{5, 6, 3}}) {
    // Every row starts on list 3, so finding list 2 afterwards proves a move.
    actor_move_to_list(seq_, 3);
    actor_at(seq_)->local2 = r.before;
    action(1, code().op("load_immediate").w32(static_cast<u32>(r.after)).op("store_field").b(14).op("end"));
    // Action 1 gets a new script in each row under the same number; forgetting the last action
    // makes the step load the new record.
    sequence_last_action = -1;
    stream(code().b(1).b(kWait).b(5));
    step();
    EXPECT_EQ(actor_at(seq_)->local2, r.after);
    EXPECT_EQ(actor_at(seq_)->flags & kActorListMask, r.list) << r.before << " -> " << r.after;
  }
}

TEST_F(Sequence, EndLevelAndPlayerCommands) {
  // There is no player yet, so the move command has to be passed over without one.
  stream(code().b(kEndLevel).b(kMovePlayer).w16(3).w16(-2).b(kWait).b(1));
  step();
  EXPECT_EQ(play_substate.get(), 0xFFFFFFFFu);
  EXPECT_EQ(game_mode.get(), 5u);
  EXPECT_EQ(level_change_kind.get(), 1u);
  const u32 p = spawn(10, 10);
  player_actor = p;
  stream(code().b(kMovePlayer).w16(3).w16(-2).b(kWait).b(1));
  // A wait left by the first stream may use up a frame here, hence more than one step. The move
  // must still happen once: 10 + 3 = 13 and 10 - 2 = 8.
  step(3);
  EXPECT_EQ(x_px(p), 13);
  EXPECT_EQ(actor_at(p)->y >> 16, 8);
}

TEST_F(Sequence, PadLockClearsTwelveOfFifteenBytes) {
  stream(code().b(kPadLock).b(kWait).b(0).b(kWait).b(9));
  step();
  // The buttons are pressed after the lock has been set, so the next step has something to clear.
  // Of each 15 bytes the first 12 go: 0-11 and 15-26 become 0, while 12-14 and 27-29 keep their 1.
  guest_fill(button_bytes, 1, 36);
  step();
  EXPECT_EQ(rd8(button_bytes + 11), 0u);
  EXPECT_EQ(rd8(button_bytes + 12), 1u);
  EXPECT_EQ(rd8(button_bytes + 26), 0u);
  EXPECT_EQ(rd8(button_bytes + 27), 1u);
  EXPECT_EQ(rd32(button_bytes + kButtonWord), 0u);
}

TEST_F(Sequence, InstallerSetsStreamAndActions) {
  const u32 stream_at = place(code().b(kWait).b(1));
  // Word 1 is the stream address and the action entries start at word 2, so 0x1111 goes to record
  // 0, the zero to record 1 and 0x3333 to record 2.
  const u32 table = world().words({place(code().op("end")), stream_at, 0x1111, 0, 0x3333, 0, 0, 0});
  const u32 set = world().alloc(20);
  // The table is reached through two pointers: the sprite set's word at offset 4 points to a list
  // whose entry is the table.
  wr32(set + 4, world().words({table}));
  actor_at(seq_)->sprite_set = set;
  actor_at(seq_)->local0 = 1024;
  // A marker value, so that skipping the zero entry can be told from writing a zero.
  wr32(action_table + 32, 0x7777);
  sequence_script_install(seq_, 0);
  EXPECT_EQ(sequence_stream.get(), stream_at);
  EXPECT_EQ(rd32(action_table), 0x1111u);
  EXPECT_EQ(rd32(action_table + 32), 0x7777u) << "a zero entry leaves the record";
  EXPECT_EQ(rd32(action_table + 64), 0x3333u);
  EXPECT_EQ(sequence_installer.get(), seq_);
  EXPECT_NE(actor_at(seq_)->flags2 & kActor2Transform, 0u);
  EXPECT_EQ(actor_at(seq_)->script_second.pc, stream_at);
}

TEST_F(Sequence, HostileStreams) {
  // Each case below must return from its step and report on stderr, where the text is checked at
  // the end.
  testing::internal::CaptureStderr();
  // An action number past the records counts as ended.
  stream(code().b(60).b(kWait).b(9));
  const u32 start = at();
  step();
  EXPECT_EQ(at(), start + 1);
  // No stream at all.
  sequence_stream = 0;
  step();
  EXPECT_EQ(sequence_stream.get(), 0u);
  // A jump onto itself never reaches an action or a wait.
  stream(code().b(kJump).w16(-1));
  step();
  // A stream that runs off the end of memory.
  const u32 tail = tov_test::actor_world::kDataBase + tov_test::actor_world::kDataSize - 1;
  wr8(tail, kCamera101);
  sequence_stream = tail;
  step();
  // Player commands without a player.
  stream(code().b(kMovePlayer).w16(1).w16(1).b(117).b(kWait).b(1));
  step();
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char* line : {"action 60", "stream 0x00000000", "loops", "outside guest memory"})
    EXPECT_NE(err.find(line), std::string::npos) << line << " in " << err;
  // Without a player there is nothing to report; the missing neighbour call is the evidence that
  // the command did nothing.
  EXPECT_TRUE(calls("actor_start_static_vanish").empty());
}

}  // namespace
}  // namespace script_test
