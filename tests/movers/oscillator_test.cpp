// The oscillating object against an exact model of its waves in Python.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/flow/flow.h"
#include "game/objects/movers.h"
#include "movers_fixture.h"

namespace movers_test {
namespace {

// Inputs of one object. A clear flag bit gives a triangle wave on that axis. Amplitudes are peak
// to peak in pixels, phases are in frames, and speeds are 16.16 wave steps per frame, with 256
// steps to a sine wave and 512 to a triangle.
struct settings {
  u32 flags;  // bit 0 x sine, bit 1 y sine
  i32 amp_x, amp_y;
  u32 speed_x, speed_y;
  u32 phase_x, phase_y;
  i32 first_frame;
};

class Oscillator : public MoversTest {
 protected:
  // The spawn position becomes the centre of the swing. The settings go in before oscillator_init
  // runs.
  u32 make(const settings& s, i32 x_px = 1000, i32 y_px = 2000) {
    const u32 a = spawn(80, x_px, y_px);
    actor* r = actor_at(a);
    r->local7 = static_cast<i32>(s.flags);
    r->local6 = s.amp_x, r->local5 = s.amp_y;
    r->local4 = static_cast<i32>(s.speed_x), r->local3 = static_cast<i32>(s.speed_y);
    // Both phases share one word, x in the high half and y in the low. The mask keeps y out of the
    // x half.
    r->local0 = static_cast<i32>(s.phase_x << 16 | (s.phase_y & 0xFFFF));
    oscillator_init(a);
    return a;
  }
  // x, y of `frames` updates from the first frame.
  std::vector<std::pair<i32, i32>> run(u32 a, i32 first, int frames) {
    std::vector<std::pair<i32, i32>> out;
    for (int n = 0; n < frames; ++n) {
      // Added as unsigned because a run may pass 0x7FFFFFFF: from 0x7FFFFF00 the 257th frame is
      // 0x80000000.
      frame_counter = static_cast<i32>(static_cast<u32>(first) + static_cast<u32>(n));
      oscillator_update(a);
      out.emplace_back(actor_at(a)->x, actor_at(a)->y);
    }
    return out;
  }
  // The model's positions: Python folds the fixture's own quarter wave.
  static std::vector<std::pair<i32, i32>> model(const settings& s, i32 cx, i32 cy, int frames) {
    std::string q;
    for (u32 k = 0; k < kQuarterWaveEntries; ++k)
      q += std::to_string(guest_read<i32>(sine_quarter_wave + 4 * k)) + ",";
    // Python's integers do not wrap, so the masks mark the places where the game's words do: time
    // at 16 bits, the wave product and the position at 32.
    const std::string script =
        "Q=[" + q +
        "]\n"
        "def sin(k):\n"
        "  k &= 255\n"
        "  if k <= 64: return Q[k]\n"
        "  if k <= 128: return Q[128-k]\n"
        "  if k <= 192: return -Q[k-128]\n"
        "  return -Q[256-k]\n"
        "def axis(c, amp, speed, phase, f, sine):\n"
        "  if amp == 0: return c\n"
        "  t = (phase + f) & 0xFFFF\n"
        "  p = (t * speed) & 0xFFFFFFFF\n"
        "  if sine:\n"
        "    v = c + sin(p >> 16) * (amp >> 1)\n"
        "  else:\n"
        "    z = (p >> 16) & 0x1FF\n"
        "    if p & 0x1000000: z = 512 - z\n"
        "    v = c + amp * z * 256 - amp * 0x8000\n"
        "  v &= 0xFFFFFFFF\n"
        "  return v - (1 << 32) if v >= 1 << 31 else v\n"
        "for n in range(" +
        std::to_string(frames) + "):\n  f = (" + std::to_string(s.first_frame) + " + n) & 0xFFFFFFFF\n" +
        "  print(axis(" + std::to_string(cx) + ", " + std::to_string(s.amp_x) + ", " +
        std::to_string(s.speed_x) + ", " + std::to_string(s.phase_x) + ", f, " + std::to_string(s.flags & 1) +
        "), axis(" + std::to_string(cy) + ", " + std::to_string(s.amp_y) + ", " + std::to_string(s.speed_y) +
        ", " + std::to_string(s.phase_y) + ", f, " + std::to_string(s.flags & 2) + "))\n";
    // The script sits in single quotes for the shell, so it must not contain one itself.
    const std::string cmd = "python3 -c '" + script + "'";
    FILE* p = popen(cmd.c_str(), "r");
    std::vector<std::pair<i32, i32>> out;
    // An empty or short list makes the caller's check for 300 positions fail, so a model that did
    // not run cannot pass.
    if (p == nullptr) return out;
    long long x, y;
    while (std::fscanf(p, "%lld %lld", &x, &y) == 2)
      out.emplace_back(static_cast<i32>(x), static_cast<i32>(y));
    EXPECT_EQ(pclose(p), 0);
    return out;
  }
};

TEST_F(Oscillator, PositionsOver300FramesMatchTheModel) {
  const settings cases[] = {
      {1, 40, 31, 0x1000, 0x3456, 0x10, 0x200, 0},                    // x sine, y triangle, odd amplitude
      {2, 31, 40, 0x2345, 0x1000, 0x7000, 3, 100},                    // y sine, x triangle
      {3, 17, -12, 0x8000, 0x10001, 0, 0, 0x12345},                   // both sine, a negative amplitude
      {0, 64, 9, 0x3457, 0x1000, 0xFF80, 0xFFF0, 0x7FFFFF00},         // t wraps from 0xFFFF to 0
      {1, 0x7FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 5, 6, -7},  // products wrap
      {2, 0x7FFFFFFF, -0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 0, 0, 0},
  };
  for (const settings& s : cases) {
    const u32 a = make(s);
    const auto got = run(a, s.first_frame, 300);
    const auto want = model(s, fx(1000), fx(2000), 300);
    ASSERT_EQ(want.size(), 300u);
    for (size_t n = 0; n < got.size(); ++n) {
      EXPECT_EQ(got[n].first, want[n].first)
          << "x, frame " << n << " flags " << s.flags << " speed " << s.speed_x;
      EXPECT_EQ(got[n].second, want[n].second) << "y, frame " << n << " flags " << s.flags;
      // Stops at the first frame that differs, so one wrong wave does not fill the output with 300
      // messages.
      if (got[n] != want[n]) break;
    }
  }
}

TEST_F(Oscillator, AtSpeed0x1000SineRepeatsEvery4096FramesAndTriangleEvery8192) {
  const u32 a = make({1, 40, 40, 0x1000, 0x1000, 0, 0, 0});
  // At speed 0x1000 a wave step takes 16 frames, so 256 steps make 4096 frames and 512 make 8192.
  // The extra 64 frames give the last comparisons their partners.
  const auto p = run(a, 0, 8192 + 64);
  for (int f = 0; f < 64; f += 7) {
    EXPECT_EQ(p[f].first, p[f + 4096].first) << f;
    EXPECT_EQ(p[f].second, p[f + 8192].second) << f;
  }
  // Half a period apart the values differ, which rules out a wave that repeats twice as fast.
  EXPECT_NE(p[1000].first, p[1000 + 2048].first);
  EXPECT_NE(p[1000].second, p[1000 + 4096].second);
  // The triangle runs exactly from 20 px below the centre to 20 px above it.
  i32 lo = p[0].second, hi = p[0].second;
  for (const auto& [x, y] : p) lo = std::min(lo, y), hi = std::max(hi, y);
  EXPECT_EQ(lo, fx(2000 - 20));
  EXPECT_EQ(hi, fx(2000 + 20));
}

TEST_F(Oscillator, OddAmplitudesSwingByHalfTheirPeakToPeak) {
  // Sine axis: A >> 1 whole pixels each way; triangle axis: exactly A / 2.
  const u32 a = make({1, 31, 31, 0x10000, 0x10000, 0, 0, 0});
  // The speed is one wave step per frame, so 600 frames cover the 512 steps of a whole triangle
  // and reach both ends.
  const auto p = run(a, 0, 600);
  i32 xlo = p[0].first, xhi = xlo, ylo = p[0].second, yhi = ylo;
  for (const auto& [x, y] : p)
    xlo = std::min(xlo, x), xhi = std::max(xhi, x), ylo = std::min(ylo, y), yhi = std::max(yhi, y);
  // Entry 64 is the peak of the quarter wave, and 31 >> 1 gives the factor 15.
  const i32 one = guest_read<i32>(sine_quarter_wave + 4 * 64);
  EXPECT_EQ(xhi, fx(1000) + one * 15);
  EXPECT_EQ(xlo, fx(1000) - one * 15);
  // 0xF8000 is 31 * 0x8000, or 15.5 px.
  EXPECT_EQ(yhi, fx(2000) + 0xF8000);
  EXPECT_EQ(ylo, fx(2000) - 0xF8000);
}

TEST_F(Oscillator, AmplitudeZeroLeavesItsAxisAndPhasesShiftTime) {
  const u32 a = make({3, 0, 40, 0x1000, 0x1234, 0, 0, 0});
  // Moved after the init, so staying at 5 shows that x is not even set back to its centre at 1000.
  actor_at(a)->x = fx(5);
  run(a, 50, 20);
  EXPECT_EQ(actor_at(a)->x, fx(5));
  EXPECT_NE(actor_at(a)->y, fx(2000));
  // The frame speed steps the frame as the path objects do.
  actor_at(a)->vx = 0x8000;
  // Half a frame per update makes 2 frames in 4 updates.
  run(a, 0, 4);
  EXPECT_EQ(actor_at(a)->frame, 2);

  const u32 b = make({1, 40, 30, 0x1234, 0x2345, 0, 0, 0}),
            c = make({1, 40, 30, 0x1234, 0x2345, 100, 100, 0});
  const auto pb = run(b, 0, 400), pc = run(c, 0, 300);
  // The phase is added to the frame count, so the object with phase 100 runs 100 frames ahead: its
  // frame 0 equals frame 100 of the other.
  for (int f = 0; f < 300; ++f) ASSERT_EQ(pc[f], pb[f + 100]) << f;
}

}  // namespace
}  // namespace movers_test
