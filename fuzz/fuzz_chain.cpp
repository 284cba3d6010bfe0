// The chain walker on random chains in a small arena, in software mode (with and without
// targets), exclusive mode and GPU-owned mode: every walk ends, and nothing of the game's data
// outside the words the road may write changes (video memory, targets and the arena aside;
// the sanitizers judge the host side).
// Rate: each walk draws whole frames: video memory synced to the rasterizer, then the packets rasterized.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/gpu/chain.h"
#include "graphics/display_packet.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "graphics/packet_gpu.h"
#include "graphics/renderer.h"
#include "graphics/video_memory.h"
#include "runtime/memory.h"
#include "runtime/reset.h"
#include "tests/support/packet_routing.h"
#include "tests/support/quiet_renderer.h"

namespace {

constexpr u32 kImage = 0x400000, kImageBytes = 0xC0000;
constexpr u32 kHead = 0x467178;
constexpr u32 kArena = 4096;  // the fuzzed part of the packet block

// A native device that keeps nothing: GPU-owned mode with every operation accepted.
struct none {};
tov_packet_gpu_device n_create(int, int, char*, size_t) { return new none; }
int n_destroy(tov_packet_gpu_device d) {
  delete static_cast<none*>(d);
  return 0;
}
int n_upload(tov_packet_gpu_device, const u16*, char*, size_t) { return 0; }
int n_download(tov_packet_gpu_device, u16*, char*, size_t) { return 0; }
int n_draw(tov_packet_gpu_device, const Span*, u64, const tov_packet_material*, char*, size_t) { return 0; }
int n_clear(tov_packet_gpu_device, char*, size_t) { return 0; }
int n_copy(tov_packet_gpu_device, tov_packet_gpu_device, int, char*, size_t) { return 0; }
int n_blit(tov_packet_gpu_device, int, int, int, int, const u16*, int, int, char*, size_t) { return 0; }
int n_present(tov_packet_gpu_device, char*, size_t) { return 0; }
void n_bind(tov_packet_gpu_device, const u8*, int) {}
int n_polygon(tov_packet_gpu_device, const float*, int, int, int, int, const tov_packet_material*, char*,
              size_t) {
  return 0;
}
int n_movie(tov_packet_gpu_device, const u16*, int, int, int, char*, size_t) { return 0; }
constexpr tov_packet_gpu_native_ops kNative = {n_clear,   n_copy,  n_blit,  n_present, n_bind,
                                               n_polygon, n_movie, nullptr, nullptr,   nullptr};
constexpr tov_packet_gpu_ops kNativeOps = {n_create, n_destroy, n_upload, n_download,
                                           n_draw,   nullptr,   0,        &kNative};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size < 12) return 0;
  hle_mem_init();
  tov_reset_all();
  if (hle_vm_reserve(kImage, kImageBytes) != kImage) std::abort();
  if (tov_renderer_init(&kQuietRenderer, 1) != 0) std::abort();
  const u32 vram = hle_alloc_guest(kVramBytes);
  video_memory_pointer = vram;
  video_memory_base = vram;
  colour_modulation_table_build(guest_host(colour_modulation_table.addr));
  tov_test::route_packets_as_the_game();
  const u8 mode = data[0] % 4;
  // The clip reaches past video memory on every side, but spans at most 48 lines: a cycle is
  // walked until the bound ends it, and a tall clip would make one input take minutes.
  const i32 top = static_cast<i16>(data[5] | data[6] << 8) % 600;
  const raster_clip_record clip = {static_cast<i16>(data[1] | data[2] << 8) % 400,
                                   static_cast<i16>(data[3] | data[4] << 8) % 1100,
                                   top,
                                   top + static_cast<i16>(data[7] | data[8] << 8) % 48,
                                   0,
                                   0};
  guest_write(kRasterClipRectAddr, clip);
  raster_page_base = vram + (data[9] & 15) * 128;
  raster_page_depth = data[10] & 3;
  const int w = 1 + data[11] % 96;
  // Small targets in every mode but the first: a cycle is drawn until the walk's bound ends it,
  // and full-size targets would make one input take minutes.
  if (mode != 0) tov_graphics_set_render_size(w, 1 + w * 3 / 4);
  if (mode == 2) tov_graphics_enable_gpu_with(tov_packet_gpu_software());
  if (mode == 3) tov_graphics_enable_gpu_with(&kNativeOps);
  // The arena: the rest of the input; links inside it are offsets from its start.
  const size_t n = std::min<size_t>(size - 12, kArena);
  guest_copy_in(packet_block_start, data + 12, n);
  for (u32 at = 0; at + 4 <= n; at += 4) {
    const u32 word = rd32(packet_block_start + at);
    // A link word whose top byte is 0x80 points into the arena, forward only: a cycle would be
    // drawn until the walk's bound ends it (thousands of packets), which the unit tests show.
    // The rest stay as they are.
    if ((word >> 24) == 0x80)
      wr32(packet_block_start + at, (word & 0xFFF) > at ? packet_block_start + (word & 0xFFF) : word);
  }
  wr32(kHead, packet_block_start);
  // Kept across inputs: a fresh vector would clear and commit the image's size every input.
  static std::vector<u8> before(kImageBytes);
  guest_copy_out(before.data(), kImage, kImageBytes);
  display_chain_draw(kHead);
  // The bytes the road may write (the page state) are taken over; everything
  // else of the image must be as it was.
  const auto take = [&](u32 a, u32 n) { guest_copy_out(before.data() + (a - kImage), a, n); };
  take(raster_page_base.addr, 4);
  take(raster_page_depth.addr, 1);
  if (std::memcmp(before.data(), guest_host(kImage), kImageBytes) != 0) std::abort();
  tov_graphics_shutdown();
  tov_renderer_shutdown();
  return 0;
}
