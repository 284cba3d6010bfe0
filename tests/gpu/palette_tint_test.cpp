// Palettes tinted by packet colours through the modulation table, with a one-entry cache.
#include "game/gpu/palette_tint.h"

#include <gtest/gtest.h>

#include <optional>

#include "graphics/video_memory.h"
#include "runtime/memory.h"
#include "support/guest.h"

namespace {

class PaletteTint : public tov_test::GuestTest {
 protected:
  std::optional<tov_test::fake_image> image;  // holds the game's words
  u32 vram = 0;
  void SetUp() override {
    GuestTest::SetUp();
    image.emplace(0x400000, 0x100000);
    vram = hle_alloc_guest(kVramBytes);
    ASSERT_NE(vram, 0u);
    video_memory_pointer = vram;
    colour_modulation_table_build(guest_host(colour_modulation_table.addr));
  }
  void entry(u32 word, u32 i, u16 c) { wr16(vram + word * 32 + 2 * i, c); }
};

constexpr u32 kWord = (100 << 6) | 2;  // pixel (32, 100)

TEST_F(PaletteTint, NeutralColourIsThePaletteItself) {
  EXPECT_EQ(raster_tint_palette(128, 128, 128, kWord, 16), vram + kWord * 32);
  EXPECT_EQ(raster_tint_palette(0x180, 0x280, 0x80, kWord, 256), vram + kWord * 32);  // high bits ignored
}

TEST_F(PaletteTint, TintsEveryChannelThroughTheTable) {
  entry(kWord, 0, 0);
  entry(kWord, 1, 31 << 10 | 20 << 5 | 7);
  entry(kWord, 2, 0x8000 | 1);  // marked and dark
  entry(kWord, 3, 1);           // dark, unmarked
  entry(kWord, 16, 0x7FFF);     // beyond a 16-entry palette
  const u32 buf = raster_tint_palette(128, 128, 127, kWord, 16);
  EXPECT_NE(buf, vram + kWord * 32);
  EXPECT_EQ(rd16(buf + 0), 0);
  EXPECT_EQ(rd16(buf + 2), (15 * 31 / 16) << 10 | 20 << 5 | 7);  // only blue changes: 15n / 16
  EXPECT_EQ(raster_tint_palette(128, 128, 127, kWord, 16), buf);
  const u32 dark = raster_tint_palette(8, 8, 8, kWord, 16);
  EXPECT_EQ(rd16(dark + 4), 0x8000);  // bit 15 keeps a marked entry visible
  EXPECT_EQ(rd16(dark + 6), 0);       // an unmarked one becomes transparent
  EXPECT_EQ(rd16(dark + 32), 0);      // the entry after the last is 0
}

TEST_F(PaletteTint, CacheKeysOnPaletteRowsAndEntryCount) {
  for (u32 i = 0; i < 256; ++i) entry(kWord, i, static_cast<u16>(0x7FFF - i));
  const u32 buf = raster_tint_palette(130, 130, 130, kWord, 16);
  const u16 first = rd16(buf + 2);
  entry(kWord, 1, 0x0001);  // changed in video memory: a hit does not read it again
  EXPECT_EQ(raster_tint_palette(135, 135, 135, kWord, 16), buf);  // same rows (16)
  EXPECT_EQ(rd16(buf + 2), first);
  // A 256-entry request never gets the 16-entry copy.
  raster_tint_palette(130, 130, 130, kWord, 256);
  EXPECT_EQ(rd16(buf + 2), 0x0001);
  EXPECT_EQ(rd16(buf + 2 * 255), 0x7FFF - 255);
  raster_tint_cache_clear();
  entry(kWord, 1, 0x0002);
  raster_tint_palette(130, 130, 130, kWord, 256);
  EXPECT_EQ(rd16(buf + 2), 0x0002);
}

}  // namespace
