// The packet rasterizer on arbitrary packets and draw states: it must stay inside the target,
// the video memory and the modulation table (exact-size blocks; the sanitizers judge), and
// the CPU picture must equal the picture of the coverage device.
#include <cstdlib>
#include <cstring>

#include "graphics/display_packet.h"
#include "graphics/raster.h"
#include "graphics/video_memory.h"

namespace {

struct memory {
  u8* vram = static_cast<u8*>(std::malloc(kVramBytes));
  u8* table = static_cast<u8*>(std::malloc(kModulationTableBytes));
  memory() {
    u32 x = 12345;
    for (u32 i = 0; i < kVramBytes; ++i) {
      x = x * 1103515245u + 12345u;
      vram[i] = (x >> 24) & 7 ? static_cast<u8>(x >> 16) : 0;
    }
    colour_modulation_table_build(table);
  }
};

struct reader {
  const u8* data;
  size_t size, at = 0;
  template <class T>
  T take() {
    T v{};
    if (at + sizeof v <= size) std::memcpy(&v, data + at, sizeof v);
    at += sizeof v;
    return v;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static memory mem;
  reader in{data, size};
  const int width = 1 + in.take<u8>() % 200, height = 1 + in.take<u8>() % 160;
  tov_raster_state st = {};
  st.video_memory = mem.vram;
  st.modulation_table = mem.table;
  st.page = in.take<u16>();
  st.clip_x0 = in.take<i16>();
  st.clip_x1 = in.take<i16>();
  st.clip_y0 = in.take<i16>();
  st.clip_y1 = in.take<i16>();
  const u8 flags = in.take<u8>();
  st.area_y = (flags & 1) ? 240 : 0;
  st.screen_kind = (flags >> 1) % 3;
  st.hud_scale = (flags >> 3) & 7;
  st.hud_x = in.take<i16>();
  st.world_clip_on = flags >> 7;
  st.world_clip_x0 = in.take<i16>();
  st.world_clip_y0 = in.take<i16>();
  st.world_clip_x1 = in.take<i16>();
  st.world_clip_y1 = in.take<i16>();
  tov_raster_target* cpu = tov_raster_create(width, height);
  tov_raster_target* dev = tov_raster_create(width, height);
  if (!cpu || !dev || tov_raster_enable_gpu(dev, tov_packet_gpu_software()) != 0) std::abort();
  while (in.at < size) {
    u8 bytes[40] = {};
    std::memcpy(bytes, data + in.at, size - in.at < sizeof bytes ? size - in.at : sizeof bytes);
    in.at += sizeof bytes;
    const auto* p = reinterpret_cast<const display_packet*>(bytes);
    tov_raster_packet(cpu, p, &st);
    tov_raster_packet(dev, p, &st);
  }
  const u16* a = tov_raster_pixels(cpu);
  const u16* b = tov_raster_pixels(dev);
  if (std::memcmp(a, b, static_cast<size_t>(width) * height * 2) != 0) std::abort();
  tov_raster_destroy(cpu);
  tov_raster_destroy(dev);
  return 0;
}
