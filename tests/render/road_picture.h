// A 320x240 frame drawn by the game's own rasterizers into the test's video memory, routed as
// the game routes its packets, and pictures made and judged by ImageMagick.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/pe_build.h"
#include "game/gpu/chain.h"
#include "game/render/fade.h"
#include "game/render/sprite_piece.h"
#include "graphics/video_memory.h"
#include "render_fixture.h"
#include "support/packet_routing.h"
#include "support/process.h"

namespace render_test {

inline constexpr u32 kRoadWidth = 320, kRoadHeight = 240;

// 16 colours of a palette (BGR555 as video memory holds them), index 0 transparent.
inline u16 palette_colour(u32 i) {
  return i == 0 ? 0 : static_cast<u16>((i * 2) | (31 - i * 2) << 5 | (i * 7 % 32) << 10);
}
// BGR555 as 8-bit RGB, the way the pictures are compared.
inline std::array<u8, 3> rgb(u16 c) {
  return {static_cast<u8>((c & 31) << 3), static_cast<u8>(((c >> 5) & 31) << 3),
          static_cast<u8>(((c >> 10) & 31) << 3)};
}

class RoadPictureTest : public RenderTest {
 protected:
  tov_test::temp_dir dir;
  u32 vram = 0;
  void SetUp() override {
    RenderTest::SetUp();
    vram = scratch(kVramBytes);
    video_memory_pointer = vram;
    video_memory_base = vram;
    colour_modulation_table_build(guest_host(colour_modulation_table.addr));
    const raster_clip_record clip = {
        0, static_cast<i32>(kRoadWidth), 0, static_cast<i32>(kRoadHeight), kRoadWidth, kRoadHeight};
    guest_write(kRasterClipRectAddr, clip);
    tov_test::route_packets_as_the_game();
    fade_reset();
    for (u32 i = 0; i < 32; ++i) wr32(brightness_table + 4 * i, 0x808080);
  }
  static void run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = args;
    argv[0] = tov_test::find_tool(args[0]);
    ASSERT_FALSE(argv[0].empty()) << args[0] << " is not installed";
    const auto r = tov_test::run_process(argv);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // Writes w x h pixels of RGB or RGBA bytes (told apart by their count) as a PNG.
  std::string png(const std::string& name, const std::vector<u8>& bytes, u32 w, u32 h) {
    const char* format = bytes.size() == 3u * w * h ? "rgb" : "rgba";
    const std::string raw = dir.file(name + "." + format), out = dir.file(name + ".png");
    FILE* f = std::fopen(raw.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    run({"convert", "-size", std::to_string(w) + "x" + std::to_string(h), "-depth", "8",
         std::string(format) + ":" + raw, out});
    return out;
  }
};

}  // namespace render_test
