// The chain boss: its build, the lunge judged by a Python model of the chain, the encounter's
// states with the choice of points and the exit, drawing and contact, and hostile data.
#include "game/objects/boss_a.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/objects/angles.h"
#include "game/objects/pending.h"
#include "game/objects/progress.h"
#include "game/objects/vectors.h"
#include "game/platform/crt.h"
#include "game/platform/ui_strings.h"
#include "graphics/game_words.h"
#include "objects_fixture.h"
#include "runtime/recomp.h"

namespace objects_test {
namespace {

// Type number given to the player's actor. SetUp uses it to create the record that player_actor
// then names.
constexpr u32 kPlayerType = 1;
constexpr u32 kHeadLabel = 0x43A300;
// Ascending labels of members 1-7 stand for animations 2, 6, 1, 0, 5.
constexpr u32 kLabels[5] = {0x43A310, 0x43A320, 0x43A330, 0x43A340, 0x43A350};

// Walks the free list from its head word. The list ends at the address actor_free_list + 4 instead
// of at a null link, though a zero link also stops the walk.
u32 free_count() {
  u32 n = 0;
  for (u32 a = rd32(actor_free_list); a != actor_free_list + 4 && a != 0; a = actor_at(a)->next) ++n;
  return n;
}

// A pointer into the live state block, so a test can both force state before an update and read
// the result through it.
boss_a_block* st() { return boss_a_state_block(); }

// Holds the boss's type, its tables and a player actor ready for every test, but builds no chain:
// a test calls build(), or controller() followed by the notify, once the pool is as it wants it.
// The chain words, the state block and the phase are shared game state, so the helpers act on
// whichever chain was built last.
class BossA : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    world().actors().type(kBossAType, 2, 0x43A240, 0x43A410, 0x43A780, 0x43A7C0);
    // Members 1..7: labels c, a, e, b, d, a, b.
    world().table(boss_a_member_selection,
                  {static_cast<i32>(kHeadLabel), static_cast<i32>(kLabels[2]), static_cast<i32>(kLabels[0]),
                   static_cast<i32>(kLabels[4]), static_cast<i32>(kLabels[1]), static_cast<i32>(kLabels[3]),
                   static_cast<i32>(kLabels[0]), static_cast<i32>(kLabels[1])});
    // Each table gets its own hundred, so a frame number tells both the table and the pose it came
    // from: 304 is the tail's table at pose 4, 204 the body's at the same pose. A lookup in the
    // wrong table cannot pass by chance.
    for (i32 p = 0; p < 10; ++p) {
      wr32(boss_a_head_frames + 4 * p, static_cast<u32>(100 + p));
      wr32(boss_a_body_frames + 4 * p, static_cast<u32>(200 + p));
      wr32(boss_a_tail_frames + 4 * p, static_cast<u32>(300 + p));
      wr32(boss_a_member2_frames + 4 * p, static_cast<u32>(400 + p));
    }
    player_ = world().actor(kPlayerType, 150, 100);
    // The old class bits are cleared before 0x200 goes in, so no bit set when the actor was made
    // can mix with it.
    actor_at(player_)->flags = (actor_at(player_)->flags & ~kActorCollisionClassBits) | 0x200;
    player_actor = player_;
  }

  // Only creates the record; the chain comes from the notify. The default place is column 5, row
  // 312 in cells of 32 px (160 / 32 and 9984 / 32), from which the encounter's first lunge is
  // worked out.
  u32 controller(i32 x_px = 160, i32 y_px = 9984, i32 kind = kBossABuildKind) {
    const u32 c = world().actor(kBossAType, x_px, y_px);
    actor_at(c)->local5 = kind;
    return c;
  }
  u32 build() {
    const u32 c = controller();
    boss_a_controller_notify(c, 0);
    return c;
  }
  // Spawns fillers until n records are free.
  void leave_free(u32 n) {
    while (free_count() > n) world().actor(2, 0, 0);
  }
  // The shadow: just before the player.
  u32 shadow() {
    // Needs a build that made the shadow: the entry before the player is taken as it is, so the
    // player must be in list 3 and must not be first.
    const std::vector<u32> list = members(3);
    return *(std::find(list.begin(), list.end(), player_) - 1);
  }
  // A lunge of length L along angle a from the origin, as its set-up leaves it.
  void lunge(i32 length, i32 angle, i32 ox, i32 oy, i32 phase) {
    // Length and origin are 16.16 pixels, the angle counts 256 steps to a turn. The final phase's
    // acceleration is written after boss_a_motion_reset so that it replaces the starting value;
    // the Python model likewise starts at 0x8000 and takes 0xA200 for the final phase only.
    st()->length = length;
    st()->lunge_angle = angle;
    st()->origin_x = ox, st()->origin_y = oy;
    boss_a_chain_reset(ox, oy);
    boss_a_motion_reset();
    if (phase == kBossAPhaseFinal) st()->acceleration = 0xA200;
    st()->phase = phase;
  }

  u32 player_ = 0;
};

TEST_F(BossA, BuildMakesTheChainShadowAndArena) {
  const u32 c = build();
  const std::vector<u32> list = members(3);
  std::vector<u32> chain;
  for (u32 k = 0; k < kBossAMembers; ++k) chain.push_back(boss_a_chain.get(k));
  // Shadow, player, tail, 6 .. 1, head; the controller stays where the level put it.
  const u32 sh = shadow();
  std::vector<u32> want = {sh, player_};
  for (i32 k = 7; k >= 0; --k) want.push_back(chain[k]);
  want.push_back(c);
  EXPECT_EQ(list, want);
  // The head has animation 4. The rest follow from the labels in SetUp: c, a, e, b, d, a, b with a
  // = 2, b = 6, c = 1, d = 0, e = 5 gives 1, 2, 5, 6, 0, 2, 6.
  const i32 anims[8] = {4, 1, 2, 5, 6, 0, 2, 6};
  for (u32 k = 0; k < kBossAMembers; ++k) {
    const actor* m = actor_at(chain[k]);
    EXPECT_EQ(m->type, 315);
    EXPECT_EQ(m->local1, static_cast<i32>(k));
    EXPECT_EQ(m->anim, anims[k]) << k;
    EXPECT_EQ(m->x, actor_at(c)->x);
    EXPECT_EQ(m->y, actor_at(c)->y);
    EXPECT_EQ(m->local2, 0);
    EXPECT_EQ(m->frame, 0);
    // Members have no update of their own; the controller's update moves the whole chain.
    EXPECT_EQ(m->update, 0u);
    EXPECT_EQ(m->draw, 0x43A780u);
  }
  // The block's head word, read from guest memory at its offset, must name the same record as
  // chain entry 0.
  EXPECT_EQ(rd32(boss_a_state + offsetof(boss_a_block, head)), chain[0]);
  EXPECT_EQ(boss_a_phase.get(), kBossAPhaseFirst);
  EXPECT_EQ(st()->tick, 0);
  const actor* s = actor_at(sh);
  EXPECT_EQ(s->type, 315);
  EXPECT_EQ(s->draw, kBossAShadowDrawEntry);
  EXPECT_EQ(s->update, 0u);
  EXPECT_EQ(s->contact, 0u);
  EXPECT_EQ(static_cast<u32>(s->effect_value), 0x82000081u);
  EXPECT_NE(s->flags2 & 0x1000000, 0u);
  EXPECT_EQ(s->cull_margin, 0x30000000);
  // List 9 holds the arena actor alone. It has an update and no draw, while the controller in list
  // 3 is neither drawn nor touched.
  const std::vector<u32> last = members(9);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(actor_at(last[0])->update, kBossAArenaUpdateEntry);
  EXPECT_EQ(actor_at(last[0])->draw, 0u);
  EXPECT_EQ(actor_at(c)->draw, 0u);
  EXPECT_EQ(actor_at(c)->contact, 0u);
  EXPECT_EQ(actor_at(c)->cull_margin, 0x30000000);
}

TEST_F(BossA, OnlyTheControllerKindBuilds) {
  // Controllers from earlier rounds stay in the pool, which does no harm because the free count is
  // taken afresh in each round.
  for (const i32 kind : {0, 2, 4, -3}) {
    const u32 before = free_count();
    boss_a_controller_notify(controller(100, 100, kind), 0);
    EXPECT_EQ(free_count(), before - 1) << kind;  // only the controller itself
    EXPECT_EQ(boss_a_chain.get(0), 0u);
  }
}

TEST_F(BossA, AChainIsBuiltWholeOrNotAtAllAndNotRetried) {
  const u32 c = controller();
  // One record short of the eight members. The controller already exists, so it does not use up
  // any of the seven.
  leave_free(7);
  boss_a_controller_notify(c, 0);
  for (u32 k = 0; k < kBossAMembers; ++k) EXPECT_EQ(boss_a_chain.get(k), 0u);
  // Removed actors return to the free list only through this call, so it must come before the
  // count.
  actor_free_removed();
  EXPECT_EQ(free_count(), 7u) << "the members made went back";
  // Room again: the controller's updates do not build.
  actor_remove(of_type(2).front());
  actor_free_removed();
  // The phase is forced to a running one so that a controller without a chain has something it
  // could act on; neither phase nor tick may change.
  boss_a_phase = kBossAPhaseLunge;
  for (int f = 0; f < 3; ++f) boss_a_controller_update(c);
  EXPECT_EQ(free_count(), 8u);
  EXPECT_EQ(boss_a_chain.get(0), 0u);
  EXPECT_EQ(boss_a_phase.get(), kBossAPhaseLunge);
  EXPECT_EQ(st()->tick, 0);
  // A controller built in a full pool leaves the chain it finds.
  boss_a_controller_notify(c, 0);
  // Eight records were free and the eight members took them all, which leaves none for a shadow or
  // an arena.
  const u32 chain0 = boss_a_chain.get(0);
  ASSERT_NE(chain0, 0u);
  ASSERT_EQ(free_count(), 0u);
  // Frees one record for the second controller. Creating that controller fills the pool again, so
  // its build fails at the first member and the older chain must survive.
  actor_remove(of_type(2).front());
  actor_free_removed();
  boss_a_controller_notify(controller(), 0);
  EXPECT_EQ(boss_a_chain.get(0), chain0);
  EXPECT_EQ(boss_a_member(0), chain0);
}

TEST_F(BossA, AMissingShadowOrArenaLeavesTheEncounterWithoutIt) {
  struct row {
    u32 free;
    bool shadow, arena;
  };
  for (const row& r : {row{8, false, false}, row{9, true, false}}) {
    // Members are made first, then the shadow, then the arena. Eight free records cover the
    // members only; nine add the shadow and still leave no arena.
    SCOPED_TRACE(r.free);
    // The extra record is for the controller created on the next line.
    leave_free(r.free + 1);
    const u32 c = controller();
    boss_a_controller_notify(c, 0);
    for (u32 k = 0; k < kBossAMembers; ++k) EXPECT_NE(boss_a_member(k), 0u) << k;
    EXPECT_EQ(boss_a_phase.get(), kBossAPhaseFirst);
    EXPECT_EQ(free_count(), 0u);
    size_t shadows = 0;
    // Shadow, members and controller share one type, so the draw entry is what tells the shadow
    // apart.
    for (const u32 a : of_type(kBossAType)) shadows += actor_at(a)->draw == kBossAShadowDrawEntry ? 1 : 0;
    EXPECT_EQ(shadows, r.shadow ? 1u : 0u);
    EXPECT_EQ(members(9).size(), r.arena ? 1u : 0u);
    // The encounter runs: the controller's update counts.
    boss_a_controller_update(c);
    EXPECT_EQ(st()->tick, 1);
    // Empties the pool of this row's boss actors and fillers, so that leave_free can set the exact
    // count for the next row.
    for (const u32 a : of_type(kBossAType)) actor_remove(a);
    for (const u32 a : of_type(2)) actor_remove(a);
    actor_free_removed();
  }
}

TEST_F(BossA, ASelectionTableOfAnotherShapeIsFatal) {
  const u32 c = controller();
  // Entry 6 held label a, which entry 2 still holds. The five known labels therefore all remain
  // and the new one makes six.
  wr32(boss_a_member_selection + 4 * 6, 0x43A360);  // a sixth label
  EXPECT_DEATH(boss_a_controller_notify(c, 0), "member selection at 0x0043A3F0 has 6 labels");
  // The change to entry 6 is still in place, since the death test ran in a child process. Entry 3
  // held the only label e, so without it there are five labels again besides the head's, and the
  // head's label is what gets reported.
  world().table(boss_a_member_selection + 4 * 3, {static_cast<i32>(kHeadLabel)});
  EXPECT_DEATH(boss_a_controller_notify(c, 0), "jumps to the head's label 0x0043A300");
}

TEST_F(BossA, SineArc) {
  // Reads the table the game code uses, so the expected values do not depend on how its entries
  // were rounded. Entries 0 to 64 cover a quarter of a turn.
  const auto q = [](u32 n) { return guest_read<i32>(sine_quarter_wave + 4 * n); };
  constexpr i32 L = 0x1000000;
  // The stretch from a to b counts as half a turn, 128 steps. With a = 0, b = L and c = L / 4 the
  // step is 0x400000 x 128 / 0x1000000 = 32. At three quarters it is 96, mirrored to 128 - 96 =
  // 32. Points beyond b or before a fall in the negative half.
  struct row {
    i32 a, b, c, want;
  } rows[] = {
      {0, L, L / 2, q(64)},
      {0, L, 0, 0},
      {0, L, L, 0},
      {0, L, L / 4, q(32)},
      {0, L, L * 3 / 4, q(32)},
      {0, L, L + L / 4, -q(32)},
      {0, L, -L / 4, -q(32)},
      {5, 5, 12345, q(0)},
      {5, 5, -7, q(0)},
      // (c - a) x 128 wraps at 256 px in 16.16: 0x1000000 x 128 = 2^31.
      {0, 0x2000000, 0x1000000, -q(64)},
      {0, 0x4000000, 0x1000000, -q(32)},
      {0, 1, 3, q(0)},  // 384 steps: one turn off, then 128
      {0, -1, static_cast<i32>(0x80000000) >> 7, 0},
  };
  // In the last row the quotient is -2^31 / -1, which does not fit a signed 32-bit word. Its low
  // eight bits are zero, so the step is 0 and so is the result.
  for (const row& r : rows) EXPECT_EQ(sine_arc(r.a, r.b, r.c), r.want) << r.a << " " << r.b << " " << r.c;
  EXPECT_EQ(recomp_icall(0x4391D0, {0, static_cast<u32>(L), static_cast<u32>(L / 2)}),
            static_cast<u32>(q(64)));
}

// The Python model of one lunge: the head's speed, reach and pose, the trail of positions,
// poses and heights down the chain, the sounds and the tail's particles, frame by frame.
const char* kModel = R"py(
import sys
Q = [int(v) for v in sys.argv[1].split(',')]
L, A, OX, OY, PHASE, ACC = [int(v) for v in sys.argv[2:8]]
HEAD, BODY, TAIL, M2, DIRS = [[int(v) for v in s.split(',')] for s in sys.argv[8:13]]
M = 1 << 32
def s32(v):
    v %= M
    return v - M if v >= 1 << 31 else v
def quarter(t):
    if t < 0: return -quarter(-t)
    if t <= 64: return Q[t]
    if t <= 128: return Q[128 - t]
    if t <= 192: return -Q[t - 128]
    return -Q[256 - t]
def turn(t):
    if t > 256: return t & 255
    if t < -256: return -((-t) & 255)
    return t
def sine_arc(a, b, c):
    if a == b: return Q[0]
    n, d = s32((c - a) * 128), s32(b - a)
    t = abs(n) // abs(d)
    if (n < 0) != (d < 0): t = -t
    return quarter(turn(s32(t)))
def lookup(dx, dy):
    c, r = max(-8, min(8, dx >> 16)), max(-8, min(8, dy >> 16))
    e = DIRS[17 * (r + 8) + c + 8]
    return (e + 64 if e + 64 < 256 else e - 192) << 16
def minus_quarter(t):
    return t - 0x400000 if t >= 0x400000 else t + 0xC00000
def turned(k, o):
    n = minus_quarter(lookup(x[k] - px[k], y[k] - py[k]))
    return o if abs(n - o) > 0xA0000 else n
ang = [A << 16] + [0] * 7
x = [OX] * 8; y = [OY] * 8; px = [OX] * 8; py = [OY] * 8; pose = [0] * 8
P = [[OX, OY, OX, OY] for _ in range(8)]; H = [[0, 0, 0] for _ in range(8)]; Ah = [[0] * 4 for _ in range(8)]
reach, speed, acc, tick, cam = 0, 0, 0x8000, 0, 0
if PHASE == 5: acc = ACC
frame = [0] * 8
sounds = []; particles = 0
def step(k):
    H[k] = [pose[k], H[k][0], H[k][1]]
    P[k] = [px[k], py[k], P[k][0], P[k][1]]
    px[k], py[k] = x[k], y[k]
    if k == 0:
        new = min(reach, 0x600000) if PHASE == 5 else s32(3 * s32((sine_arc(0, L, reach) << 5) & 0xFFFFE000))
    else:
        new = Ah[k - 1][3]
    Ah[k] = [new] + Ah[k][:3]
    if k:
        x[k], y[k] = (P[k - 1][0], P[k - 1][1]) if PHASE == 5 else (P[k - 1][2], P[k - 1][3])
        pose[k] = H[k - 1][2]
def lunge():
    global reach, speed, acc, cam, particles
    step(0)
    if pose[0] == 0:
        frame[0] = 1; pose[0] = 1; return 0
    if pose[0] == 1:
        if tick % 5 == 0:
            frame[0] += 1
            if frame[0] > 3: frame[0] = 4; pose[0] = 2
            return 0
    else:
        speed = max(speed + acc, 0x8000)
        if PHASE == 5:
            cam = min(y[0] - 0xA00000, 0x26D00000); speed = min(speed, 0xF0000)
        n = reach + speed
        if reach < L - 0x20000 <= n: sounds.append(318)
        reach = n
        r = n
        if r >= L - 0x20000: p = 9
        elif r < 0xF0000: p = 2
        elif r < 0x1E0000: p = 3
        elif r < 0x2D0000: p = 4
        elif r > L - 0xF0000: p = 8
        elif r > L - 0x1E0000: p = 7
        elif r > L - 0x2D0000: p = 6
        else: p = 5
        pose[0] = p
        if p == 2: sounds.append(319)
        if n > (L >> 1) and PHASE != 5: acc = -0x6000
        frame[0] = HEAD[p]
    R = reach >> 16
    x[0] = s32(OX - quarter(turn(A)) * R); y[0] = s32(OY + quarter(turn(A + 64)) * R)
    if PHASE == 5:
        d = y[0] - OY
        x[0] = s32(OX + (15 - (d >> 24)) * quarter(turn((d >> 16) & 255)))
    o = ang[0]
    ang[0] = turned(0, o)
    for k in range(1, 8):
        step(k)
        if PHASE == 5 and speed > 0xC0000: y[k] = y[k - 1] - 0x180000
        q = pose[k]
        if k == 2:
            if 3 <= q <= 7:
                frame[2] += 1
                if frame[2] == 12: frame[2] = 3; sounds.append(320)
            else: frame[2] = M2[q]
        elif k == 7:
            frame[7] = TAIL[q]
            if 2 <= q <= 8: particles += 1
            if q == 9: return 1
        else: frame[k] = BODY[q]
        ang[k] = ang[0] if q < 2 else turned(k, o)
    return 0
for _ in range(5000):
    tick += 1
    ret = lunge()
    print(ret, reach, speed, acc, cam, particles, len(sounds), ' '.join('%d %d %d %d %d %d' % (x[k], y[k], pose[k], Ah[k][0], frame[k], ang[k]) for k in range(8)))
    if ret: break
print('sounds', ' '.join(map(str, sounds)))
)py";

// Prints n guest words as signed numbers joined by commas and without spaces, so that a whole
// table passes to the model as one command-line argument.
std::string csv(u32 at, u32 n) {
  std::ostringstream s;
  for (u32 i = 0; i < n; ++i) s << (i ? "," : "") << static_cast<i32>(rd32(at + 4 * i));
  return s.str();
}

struct lunge_case {
  i32 length, angle, ox, oy, phase;
};

class BossALunge : public BossA, public ::testing::WithParamInterface<lunge_case> {};

// The model runs to its end first and its output is collected. Then the game code is stepped once
// for each line printed, and every state word and member is compared. Both sides read the same
// tables, so a difference comes from the logic and not from the data.
TEST_P(BossALunge, FollowsThePythonModelFrameByFrame) {
  const lunge_case lc = GetParam();
  // Directions of travel as lunge angles: (-sin a, cos a) is the way of angle a.
  for (i32 r = -8; r <= 8; ++r)
    for (i32 c = -8; c <= 8; ++c)
      wr32(direction_table_centre + static_cast<u32>(4 * (17 * r + c)),
           static_cast<u32>(std::lround(std::atan2(-c, r) * 128 / M_PI)) & 255);
  // The lunge helper resets an existing chain, so the members must be built first.
  build();
  lunge(lc.length, lc.angle, lc.ox, lc.oy, lc.phase);
  // The process id keeps test processes that run at the same time from overwriting each other's
  // script.
  const std::string path = "/tmp/tov_boss_a_model_" + std::to_string(getpid()) + ".py";
  std::ofstream(path) << kModel;
  std::ostringstream cmd;
  // The order must match the model's sys.argv: sine table, six numbers, then five tables. The sine
  // table needs 65 entries because entry 64 is read as well. The direction table is 17 x 17 = 289
  // words and starts 17 x 8 + 8 = 144 words before its centre.
  cmd << "python3 " << path << " " << csv(sine_quarter_wave, 65) << " " << lc.length << " " << lc.angle << " "
      << lc.ox << " " << lc.oy << " " << lc.phase << " " << 0xA200 << " " << csv(boss_a_head_frames, 10)
      << " " << csv(boss_a_body_frames, 10) << " " << csv(boss_a_tail_frames, 10) << " "
      << csv(boss_a_member2_frames, 10) << " " << csv(direction_table_centre - 4 * (17 * 8 + 8), 289);
  FILE* p = popen(cmd.str().c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  // A non-zero status means that the model failed, and its output would then be cut short or
  // empty.
  ASSERT_EQ(pclose(p), 0);
  std::remove(path.c_str());

  std::istringstream lines(out);
  std::string line;
  u32 frames = 0, particles = 0, angles_seen = 0;
  // These follow the braking: braked from the first negative acceleration, at_floor once braking
  // has brought the speed down to 0x8000, speed_floor_held as long as the speed stays there
  // afterwards.
  bool braked = false, at_floor = false, speed_floor_held = true;
  // Stops at the line of sounds and leaves it in line, where it is parsed after the loop.
  while (std::getline(lines, line) && line.rfind("sounds", 0) != 0) {
    std::istringstream w(line);
    long long ret, reach, speed, acc, cam, parts, nsounds;
    w >> ret >> reach >> speed >> acc >> cam >> parts >> nsounds;
    // New particles are counted by the growth of the type's actor list. The count is taken before
    // the particles are updated, because one removed in the same frame would hide one just made.
    const u32 before = static_cast<u32>(of_type(kBossAType).size());
    // boss_a_lunge_update is called without the controller, so the test advances the tick itself.
    // It does so before the call, as the model does; the emerging frames depend on the tick modulo
    // 5.
    ++st()->tick;
    const u32 got = boss_a_lunge_update();
    particles += static_cast<u32>(of_type(kBossAType).size()) - before;
    // The tail can add a particle on every frame of a long lunge. Ageing them here gives their
    // records back, so the pool has room for the next ones.
    for (const u32 a : of_type(kBossAType))
      if (actor_at(a)->update == kBossAParticleUpdateEntry) boss_a_particle_update(a);
    actor_free_removed();
    ASSERT_EQ(got, static_cast<u32>(ret)) << "frame " << frames;
    ASSERT_EQ(st()->reach, reach) << "frame " << frames;
    ASSERT_EQ(st()->speed, speed) << "frame " << frames;
    ASSERT_EQ(st()->acceleration, acc) << "frame " << frames;
    // The model prints 0 until it first sets the camera, so those frames have nothing to compare.
    // Afterwards the camera may not pass 0x26D00000, which is 9936 px, and this phase never
    // brakes.
    if (lc.phase == kBossAPhaseFinal && cam != 0) {
      ASSERT_EQ(camera_position_y.get(), cam) << "frame " << frames;
      EXPECT_LE(camera_position_y.get(), 0x26D00000);
      EXPECT_GT(st()->acceleration, 0);
    }
    // Braking starts on the frame in which the reach passes half the length. Reach minus speed is
    // the reach of the frame before, so it must still be at or below half. For a length of
    // 0x1000000 the limit is 0x800000, or 128 px.
    if (acc < 0 && !braked) {
      braked = true;
      EXPECT_GT(reach, lc.length / 2);
      EXPECT_LE(reach - speed, lc.length / 2);
    }
    // Tested before at_floor is updated, so the check begins on the frame after the floor is first
    // reached.
    if (at_floor && speed != 0x8000) speed_floor_held = false;
    at_floor = at_floor || (braked && speed == 0x8000);
    for (u32 k = 0; k < kBossAMembers; ++k) {
      long long x, y, pose, height, frame, angle;
      w >> x >> y >> pose >> height >> frame >> angle;
      const actor* m = actor_at(boss_a_chain.get(k));
      ASSERT_EQ(m->x, x) << "member " << k << " frame " << frames;
      ASSERT_EQ(m->y, y) << "member " << k << " frame " << frames;
      ASSERT_EQ(m->local2, pose) << "member " << k << " frame " << frames;
      ASSERT_EQ(st()->heights[k][0], height) << "member " << k << " frame " << frames;
      ASSERT_EQ(m->frame, frame) << "member " << k << " frame " << frames;
      ASSERT_EQ(m->angle, angle) << "member " << k << " frame " << frames;
      // Counts angles that are neither zero nor the starting one. The final check on this count
      // shows that the direction lookup really turned members.
      angles_seen += angle != 0 && angle != (lc.angle << 16);
    }
    ASSERT_EQ(particles, static_cast<u32>(parts)) << "frame " << frames;
    ++frames;
  }
  EXPECT_TRUE(speed_floor_held);
  EXPECT_EQ(braked, lc.phase != kBossAPhaseFinal);
  // Drops the six letters of \"sounds\"; what remains is the list of sound numbers in the order
  // played. All of them must have been played at the head.
  std::istringstream w(line.substr(6));
  std::vector<std::pair<u32, u32>> want;
  for (u32 s; w >> s;) want.push_back({boss_a_chain.get(0), s});
  EXPECT_EQ(objects_calls().at_actor, want);
  // 318 once; 319 while the reach is below 15 px.
  EXPECT_EQ(std::count(want.begin(), want.end(), std::pair{boss_a_chain.get(0), 318u}), 1);
  EXPECT_GE(std::count(want.begin(), want.end(), std::pair{boss_a_chain.get(0), 319u}), 1);
  // Guards against a model that stops early, which would let the loop pass with little compared.
  EXPECT_GT(frames, 20u);
  EXPECT_GT(angles_seen, 0u);
}

// The lengths are 256, 112 and 3744 px. The last case uses the origin and length that the
// controller sets for the final lunge, as the encounter test below checks.
INSTANTIATE_TEST_SUITE_P(Lunges, BossALunge,
                         ::testing::Values(lunge_case{0x1000000, 40, 0x1400000, 0x26000000, kBossAPhaseLunge},
                                           lunge_case{0x700000, 200, 0x3000000, 0x20000000, kBossAPhaseLunge},
                                           lunge_case{0xEA00000, 0, 0xB40000, 0x19800000, kBossAPhaseFinal}));

TEST_F(BossA, EmergingChangesOnlyTheHeadsFrame) {
  build();
  lunge(0x1000000, 0, 0x1000000, 0x1000000, kBossAPhaseLunge);
  const u32 head = boss_a_chain.get(0);
  st()->tick = 1;
  EXPECT_EQ(boss_a_lunge_update(), 0u);
  EXPECT_EQ(actor_at(head)->local2, 1);
  EXPECT_EQ(actor_at(head)->frame, 1);
  // Placed before the player while it emerges; after member 1 once it moves.
  std::vector<u32> list = members(3);
  EXPECT_EQ(*(std::find(list.begin(), list.end(), player_) - 1), head);
  // The head's frame advances on ticks 5, 10 and 15, going 2, 3, 4; with 4 the pose becomes 2 and
  // the loop ends. On the ticks between, the chain is stepped too, but with reach 0 every trail
  // still holds the origin, so member 3 stays put.
  for (i32 tick = 2, frames = 1; frames < 4; ++tick) {
    st()->tick = tick;
    const i32 x = actor_at(boss_a_chain.get(3))->x;
    EXPECT_EQ(boss_a_lunge_update(), 0u);
    if (tick % 5 == 0) ++frames;
    EXPECT_EQ(actor_at(head)->frame, frames);
    EXPECT_EQ(actor_at(boss_a_chain.get(3))->x, x);
    EXPECT_EQ(st()->reach, 0);
  }
  EXPECT_EQ(actor_at(head)->local2, 2);
  list = members(3);
  EXPECT_EQ(*(std::find(list.begin(), list.end(), boss_a_chain.get(1)) + 1), head);
}

TEST_F(BossA, AParticleLivesUntilItsFifthFrameByEvenTicks) {
  build();
  // The spawn draws random offsets and speeds, so the seed makes the run repeatable.
  world().seed(1, 99);
  const u32 tail = boss_a_chain.get(7);
  boss_a_particle_spawn(tail);
  const std::vector<u32> list = members(3);
  const u32 p = *(std::find(list.begin(), list.end(), tail) + 1);
  const actor* r = actor_at(p);
  EXPECT_EQ(r->update, kBossAParticleUpdateEntry);
  EXPECT_EQ(r->anim, 3);
  // The particle starts at most 7 px from the tail, and its sideways speed stays below 5 px per
  // update.
  EXPECT_LE(std::abs(r->x - actor_at(tail)->x), 0x70000);
  EXPECT_LE(std::abs(r->vx), 0x4FFFF);
  u32 updates = 0;
  // Removal sets a flag and the record stays readable, since actor_free_removed is not called
  // here. The movement is checked only for updates that leave the particle alive.
  for (st()->tick = 0; (r->flags & kActorRemoved) == 0; ++st()->tick) {
    const i32 x = r->x;
    boss_a_particle_update(p);
    ++updates;
    if ((r->flags & kActorRemoved) == 0) {
      EXPECT_EQ(r->x, x + r->vx);
    }
  }
  EXPECT_EQ(updates, 9u);  // frames 1..5 on ticks 0, 2, 4, 6, 8
}

// --- encounter

struct point {
  i32 column, row;
};

class BossAEncounter : public BossA {
 protected:
  // Writes every entry of the table, column first and then row. Unused entries get a row far
  // beyond the camera rows used here, so the walk for candidates ends at them.
  void points(const std::vector<point>& pts) {
    for (u32 i = 0; i < kBossAPoints; ++i) {
      const point p = i < pts.size() ? pts[i] : point{0, 0x7FFFFFF};
      wr32(boss_a_point_table + 8 * i, static_cast<u32>(p.column));
      wr32(boss_a_point_table + 8 * i + 4, static_cast<u32>(p.row));
    }
  }
  // The second lookup table's entry (c, r) is 2 + |c| + |r| px; directions all straight up.
  void lookups() {
    for (i32 r = -8; r <= 8; ++r)
      for (i32 c = -8; c <= 8; ++c)
        wr32(vector_second_table_centre + static_cast<u32>(4 * (17 * r + c)),
             static_cast<u32>(2 + std::abs(c) + std::abs(r)));
  }
  // Returns the number of updates run, counting the one that changed the phase. If the phase never
  // changes, the result is the limit.
  u32 until_phase_changes(u32 c, u32 limit = 5000) {
    const i32 phase = boss_a_phase;
    u32 n = 0;
    while (boss_a_phase == phase && n < limit) {
      boss_a_controller_update(c);
      actor_free_removed();
      ++n;
    }
    return n;
  }
};

// The game's C runtime generator, as its description gives it.
struct crt_lcg {
  u32 seed = 1;
  i32 next() {
    // Unsigned arithmetic wraps modulo 2^32, and bits 16 to 30 form the result, 0 to 32767. With
    // seed 1 the new seed is 214013 + 2531011 = 2745024, and shifted down by 16 that gives 41.
    seed = seed * 214013u + 2531011u;
    return static_cast<i32>((seed >> 16) & 0x7FFF);
  }
};

TEST_F(BossAEncounter, CandidatesNearTheCameraRow) {
  // Camera row 300: rows 299..307 are taken, the first five only; 308 ends the walk.
  points(
      {{1, 297}, {2, 298}, {3, 299}, {4, 300}, {5, 303}, {6, 305}, {7, 307}, {8, 307}, {9, 308}, {10, 300}});
  // A row is 32 px and positions are 16.16, so a row number is shifted by 5 + 16 = 21 bits.
  camera_position_y = 300 << 21;
  crt_srand(77);
  crt_lcg lcg{77};
  const u32 out = scratch(16);
  boss_a_pick_points(out, out + 4, out + 8, out + 12);
  // The second point at row 307 is in range but would be the sixth, so it is left out. The last
  // point, at row 300, stands behind the one at 308 and is never reached.
  const i32 want_cands[5][2] = {{3, 299}, {4, 300}, {5, 303}, {6, 305}, {7, 307}};
  for (u32 i = 0; i < 5; ++i) {
    EXPECT_EQ(st()->candidates[i][0], want_cands[i][0]);
    EXPECT_EQ(st()->candidates[i][1], want_cands[i][1]);
  }
  // Repeats the picker's draws in its order: the first index once, then the second until it
  // differs. Both generators start from 77.
  const i32 i = lcg.next() % 5;
  i32 j = lcg.next() % 5;
  while (j == i) j = lcg.next() % 5;
  EXPECT_EQ(static_cast<i32>(rd32(out)), want_cands[i][0]);
  EXPECT_EQ(static_cast<i32>(rd32(out + 4)), want_cands[i][1]);
  EXPECT_EQ(static_cast<i32>(rd32(out + 8)), want_cands[j][0]);
  EXPECT_EQ(static_cast<i32>(rd32(out + 12)), want_cands[j][1]);
  // The next numbers agree only if the picker drew exactly as many as the test did, repeats
  // included.
  EXPECT_EQ(crt_rand(), lcg.next());

  // One candidate: four -1s.
  points({{1, 290}, {2, 301}, {3, 320}});
  boss_a_pick_points(out, out + 4, out + 8, out + 12);
  for (u32 w = 0; w < 4; ++w) EXPECT_EQ(rd32(out + 4 * w), 0xFFFFFFFFu);
}

TEST_F(BossAEncounter, PhasesPausesAndHits) {
  lookups();
  // Gives each cell of the direction table a different number, so an expected angle identifies the
  // cell that was read.
  for (i32 r = -8; r <= 8; ++r)
    for (i32 c = -8; c <= 8; ++c)
      wr32(direction_table_centre + static_cast<u32>(4 * (17 * r + c)),
           static_cast<u32>((c + 8) * 17 + r + 8));
  points({{2, 309}, {4, 310}});
  camera_position_y = 310 << 21;
  boss_a_pause_countdown = 4;
  const u32 c = build();
  // 3: the first lunge from (5, 312) toward (8, 309).
  boss_a_controller_update(c);
  EXPECT_EQ(boss_a_phase.get(), kBossAPhaseLunge);
  EXPECT_EQ(st()->length, fx(2 + 3 + 3));
  // An origin lies 52 px right of its column's edge and one row below its own: 5 x 32 + 52 = 212
  // px across, and (312 + 1) x 32 = 10016 px down.
  EXPECT_EQ(st()->origin_x, 5 * 0x200000 + 0x340000);
  EXPECT_EQ(st()->origin_y, 313 * 0x200000);
  // The direction entry at (-3, 3) is 5 x 17 + 11 = 96; turned by a quarter and three more: 224.
  EXPECT_EQ(st()->lunge_angle, 224);
  until_phase_changes(c);
  EXPECT_EQ(boss_a_phase.get(), kBossAPhasePause);
  // The first pause runs the game's count down (4 .. -1), later ones 31 updates.
  EXPECT_EQ(until_phase_changes(c), 5u);
  EXPECT_EQ(boss_a_pause_countdown.get(), 30);
  EXPECT_EQ(boss_a_phase.get(), kBossAPhasePick);
  boss_a_controller_update(c);
  EXPECT_EQ(boss_a_phase.get(), kBossAPhaseLunge);
  // Which of the two points comes first depends on the random draw, so both are accepted. The
  // length is the same either way because the lookup uses absolute distances.
  EXPECT_TRUE((st()->origin_x == 2 * 0x200000 + 0x340000 && st()->origin_y == 310 * 0x200000) ||
              (st()->origin_x == 4 * 0x200000 + 0x340000 && st()->origin_y == 311 * 0x200000));
  EXPECT_EQ(st()->length, fx(2 + 2 + 1));
  until_phase_changes(c);
  // The flag is set at the start of a pause. When the 31 updates are over, the hit is used up and
  // another 31 follow, which makes 62.
  boss_a_hit_flag = 1;
  EXPECT_EQ(until_phase_changes(c), 62u);  // one more pause for the hit
  EXPECT_EQ(boss_a_hit_flag.get(), 0);
  EXPECT_EQ(boss_a_phase.get(), kBossAPhasePick);
  // No points near the camera: phase 0 waits.
  camera_position_y = 100 << 21;
  // With the camera at row 100, only rows 99 to 107 count, and the points are at 309 and 310.
  for (int n = 0; n < 5; ++n) boss_a_controller_update(c);
  EXPECT_EQ(boss_a_phase.get(), kBossAPhasePick);
}

TEST_F(BossAEncounter, DebugLinesWhileTheDebugLevelIsTwo) {
  lookups();
  points({{2, 309}, {4, 310}});
  camera_position_y = 310 << 21;
  const u32 c = build();
  debug_level = 1;
  // These updates set up the first lunge and begin it, so the one after the level changes prints
  // from the lunge phase.
  for (int n = 0; n < 3; ++n) boss_a_controller_update(c);
  EXPECT_TRUE(objects_calls().printed.empty());
  debug_level = 2;
  boss_a_controller_update(c);
  EXPECT_EQ(objects_calls().printed.size(), 1u);  // phase 1: every update
}

TEST_F(BossAEncounter, FinalLungeHoldAndLevelExit) {
  level_id = 50;
  const u32 c = build();
  boss_a_controller_update(c);  // the first lunge set up
  sequence_timer_b = 12;
  boss_a_controller_update(c);  // mode not 2: the counter stays
  EXPECT_EQ(sequence_timer_b.get(), 12);
  sequence_timer_a = 2;
  u32 updates = 0;
  while (sequence_timer_b != 14 && updates < 10) {
    // Both values are taken before the update, since the counter's step is decided by the tick as
    // it stood then. The counter rises on every third tick.
    const i32 tick = st()->tick, counter = sequence_timer_b;
    boss_a_controller_update(c);
    EXPECT_EQ(sequence_timer_b.get(), counter + (tick % 3 == 0 ? 1 : 0));
    ++updates;
  }
  EXPECT_EQ(boss_a_phase.get(), kBossAPhaseFinal);
  EXPECT_EQ(st()->length, 0xEA00000);
  EXPECT_EQ(st()->origin_x, 0xB40000);
  EXPECT_EQ(st()->origin_y, 0x19800000);
  // While the counter stays 14 the final lunge is set up again.
  while (st()->tick % 3 != 0) {
    boss_a_controller_update(c);
    EXPECT_EQ(st()->reach, 0);
    EXPECT_EQ(st()->acceleration, 0xA200);
  }
  // The counter has moved past 14 by now or does so on the next update, so the lunge is no longer
  // set up afresh and can run to its end.
  until_phase_changes(c);
  EXPECT_EQ(boss_a_phase.get(), kBossAPhaseHold);
  EXPECT_EQ(objects_calls().sounds.back(), (std::pair<u32, i32>{324, 255}));
  EXPECT_EQ(st()->end_timer, 180);
  sequence_timer_a = 0;
  // The timer starts at 180. That many updates keep the phase and the camera; the next one leaves
  // the level.
  for (int n = 0; n < 180; ++n) {
    boss_a_controller_update(c);
    EXPECT_EQ(camera_position_y.get(), 0x26D00000);
    EXPECT_EQ(boss_a_phase.get(), kBossAPhaseHold);
  }
  EXPECT_EQ(level_id.get(), 50u);
  boss_a_controller_update(c);
  EXPECT_EQ(boss_a_phase.get(), kBossAPhaseDone);
  EXPECT_EQ(play_substate.get(), 5u);
  EXPECT_EQ(level_change_kind.get(), 3u);
  EXPECT_EQ(game_progress_flags.get() & 2, 2);
  // The progress bit belongs to level 50, the one just finished, although level_id has already
  // gone on to 51.
  EXPECT_EQ(level_progress.get(50) & 2, 2);
  EXPECT_EQ(level_id.get(), 51u);
  boss_a_controller_update(c);
  EXPECT_EQ(boss_a_phase.get(), kBossAPhaseDone);
}

TEST_F(BossAEncounter, ArenaHoldsTheScrollAndSpeaks) {
  boss_a_arena_tick = 0;
  for (int n = 0; n < 480; ++n) {
    // The camera is pushed away before every update, so each call has to bring it back to 32 px by
    // itself.
    camera_position_x = 0x5000000;
    boss_a_arena_update(0);
    EXPECT_EQ(camera_position_x.get(), 0x200000);
    EXPECT_EQ(view_origin_x.get(), 0x200000u);
  }
  EXPECT_EQ(objects_calls().voices_queued, std::vector<u32>(8, 37));
  // In 480 updates voice 37 is queued eight times and played twice, an average of once in 60 and
  // once in 240.
  EXPECT_EQ(objects_calls().voices_played, std::vector<u32>(2, 37));
}

// --- drawing and contact

TEST_F(BossA, MembersDrawUprightButHeadMember2AndTail) {
  build();
  for (u32 k = 0; k < kBossAMembers; ++k) {
    // All members get the same angle, so a zero in the recorded draw can only come from the draw
    // routine. The head, member 2 and the tail keep theirs.
    actor_at(boss_a_chain.get(k))->angle = 0x300000;
    boss_a_segment_draw(boss_a_chain.get(k));
    EXPECT_EQ(objects_calls().draws.back().angle, (k == 0 || k == 2 || k == 7) ? 0x300000 : 0) << k;
  }
}

TEST_F(BossA, ShadowScaleAndOffsetByHeight) {
  build();
  const u32 sh = shadow();
  for (u32 k = 0; k < kBossAMembers; ++k) {
    actor* m = actor_at(boss_a_chain.get(k));
    m->x = fx(100 + 10 * static_cast<i32>(k)), m->y = fx(50), m->frame = static_cast<i32>(k), m->angle = 7;
    // Odd members are 96 px up and even ones on the ground. At 96 px the shadow is 1.5 times as
    // wide (0x18000) and shifted by 60 px both ways; at 0 it has its normal size and no shift.
    st()->heights[k][0] = (k % 2) ? 0x600000 : 0;
  }
  boss_a_shadow_draw(sh);
  ASSERT_EQ(objects_calls().draws.size(), 8u);
  for (u32 k = 0; k < kBossAMembers; ++k) {
    const auto& d = objects_calls().draws[k];
    const actor* m = actor_at(boss_a_chain.get(k));
    const i32 o = (k % 2) ? 0x3C0000 : 0;
    // All eight draws go through the shadow's own record, with place, animation, frame and angle
    // borrowed from each member in turn.
    EXPECT_EQ(d.actor, sh);
    EXPECT_EQ(d.scale_x, (k % 2) ? 0x18000 : 0x10000);
    EXPECT_EQ(d.scale_y, 0x10000);
    EXPECT_EQ(d.x, m->x + o);
    EXPECT_EQ(d.y, m->y + o);
    EXPECT_EQ(d.anim, m->anim);
    EXPECT_EQ(d.frame, m->frame);
    EXPECT_EQ(d.angle, 7);
    EXPECT_EQ(static_cast<u32>(d.effect), 0x82000081u);
  }
}

TEST_F(BossA, ContactHurtsOrMarksAHit) {
  build();
  const u32 m = boss_a_chain.get(3), other = world().actor(2, 0, 0);
  // Across these rows the hit flag follows the partner's word being 1, whoever the partner is. A
  // hurt needs the player as partner, no halo and a partner's word other than 1. With word0 at
  // zero nothing happens at all.
  struct row {
    u32 word0;
    u16 own, theirs;
    bool partner_player;
    u32 proof;
    u32 hurts;
    i32 hit;
  } rows[] = {
      {1, 0, 0, true, 0, 1, 0},   // member on player
      {1, 1, 3, true, 0, 1, 0},   // the boss's attack rectangle
      {1, 0, 1, true, 0, 0, 1},   // the player's attack on a member
      {1, 0, 1, true, 1, 0, 1},   // hurt-proof: only the flag
      {1, 1, 1, true, 1, 0, 1},   //
      {1, 0, 0, true, 1, 0, 0},   //
      {1, 0, 0, false, 0, 0, 0},  // not the player
      {1, 2, 1, false, 0, 0, 1},  //
      {0, 0, 1, true, 0, 0, 0},   // no contact
  };
  const u32 block = scratch(16), own = scratch(16), theirs = scratch(16);
  for (const row& r : rows) {
    objects_calls().hurts = 0;
    boss_a_hit_flag = 0;
    wr32(block, r.word0);
    wr32(own, r.own), wr32(theirs, r.theirs);
    // The two contact fields hold guest addresses, so the values under test are written to scratch
    // words and the fields point at them.
    actor_at(m)->contact_kind = own, actor_at(m)->contact_info = theirs;
    actor_at(m)->partner = r.partner_player ? player_ : other;
    player_halo_powerup = r.proof;
    boss_a_segment_contact(m, block);
    EXPECT_EQ(objects_calls().hurts, r.hurts) << r.own << " " << r.theirs << " " << r.proof;
    EXPECT_EQ(boss_a_hit_flag.get(), r.hit) << r.own << " " << r.theirs << " " << r.proof;
  }
}

// --- hostile data

TEST_F(BossAEncounter, PointsFarApartTakeTheClampedCorner) {
  lookups();
  for (i32 r = -8; r <= 8; ++r)
    for (i32 c = -8; c <= 8; ++c)
      wr32(direction_table_centre + static_cast<u32>(4 * (17 * r + c)),
           static_cast<u32>((c + 8) * 17 + r + 8));
  points({{0, 310}, {12, 311}});
  camera_position_y = 310 << 21;
  const u32 c = build();
  // Skips the first lunge, which would start from the controller's place and not from the table.
  boss_a_phase = kBossAPhasePick;
  boss_a_controller_update(c);
  ASSERT_EQ(boss_a_phase.get(), kBossAPhaseLunge);
  // The points are 12 columns and 1 row apart. The columns are clamped to the table's edge at 8,
  // giving 2 + 8 + 1 = 11 px.
  EXPECT_EQ(st()->length, fx(2 + 8 + 1));
  // The direction entry at (-8, -1) is 7, at (8, 1) 281; turned by a quarter and then by
  // three more (mod 256): 135 and 153.
  const bool forward = st()->origin_x == 0x340000;
  // Either point may be drawn first. The two turns add up to 128 steps: 7 + 128 = 135, and 281 +
  // 128 = 409, which is 153 modulo 256.
  EXPECT_EQ(st()->lunge_angle, forward ? 135 : 153);
}

TEST_F(BossA, StaleChainWordsMoveNothing) {
  // Records the words name now belong to other actors, or to none.
  const u32 stranger = world().actor(2, 40, 40);
  // The stranger carries the member number that entry 3 expects, so only its type shows that it
  // does not belong to the chain.
  actor_at(stranger)->local1 = 3;
  for (u32 k = 0; k < kBossAMembers; ++k)
    boss_a_chain.set(k, k == 3 ? stranger : actor_pool + kActorBytes * 90);
  const u32 not_builder = controller(100, 100, 0);
  boss_a_phase = kBossAPhaseLunge;
  boss_a_controller_update(not_builder);
  boss_a_chain_reset(0, 0);
  boss_a_lunge_update();
  boss_a_shadow_draw(world().actor(kBossAType, 0, 0));
  EXPECT_EQ(actor_at(stranger)->x, fx(40));
  EXPECT_EQ(actor_at(stranger)->y, fx(40));
  EXPECT_TRUE(objects_calls().draws.empty());
  // The stale words must also have been cleared by the end, so nothing later can follow them.
  for (u32 k = 0; k < kBossAMembers; ++k) EXPECT_EQ(boss_a_chain.get(k), 0u);
}

TEST_F(BossA, AFullPoolMakesNoParticle) {
  build();
  leave_free(0);
  const std::vector<u32> before = members(3);
  boss_a_particle_spawn(boss_a_chain.get(7));
  // Compares the whole list, so both a new entry and a change of order would show.
  EXPECT_EQ(members(3), before);
}

TEST_F(BossA, EntriesAreRegisteredAndInnerOnesRefuseOutsiders) {
  for (const u32 va : {0x43A240u, 0x43A410u, 0x4395B0u, 0x4397C0u, 0x439170u, 0x439190u, 0x4391B0u, 0x4391D0u,
                       0x4397F0u, 0x439640u, 0x4394B0u, 0x439460u, 0x439390u, 0x43A1F0u, 0x43A780u, 0x43A160u,
                       0x43A7C0u, 0x4399C3u, 0x439C30u, 0x439C3Du, 0x439C3Fu, 0x439DC7u, 0x439DD4u, 0x439DD6u,
                       0x439F86u, 0x439F8Du, 0x439F8Fu, 0x43A017u, 0x43A0E8u, 0x43A146u})
    EXPECT_NE(recomp_lookup(va), nullptr) << std::hex << va;
  // An interior entry is registered so that it can be looked up, but a call from outside
  // boss_a_lunge_update must end the program with the entry's address in the message.
  EXPECT_DEATH(recomp_icall(0x43A0E8, {}), "boss_a_lunge_update: interior entry 0x0043A0E8");
}

}  // namespace
}  // namespace objects_test
