// Random and hostile packets over every screen kind, HUD scale and viewport: the CPU picture
// and the picture of the software coverage device (spans plus packet shading) must be the
// same pixel for pixel, and under the sanitizers nothing outside the target, the video
// memory or the modulation table is touched (both are exact-size heap blocks).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "raster_fixture.h"

namespace {

using namespace raster_test;

// Each round builds one random state and two equal targets, attaches the software device to one of
// them, feeds both the same one to five packets and compares the pictures. Video memory is filled
// once and shared by all rounds. Every choice comes from one seeded generator, so an added or
// moved draw changes all later rounds.
TEST(RasterRandom, CpuAndCoverageDeviceAgreeOnHostilePackets) {
  world w;
  std::mt19937 rng(2024);
  for (u32 i = 0; i < kVramBytes; ++i) w.vram[i] = (rng() & 7) ? static_cast<u8>(rng()) : 0;
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Six kinds, each with and without bit 1 (value 2), then two codes outside these kinds, on which
  // the two pictures must agree as well.
  static constexpr u8 kCodes[] = {0x2C, 0x2E, 0x64, 0x66, 0x60, 0x62, 0x68,
                                  0x6A, 0x70, 0x72, 0x78, 0x7A, 0xE1, 0x00};
  int drawn_rounds = 0;
  for (int round = 0; round < 600; ++round) {
    const bool big = round % 40 == 0;
    const int width = big ? pick(300, 700) : pick(1, 90), height = big ? pick(200, 500) : pick(1, 70);
    tov_raster_state st = w.state(static_cast<u32>(rng()) & 0xFFFF, static_cast<u32>(pick(0, 2)));
    st.area_y = pick(0, 1) ? 240 : 0;
    if (pick(0, 3) == 0) {
      st.clip_x0 = pick(-40000, 400), st.clip_x1 = pick(-100, 40000);
      st.clip_y0 = pick(-40000, 500), st.clip_y1 = pick(-100, 40000);
    } else {
      st.clip_y0 = static_cast<i32>(st.area_y),
      st.clip_y1 = static_cast<i32>(st.area_y) + (pick(0, 1) ? 232 : 240);
    }
    if (pick(0, 3) == 0) st.hud_scale = static_cast<u32>(pick(1, 4)), st.hud_x = pick(-400, 400);
    if (pick(0, 2) == 0) {
      st.world_clip_on = 1;
      st.world_clip_x0 = pick(-50, 100), st.world_clip_x1 = pick(-10, 800);
      st.world_clip_y0 = pick(-50, 100), st.world_clip_y1 = pick(-10, 600);
    }
    target_ptr cpu(width, height), dev(width, height);
    const u16 background = static_cast<u16>(rng());
    std::fill_n(cpu->pixels, static_cast<size_t>(width) * height, background);
    std::fill_n(dev->pixels, static_cast<size_t>(width) * height, background);
    ASSERT_EQ(tov_raster_enable_gpu(dev.t, tov_packet_gpu_software()), 0);
    for (int n = pick(1, 5); n > 0; --n) {
      packet p;
      p.bytes.resize(40);
      for (u8& b : p.bytes) b = static_cast<u8>(rng());
      // Set after the random fill, which would overwrite it. The table holds bytes, so sizeof
      // minus one is its last index.
      p.bytes[7] = kCodes[pick(0, sizeof kCodes - 1)];
      // Mostly near the view: the low bytes of each coordinate pair made small.
      if (pick(0, 3)) {
        // Offsets with remainder 2 modulo 4 hold y, the others x: 10 is a y, 16 an x.
        for (int off : {8, 10, 16, 18, 24, 26, 32, 34}) {
          const int extent = std::min(off % 4 == 2 ? height : width, 330);
          const i16 v =
              static_cast<i16>(pick(-40, extent + 20) + (off % 4 == 2 ? static_cast<int>(st.area_y) + 8 : 0));
          std::memcpy(&p.bytes[off], &v, 2);
        }
        // A sprite keeps its size at bytes 16 to 19, where the loop above has just put a
        // coordinate pair, so this must come second.
        if (p.bytes[7] == 0x64 || p.bytes[7] == 0x66) {
          const i16 wh[2] = {static_cast<i16>(pick(-3, 120)), static_cast<i16>(pick(-3, 120))};
          std::memcpy(&p.bytes[16], wh, 4);
        }
        // One width in five is exactly 320 and one height in five exactly 240; the rest may be
        // zero or negative.
        if (p.bytes[7] == 0x60 || p.bytes[7] == 0x62) {
          const i16 wh[2] = {static_cast<i16>(pick(0, 4) ? pick(-3, 200) : 320),
                             static_cast<i16>(pick(0, 4) ? pick(-3, 200) : 240)};
          std::memcpy(&p.bytes[12], wh, 4);
        }
      }
      tov_raster_packet(cpu.t, p.get(), &st);
      tov_raster_packet(dev.t, p.get(), &st);
    }
    const u16* a = tov_raster_pixels(cpu.t);
    const u16* b = tov_raster_pixels(dev.t);
    bool changed = false;
    for (int i = 0; i < width * height; ++i) {
      ASSERT_EQ(a[i], b[i]) << "round " << round << " pixel (" << i % width << ", " << i / width << ") of "
                            << width << "x" << height << ", kind " << st.screen_kind << ", hud "
                            << st.hud_scale;
      changed |= a[i] != background;
    }
    drawn_rounds += changed;
  }
  // Two untouched pictures would agree too, so enough rounds must change at least one pixel.
  EXPECT_GT(drawn_rounds, 150);
}

}  // namespace
