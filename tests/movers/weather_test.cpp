// Lightning, tint pulses and rain under the C runtime's seeded rand, against a Python model of
// its generator; the small handlers beside them.
#include "game/objects/weather.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "game/actors/actor.h"
#include "game/platform/crt.h"
#include "game/player/player.h"
#include "game/render/fade.h"
#include "graphics/game_words.h"
#include "movers_fixture.h"

namespace movers_test {
namespace {

// The generator in Python, seeded as the C runtime starts (1) or by srand.
const char* kLcg =
    "seed = 1\n"
    "def rand():\n"
    "  global seed\n"
    "  seed = (seed * 214013 + 2531011) & 0xFFFFFFFF\n"
    "  return (seed >> 16) & 0x7FFF\n";

// Runs the kLcg generator followed by the given body and returns its output, one string per
// printed line. The program reaches the shell between single quotes, so a body may hold double
// quotes but no single quote. If the pipe can't be opened the result is empty; a Python error
// shows up as a failed exit status.
std::vector<std::string> python_lines(const std::string& body) {
  const std::string cmd = "python3 -c '" + std::string(kLcg) + body + "'";
  std::vector<std::string> out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  // A printed line longer than this buffer would come back as two entries. The longest ones are
  // the rain model's, 64 drops of six numbers each, which stay far below 64 KB.
  static char line[1 << 16];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    out.push_back(s);
  }
  EXPECT_EQ(pclose(p), 0);
  return out;
}

// Clears the fade and warp words, which hold back the effects under test, and seeds the runtime
// with 1, the value kLcg starts from. Both generators therefore begin level in every test.
class Weather : public MoversTest {
 protected:
  void SetUp() override {
    MoversTest::SetUp();
    fade_active = 0;
    warp_active = 0;
    crt_srand(1);
  }
};

TEST_F(Weather, FlashesAndThunderFollowTheGenerator) {
  // A strike needs chance >= rand() % 900, so 0 strikes on one value in 900, 5 on six of them, and
  // 899 on every draw that may strike.
  for (const i32 chance : {0, 5, 60, 899}) {
    crt_srand(1);
    // The model draws a number on every frame, even on the one that only fades back, or the two
    // sequences would drift apart. Each strike books thunder 30 frames ahead in a ring of four
    // slots. At chance 899 strikes fall on frames 1, 3, 5 and 7 and book 31, 33, 35 and 37; the
    // strike on frame 9 then overwrites 31 with 39, so that clap is not heard.
    const std::vector<std::string> want =
        python_lines("c = " + std::to_string(chance) +
                     "\n"
                     "frame = 0; slot = 0; thunder = [0, 0, 0, 0]; on = 0\n"
                     "for n in range(9000):\n"
                     "  frame += 1\n"
                     "  if frame in thunder: print(frame, \"thunder\")\n"
                     "  r = rand() % 900\n"
                     "  if on: print(frame, \"fade 4\"); on = 0\n"
                     "  elif c >= r:\n"
                     "    print(frame, \"strike\"); slot += 1; thunder[slot - 1] = frame + 30\n"
                     "    if slot > 3: slot = 0\n"
                     "    print(frame, \"fade 1\"); on = 1\n");
    const u32 a = spawn(95);
    actor_at(a)->local0 = chance;
    lightning_init(a);
    // The model starts each chance with no flash showing, so a flash left over from the previous
    // chance must not carry into this run.
    lightning_flash_on = 0;
    std::vector<std::string> got;
    for (int n = 0; n < 9000; ++n) {
      // The lists grow over the whole run; the sizes taken before the update mark which entries
      // belong to this frame.
      const size_t sounds = objects_calls().sounds.size(), fades = objects_calls().fades.size();
      lightning_update(a);
      // Read after the update, because the model also advances its frame number before doing
      // anything with it.
      const i32 f = lightning_frame;
      for (size_t i = sounds; i < objects_calls().sounds.size(); ++i) {
        const auto [effect, level] = objects_calls().sounds[i];
        EXPECT_EQ(level, 255);
        got.push_back(std::to_string(f) + (effect == kSoundThunder ? " thunder" : " strike"));
      }
      for (size_t i = fades; i < objects_calls().fades.size(); ++i) {
        const std::vector<u32>& fd = objects_calls().fades[i];
        // The first word tells the two fades apart, 1 for the flash and 4 for the way back; the
        // six level words are the same pair in opposite order.
        const std::vector<u32> flash{1, 255, 0, 255, 0, 255, 0}, back{4, 0, 255, 0, 255, 0, 255};
        EXPECT_TRUE(fd == flash || fd == back);
        got.push_back(std::to_string(f) + " fade " + std::to_string(fd[0]));
      }
    }
    // Python prints a frame's thunder before its strike, as the update runs them.
    EXPECT_EQ(got, want) << "chance " << chance;
    // Guards against a model that printed nothing, which would match a lightning handler that does
    // nothing.
    EXPECT_FALSE(want.empty());
    objects_calls().sounds.clear(), objects_calls().fades.clear();
  }
}

TEST_F(Weather, ARunningFadeHoldsTheGeneratorAndOldThunderFramesReplay) {
  const u32 a = spawn(95);
  // With 899 every draw would be a strike, so silence below can only come from the running fade.
  actor_at(a)->local0 = 899;
  lightning_init(a);
  fade_active = 1;
  for (int n = 0; n < 10; ++n) lightning_update(a);
  EXPECT_TRUE(objects_calls().fades.empty());
  crt_srand(1);
  // The first number after seeding is noted and the seed set again. If the update drew from the
  // generator, the next crt_rand would give the second number instead.
  const i32 first = crt_rand();
  crt_srand(1);
  lightning_update(a);
  EXPECT_EQ(crt_rand(), first);  // the update took none
  fade_active = 0;
  // Four strikes fill the slots; a counter that meets a held frame again claps again.
  for (int n = 0; n < 8; ++n) lightning_update(a);
  // Eight updates alternate strike and fade back, which makes four strike sounds. Their thunder is
  // due 30 frames after each, too late to be counted here.
  EXPECT_EQ(objects_calls().sounds.size(), 4u);
  const i32 held = thunder_frames.get(2);
  objects_calls().sounds.clear();
  // One short of the held frame, since the update advances the counter before comparing. The fade
  // stays on to keep a new strike out, which also shows that thunder sounds during a fade.
  lightning_frame = held - 1;
  fade_active = 1;
  lightning_update(a);
  EXPECT_EQ(objects_calls().sounds, (std::vector<std::pair<u32, i32>>{{kSoundThunder, 255}}));
}

TEST_F(Weather, PulsesSwingTheTintByTheCountInView) {
  camera_position_x = fx(1000), camera_position_y = fx(500);
  // Relative to the camera, a sits at (100, 100) and b at (200, 150), both in view; c is 2000
  // pixels to the right and never counts.
  const u32 a = spawn(96, 1100, 600), b = spawn(96, 1200, 650), c = spawn(96, 3000, 600);
  for (const u32 p : {a, b, c}) pulse_notify(p, 0);
  // The first actor notified keeps the singleton, and the later two neither replace it nor receive
  // its cull margin.
  EXPECT_EQ(pulse_singleton.get(), a);
  EXPECT_EQ(actor_at(a)->cull_margin, 0x30000000);
  EXPECT_NE(actor_at(b)->cull_margin, 0x30000000);
  // A fade lasts 18 frames (the test plays the renderer's fade word); the update starts the next.
  const auto run = [&](int frames) {
    std::vector<std::pair<int, u32>> out;
    int left = 0;
    for (int f = 0; f < frames; ++f) {
      // A fade begun on frame f sets left to 18, which reaches 0 on frame f + 18. That is the
      // first frame the next fade can start, hence the steps 0, 18, 36 in the results.
      fade_active = left > 0 ? 1 : 0;
      const size_t before = objects_calls().fades.size();
      for (const u32 p : {a, b, c}) pulse_update(p);
      if (objects_calls().fades.size() > before) {
        const std::vector<u32>& fd = objects_calls().fades.back();
        EXPECT_EQ(fd[0], 18u);
        EXPECT_EQ((std::vector<u32>(fd.begin() + 2, fd.end())), (std::vector<u32>{255, 0, 255, 0, 255}));
        out.emplace_back(f, fd[1]);
        left = 18;
      }
      --left;
    }
    return out;
  };
  // The singleton updates first: in its first frame it counts itself alone.
  EXPECT_EQ(run(40), (std::vector<std::pair<int, u32>>{{0, 128}, {18, 0}, {36, 255}}));
  EXPECT_EQ(pulse_in_view_count.get(), 2);
  actor_at(b)->x = fx(2000);  // leaves the view
  // The previous run ended on an upward swing, so this one opens with the return to 0 and the new
  // count shows only in its second fade.
  const auto one = run(40);
  ASSERT_GE(one.size(), 2u);
  EXPECT_EQ(one[0].second, 0u);
  EXPECT_EQ(one[1].second, 128u);
  EXPECT_EQ(pulse_in_view_count.get(), 1);
  // One pixel left of the camera, just outside the view. With nobody counted the upward swing has
  // level 0 too.
  actor_at(a)->x = fx(999);
  const auto none = run(40);
  EXPECT_EQ(pulse_in_view_count.get(), 0);
  for (const auto& [f, level] : none) EXPECT_EQ(level, 0u);
  // The warp word blocks the pulse; removal fades back and empties the count.
  warp_active = 1;
  const size_t before = objects_calls().fades.size();
  run(20);
  EXPECT_EQ(objects_calls().fades.size(), before);
  // Removing an actor that does not hold the singleton starts no fade. Removing the holder does,
  // even though the warp word is still set.
  pulse_notify(b, 1);
  EXPECT_EQ(objects_calls().fades.size(), before);
  pulse_notify(a, 1);
  EXPECT_EQ(objects_calls().fades.back(), (std::vector<u32>{3, 0, 255, 0, 255, 0, 255}));
  EXPECT_EQ(pulse_in_view_count.get(), 0);
}

TEST_F(Weather, SingletonsAreTakenOnceWhileTheirActorLives) {
  const u32 a = spawn(97), b = spawn(97);
  pulse_singleton_notify(a, 0);
  pulse_singleton_notify(b, 0);
  EXPECT_EQ(pulse_second_singleton.get(), a);
  // A marker value: removing b must leave it alone because a holds the singleton, while removing a
  // clears both the singleton and this word.
  pulse_second_word = 9;
  pulse_singleton_notify(b, 1);
  EXPECT_EQ(pulse_second_word.get(), 9);
  pulse_singleton_notify(a, 1);
  EXPECT_EQ(pulse_second_singleton.get(), 0u);
  EXPECT_EQ(pulse_second_word.get(), 0);
  // A pulse singleton whose record was removed is replaced.
  const u32 p = spawn(96);
  pulse_notify(p, 0);
  // The record is only flagged, without a removal notice, so the singleton still names p when q
  // arrives.
  actor_at(p)->flags |= kActorRemoved;
  const u32 q = spawn(96);
  pulse_notify(q, 0);
  EXPECT_EQ(pulse_singleton.get(), q);
}

TEST_F(Weather, RainFollowsTheModelOfItsDrops) {
  // The budget is (density - h) / 8 + 1 with h from 0 to 99, and none when h exceeds the density.
  // Density 0 starts one drop when h is 0, 40 starts up to six, and 700 gives 76 to 88, enough to
  // fill all 64 slots at once.
  for (const i32 density : {0, 40, 700}) {
    crt_srand(1);
    camera_position_x = fx(1000), camera_position_y = fx(500);
    const i32 cx = fx(1000), cy = fx(500);
    // New drops enter along 560 positions, 320 on the top edge and 240 down the right side: p =
    // 400 starts at x = cx + 320 pixels, y = cy + 80. A drop does not move on the frame it starts,
    // and a slot freed in a frame is not refilled until the next. The order of the draws, h first
    // and then r1 and r2 for each drop, has to match the game's. w() wraps sums to signed 32 bits.
    const std::vector<std::string> want = python_lines(
        "def w(v):\n"
        "  v &= 0xFFFFFFFF\n"
        "  return v - (1 << 32) if v >= 1 << 31 else v\n"
        "d = " +
        std::to_string(density) + "; cx = " + std::to_string(cx) + "; cy = " + std::to_string(cy) +
        "\n"
        "act = [0] * 64; x = [0] * 64; y = [0] * 64; vx = [0] * 64; vy = [0] * 64; var = [0] * 64\n"
        "for f in range(60):\n"
        "  h = rand() % 100\n"
        "  budget = int((d - h) / 8) + 1 if h <= d else 0\n"
        "  for k in range(64):\n"
        "    if act[k]:\n"
        "      x[k] = w(x[k] + vx[k]); y[k] = w(y[k] + vy[k])\n"
        "      if x[k] < cx - 0xA0000 or y[k] > cy + 0xFA0000: act[k] = 0\n"
        "    elif budget > 0:\n"
        "      budget -= 1; r1 = rand(); r2 = rand(); p = r2 % 560\n"
        "      if p <= 319: x[k] = cx + (p << 16); y[k] = cy\n"
        "      else: x[k] = cx + (320 << 16); y[k] = cy + ((p - 320) << 16)\n"
        "      vx[k] = -(0x100000 + r1); vy[k] = 0x100000 + r1; var[k] = r1 >> 17; act[k] = 1\n"
        "  print(\" \".join(\"%d,%d,%d,%d,%d,%d\" % (act[k], x[k], y[k], vx[k], vy[k], var[k]) for k in "
        "range(64)))\n");
    ASSERT_EQ(want.size(), 60u);
    // The model starts from zeroed arrays, as the game's data does.
    for (u32 k = 0; k < kRainDrops; ++k)
      for (const auto& arr : {rain_variant, rain_speed_y, rain_x, rain_speed_x, rain_y}) arr.set(k, 0);
    const u32 a = spawn(98);
    actor_at(a)->local0 = density;
    // The active flags are not among the arrays zeroed above. Setting one here makes rain_init
    // prove that it clears them, as the model starts with no drop.
    rain_active.set(5, 1);
    rain_init(a);
    EXPECT_EQ(rain_density.get(), density);
    EXPECT_EQ(actor_at(a)->anim, 2);
    // Count drops seen on the two edges where they enter, to show that the dense run really took
    // both starting branches.
    int top = 0, right = 0;
    for (int f = 0; f < 60; ++f) {
      rain_update(a);
      std::ostringstream got;
      for (u32 k = 0; k < kRainDrops; ++k) {
        if (k != 0) got << ' ';
        got << rain_active.get(k) << ',' << rain_x.get(k) << ',' << rain_y.get(k) << ','
            << rain_speed_x.get(k) << ',' << rain_speed_y.get(k) << ',' << rain_variant.get(k);
        if (rain_active.get(k) != 0 && rain_y.get(k) == cy) ++top;
        if (rain_active.get(k) != 0 && rain_x.get(k) == cx + fx(320)) ++right;
      }
      // Stops at the first frame that differs, since every later one would differ as well.
      ASSERT_EQ(got.str(), want[static_cast<size_t>(f)]) << "density " << density << " frame " << f;
    }
    if (density == 700) {
      EXPECT_GT(top, 0);
      EXPECT_GT(right, 0);
    }
  }
}

TEST_F(Weather, RainDrawsOnlyActiveDropsFromTheirPreviousPosition) {
  const u32 a = spawn(98);
  actor_at(a)->local0 = 0;
  rain_init(a);
  rain_active.set(3, 1), rain_x.set(3, fx(50)), rain_y.set(3, fx(60));
  rain_speed_x.set(3, -0x120000), rain_speed_y.set(3, 0x120000), rain_variant.set(3, 1);
  rain_active.set(9, 1), rain_x.set(9, fx(70)), rain_y.set(9, fx(80));
  rain_speed_x.set(9, -0x100000), rain_speed_y.set(9, 0x100000), rain_variant.set(9, 0);
  std::vector<std::vector<i32>> seen;
  // The drops are drawn through the rain actor's own record, so its fields have to be copied
  // during each call; later drops overwrite them.
  objects_calls().on_draw = [&](u32 d) {
    const actor* r = actor_at(d);
    seen.push_back({r->anim, r->frame, r->x, r->y, r->drawn_x, r->drawn_y});
  };
  rain_draw(a);
  // The previous position is the current one minus the speed. Drop 3 at (50, 60) moving (-18, 18)
  // gives (68, 42), and drop 9 at (70, 80) moving (-16, 16) gives (86, 64). Afterwards the record
  // has its own anim and frame again.
  EXPECT_EQ(seen, (std::vector<std::vector<i32>>{{0, 1, fx(50), fx(60), fx(50) + 0x120000, fx(60) - 0x120000},
                                                 {0, 0, fx(70), fx(80), fx(86), fx(64)}}));
  EXPECT_EQ(actor_at(a)->anim, 2);
  EXPECT_EQ(actor_at(a)->frame, 0);
}

TEST_F(Weather, TurnFlagsPickTheirAngleWithinTheTable) {
  // Entry i holds (i + 1) * 0x100000, so each expected angle names the entry it was read from.
  for (u32 i = 0; i < kTurnAngles; ++i) turn_angle_table.set(i, static_cast<i32>(0x100000 * (i + 1)));
  const u32 a = spawn(99);
  struct row {
    i32 bit, index, anim, angle;
  };
  // A bit of 1 adds four to the index and selects anim 0: index 3 reads entry 7, angle 0x800000.
  // Bits 0 and 2 use the index as it is, with anim 1.
  for (const row& r : {row{0, 0, 1, 0x100000}, row{1, 0, 0, 0x500000}, row{0, 7, 1, 0x800000},
                       row{1, 3, 0, 0x800000}, row{2, 2, 1, 0x300000}}) {
    actor_at(a)->local1 = r.bit, actor_at(a)->local2 = r.index;
    turn_flag_apply(a);
    EXPECT_EQ(actor_at(a)->anim, r.anim);
    EXPECT_EQ(actor_at(a)->angle, r.angle);
  }
  EXPECT_EQ(objects_calls().voices_queued, std::vector<u32>(5, kTurnVoiceGroup));
  // Index 4 plus the four added by bit 1 gives 8, one past the last entry. The exit happens in a
  // child process, so this test carries on after it.
  actor_at(a)->local1 = 1, actor_at(a)->local2 = 4;
  EXPECT_EXIT(turn_flag_apply(a), testing::ExitedWithCode(10), "angle index 8 outside the table");
  actor_at(a)->local1 = 0, actor_at(a)->local2 = -1;
  EXPECT_EXIT(turn_flag_apply(a), testing::ExitedWithCode(10), "angle index -1");
  cull_only_update(a);
  EXPECT_EQ(calls("cull").size(), 1u);
}

}  // namespace
}  // namespace movers_test
