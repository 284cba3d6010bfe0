// Render size, GPU enabling and shutdown; the host menus' frame shade, fades, Options overlay
// and pointer mapping; the brackets of the game's pause picture.
#include <algorithm>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "graphics/graphics_guest_state.h"
#include "graphics/packet_gpu.h"
#include "graphics/video_memory.h"
#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/reset.h"

namespace {

// Sets up and tears down what the frame hooks draw into, and serves the host menus. A size change
// builds the new parts first and drops the old after the last step that can fail; enabling a GPU
// undoes its steps on failure. Menu rectangles and the clip band wait in g_gg until the next flush
// and end-frame use them up. A fade has a fixed order: capture, then presents, then release. The
// pause brackets bring targets and video memory into step around the game's own pause drawing.
constexpr u32 kPacketStorageBytes = 0x400000;
constexpr u32 kArea0Offset = 0x4000, kArea1Offset = 0x7C000;

bool native(const tov_packet_gpu_ops* ops) { return ops && ops->native; }

void destroy_pair(tov_raster_target** pair) {
  tov_raster_destroy(pair[0]);
  tov_raster_destroy(pair[1]);
  pair[0] = pair[1] = nullptr;
}

void drop_pictures() {
  tov_raster_destroy(g_gg.fade_picture);
  tov_raster_destroy(g_gg.shaded_picture);
  std::free(g_gg.fade_pixels);
  g_gg.fade_picture = g_gg.shaded_picture = nullptr;
  g_gg.fade_pixels = nullptr;
  g_gg.fade_frame = {};
}

void export_areas() {
  const u32 v = video_memory_pointer;
  if (!v || !g_gg.targets[0]) return;
  u8* vram = guest_host(v);
  tov_raster_export(g_gg.targets[0], reinterpret_cast<u16*>(vram + kArea0Offset), kVramLineBytes);
  tov_raster_export(g_gg.targets[1], reinterpret_cast<u16*>(vram + kArea1Offset), kVramLineBytes);
}

// Everything but the renderer's device mode, which the caller settles.
void release_state() {
  drop_pictures();
  g_gg.menu_clip = {};
  g_gg.menu_rect_count = 0;
  g_gg.frame_shade = 255;
  g_gg.hold_black = 0;
  g_gg.pictures_bound = 0;
  g_gg.bound_atlas = 0;
  destroy_pair(g_gg.targets);
  if (g_gg.packet_storage) tov_host_guest_free(g_gg.packet_storage);
  g_gg.packet_storage = nullptr;
  g_gg.packet_address = g_gg.packet_bytes = 0;
  gg_view_forget();
  g_gg.render_width = g_gg.render_height = 0;
  g_gg.exclusive_gpu = 0;
  g_gg.gpu = nullptr;
}

// New targets (and storage unless kept) of the size; on any failure everything made here is
// undone and the previous state is left whole.
int render_size(int width, int height, bool keep_storage) {
  tov_raster_target* made[2] = {tov_raster_create(width, height), tov_raster_create(width, height)};
  if (!made[0] || !made[1]) {
    destroy_pair(made);
    std::fprintf(stderr, "[renderer] cannot allocate viewport targets for %dx%d\n", width, height);
    return -1;
  }
  const tov_packet_gpu_ops* gpu = g_gg.exclusive_gpu ? g_gg.gpu : nullptr;
  if (gpu && (tov_raster_enable_gpu(made[0], gpu) != 0 || tov_raster_enable_gpu(made[1], gpu) != 0)) {
    destroy_pair(made);
    return -1;
  }
  const bool reuse = keep_storage && g_gg.packet_storage;
  void* storage = g_gg.packet_storage;
  u32 address = g_gg.packet_address;
  if (!reuse) {
    address = 0;
    storage = tov_host_guest_alloc(static_cast<int>(kPacketStorageBytes), &address);
    if (!storage) {
      destroy_pair(made);
      std::fprintf(stderr, "[renderer] cannot allocate viewport packet arena\n");
      return -1;
    }
  }
  // The renderer is resized before the device mode is tried, so its old size is kept here to put
  // back if that second step fails.
  tov_renderer_framebuffer before{};
  const bool had_frame = tov_renderer_frame(&before) == 0;
  // Storage is freed just when this call allocated it; reused storage still belongs to the state
  // that stays in force.
  auto undo = [&] {
    if (!reuse) tov_host_guest_free(storage);
    destroy_pair(made);
  };
  if (tov_renderer_resize(static_cast<u32>(width), static_cast<u32>(height)) != 0) {
    std::fprintf(stderr, "[renderer] %s\n", tov_renderer_error());
    undo();
    return -1;
  }
  if (native(gpu) && tov_renderer_device_mode(1) != 0) {
    std::fprintf(stderr, "[renderer] %s\n", tov_renderer_error());
    if (had_frame) tov_renderer_resize(before.width, before.height);
    undo();
    return -1;
  }
  // The old state goes.
  const int exclusive = g_gg.exclusive_gpu;
  // With the storage kept, packet addresses in the HUD, backdrop and menu-clip ranges stay valid
  // and are kept. New storage makes them meaningless, so the full release drops them.
  if (reuse) {
    drop_pictures();
    g_gg.menu_rect_count = 0;
    g_gg.pictures_bound = 0;
    g_gg.bound_atlas = 0;
    g_gg.frame_shade = 255;
    destroy_pair(g_gg.targets);
  } else {
    release_state();
  }
  g_gg.targets[0] = made[0];
  g_gg.targets[1] = made[1];
  g_gg.packet_storage = storage;
  g_gg.packet_address = address;
  g_gg.packet_bytes = kPacketStorageBytes;
  g_gg.render_width = width;
  g_gg.render_height = height;
  // release_state clears both fields, so the values taken before it are put back; without this,
  // setting a new render size would leave GPU mode.
  g_gg.exclusive_gpu = exclusive;
  g_gg.gpu = gpu;
  return 0;
}

// RGB565 pixels darkened channel by channel: channel x shade / 255 (shade < 255), as
// (channel x f) >> 16 with f = ceil(shade x 65536 / 255), exact for channels below 64.
u16 shade_factor(u32 shade) { return static_cast<u16>((shade * 65536 + 254) / 255); }

void shade_tail(u16* d, const u16* s, u32 from, u32 count, u16 f) {
  auto mul = [f](u32 c) { return (c * f) >> 16; };
  for (u32 i = from; i < count; ++i) {
    const u32 p = s[i];
    // A product is no larger than its channel, so the three fields cannot spill into one another.
    d[i] = static_cast<u16>(mul(p >> 11) << 11 | mul((p >> 5) & 63) << 5 | mul(p & 31));
  }
}

#if defined(__x86_64__)
// Compiled for AVX2 by its attribute whatever the rest of the build allows, so it may run just
// after the processor check in shade_row.
__attribute__((target("avx2"))) void shade_row_avx2(u16* d, const u16* s, u32 count, u16 f) {
  const __m256i vf = _mm256_set1_epi16(static_cast<short>(f)), g_mask = _mm256_set1_epi16(63),
                b_mask = _mm256_set1_epi16(31);
  u32 i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    // The high half of the unsigned 16-bit product is the same (c x f) >> 16 as in shade_tail. It
    // has to be the unsigned form, because f passes 32767 from shade 128 on.
    const __m256i r = _mm256_mulhi_epu16(_mm256_srli_epi16(p, 11), vf);
    const __m256i g = _mm256_mulhi_epu16(_mm256_and_si256(_mm256_srli_epi16(p, 5), g_mask), vf);
    const __m256i b = _mm256_mulhi_epu16(_mm256_and_si256(p, b_mask), vf);
    const __m256i out =
        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, 11), _mm256_slli_epi16(g, 5)), b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
  }
  // Zero to 15 pixels are left: a row of 853 takes 53 rounds of 16 and leaves 5.
  shade_tail(d, s, i, count, f);
}

void shade_row_sse2(u16* d, const u16* s, u32 count, u16 f) {
  const __m128i vf = _mm_set1_epi16(static_cast<short>(f)), g_mask = _mm_set1_epi16(63),
                b_mask = _mm_set1_epi16(31);
  u32 i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i r = _mm_mulhi_epu16(_mm_srli_epi16(p, 11), vf);
    const __m128i g = _mm_mulhi_epu16(_mm_and_si128(_mm_srli_epi16(p, 5), g_mask), vf);
    const __m128i b = _mm_mulhi_epu16(_mm_and_si128(p, b_mask), vf);
    const __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
  }
  shade_tail(d, s, i, count, f);
}

void shade_row(u16* d, const u16* s, u32 count, u32 shade) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    shade_row_avx2(d, s, count, shade_factor(shade));
  else
    shade_row_sse2(d, s, count, shade_factor(shade));
}
#else
void shade_row(u16* d, const u16* s, u32 count, u32 shade) {
  shade_tail(d, s, 0, count, shade_factor(shade));
}
#endif

}  // namespace

int tov_graphics_set_render_size(int width, int height) { return render_size(width, height, false); }

int tov_graphics_resize(int width, int height) { return render_size(width, height, true); }

int tov_graphics_enable_gpu() { return tov_graphics_enable_gpu_with(tov_packet_gpu_get()); }

int tov_graphics_enable_gpu_with(const tov_packet_gpu_ops* ops) {
  if (g_gg.exclusive_gpu) return 0;
  if (!ops) {
    std::fprintf(stderr, "[packet-gpu] this platform has no packet GPU backend\n");
    return -1;
  }
  // Remembers whether the targets were made by this call; on failure those are shut down again,
  // while targets that existed before stay.
  const bool made = !g_gg.targets[0];
  if (made && render_size(320, 224, false) != 0) return -1;
  auto fail = [&] {
    if (made) tov_graphics_shutdown();
    return -1;
  };
  if (tov_raster_enable_gpu(g_gg.targets[0], ops) != 0) return fail();
  if (tov_raster_enable_gpu(g_gg.targets[1], ops) != 0) {
    tov_raster_disable_gpu(g_gg.targets[0]);
    return fail();
  }
  g_gg.exclusive_gpu = 1;
  g_gg.gpu = ops;
  if (native(ops)) {
    // Bound to no memory for now. As bound_atlas is 0, the next gg_rebind sees a different address
    // once video memory exists and binds the real one.
    tov_raster_bind(g_gg.targets[0], nullptr, 0);
    tov_raster_bind(g_gg.targets[1], nullptr, 1);
    g_gg.pictures_bound = 1;
    g_gg.bound_atlas = 0;
    if (tov_renderer_device_mode(1) != 0) {
      std::fprintf(stderr, "[renderer] %s\n", tov_renderer_error());
      tov_raster_disable_gpu(g_gg.targets[0]);
      tov_raster_disable_gpu(g_gg.targets[1]);
      g_gg.exclusive_gpu = 0;
      g_gg.gpu = nullptr;
      g_gg.pictures_bound = 0;
      return fail();
    }
  }
  std::fprintf(stderr, "[packet-gpu] exclusive packet rendering enabled\n");
  return 0;
}

void tov_graphics_shutdown() {
  // The targets are gone before device mode is switched off, the step release_state leaves to its
  // caller.
  release_state();
  if (tov_renderer_device_mode(0) != 0) hle_fatal("renderer shutdown: %s", tov_renderer_error());
}

u32 tov_graphics_frame_shade(u32 shade) {
  if (shade >= 256) hle_fatal("invalid guest frame shade");
  g_gg.frame_shade = shade;
  return shade;
}

void tov_graphics_hold_black(u32 flag) { g_gg.hold_black = flag != 0; }

// --- the Options overlay -----------------------------------------------------------------

void tov_graphics_menu_rect(i32 x, i32 y, i32 width, i32 height, u32 colour) {
  // The sums are made in 64 bits so that a huge width cannot wrap past the test. The overlay
  // empties the list, so up to 16 rectangles fit between two flips.
  if (g_gg.menu_rect_count >= kMaxMenuRects || x < 0 || y < 0 || width <= 0 || height <= 0 ||
      static_cast<i64>(x) + width > 320 || static_cast<i64>(y) + height > 224)
    hle_fatal("invalid Options rectangle");
  g_gg.menu_rects[g_gg.menu_rect_count++] = {x, y, width, height, colour & 0xFFFFFF};
}

void gg_menu_overlay(tov_raster_target* picture) {
  tov_renderer_rect box = {0, 0, 320, 224};
  if (picture)
    tov_renderer_fit(&box, static_cast<u32>(g_gg.render_width), static_cast<u32>(g_gg.render_height), 320,
                     224);
  const u32 base = video_memory_base;
  for (int i = 0; i < g_gg.menu_rect_count; ++i) {
    const tov_menu_rect& r = g_gg.menu_rects[i];
    const i64 r0 = box.y + static_cast<i64>(box.height) * r.y / 224;
    // At least one row remains: in a box 112 high at y 0, a rectangle at y 2 of height 1 scales to
    // start 1 and end 1, and the end is moved to 2.
    const i64 r1 = std::max(r0 + 1, box.y + static_cast<i64>(box.height) * (r.y + r.height) / 224);
    const i64 c0 = box.x + static_cast<i64>(box.width) * r.x / 320;
    const i64 c1 = std::max(c0 + 1, box.x + static_cast<i64>(box.width) * (r.x + r.width) / 320);
    if (picture) {
      tov_raster_fill(picture, static_cast<int>(c0), static_cast<int>(r0), static_cast<int>(c1 - c0),
                      static_cast<int>(r1 - r0), r.colour);
    } else if (base) {
      const u16 c = vram_flat_colour(r.colour, r.colour >> 8, r.colour >> 16);
      for (i64 row = r0; row < r1; ++row)
        for (i64 col = c0; col < c1; ++col)
          wr16(base + kArea0Offset + static_cast<u32>(row * kVramLineBytes + col * 2), c);
    }
  }
  // Emptied even when nothing could be drawn, so old rectangles do not pile up to the fatal limit.
  g_gg.menu_rect_count = 0;
}

void tov_graphics_menu_clip_begin(i32 y0, i32 y1) {
  if (y1 > 224 || y0 < 0 || y0 >= y1 || g_gg.menu_clip.open) hle_fatal("invalid Options clipping viewport");
  // The band covers the packets allocated from here on. It stays inactive until the end address is
  // known, so packets drawn meanwhile are not clipped by half a range.
  g_gg.menu_clip = {packet_arena_next, 0, y0, y1, 0, 1};
}

void tov_graphics_menu_clip_end() {
  if (!g_gg.menu_clip.open) hle_fatal("Options clipping viewport is not open");
  // Lies below start when the allocation wrapped around the storage; gg_range_holds understands
  // that.
  g_gg.menu_clip.end = packet_arena_next;
  g_gg.menu_clip.active = 1;
  g_gg.menu_clip.open = 0;
}

int tov_graphics_screen_point(int* x, int* y) {
  tov_renderer_framebuffer fb{};
  if (tov_renderer_frame(&fb) != 0) {
    std::fprintf(stderr, "[renderer] menu pointer target unavailable\n");
    std::fflush(stderr);
    std::abort();
  }
  tov_renderer_rect box = {0, 0, static_cast<i32>(fb.width), static_cast<i32>(fb.height)};
  if (g_gg.render_width) tov_renderer_fit(&box, fb.width, fb.height, 320, 224);
  // Points in the bars beside the picture are refused unchanged. Inside, y is stretched to 240
  // rows although the box is fitted as 224: in a 1280x896 box at the origin, 640,448 becomes
  // 160,120.
  if (*x < box.x || *y < box.y || *x >= box.x + box.width || *y >= box.y + box.height) return 0;
  *x = static_cast<int>(static_cast<i64>(*x - box.x) * 320 / box.width);
  *y = static_cast<int>(static_cast<i64>(*y - box.y) * 240 / box.height);
  return 1;
}

// --- host fades -------------------------------------------------------------------------------

void tov_graphics_fade_capture() {
  if (g_gg.fade_pixels || g_gg.fade_picture) hle_fatal("screen fade already captured");
  tov_renderer_framebuffer fb{};
  if (tov_renderer_frame(&fb) != 0) hle_fatal("screen fade framebuffer unavailable");
  // The fade keeps its own picture on the device, as presenting writes into target 0 itself.
  if (gg_gpu_owned()) {
    tov_raster_target* t = tov_raster_create(g_gg.render_width, g_gg.render_height);
    if (!t || tov_raster_enable_gpu(t, g_gg.targets[0]->ops) != 0) {
      tov_raster_destroy(t);
      hle_fatal("cannot allocate screen fade picture");
    }
    tov_raster_copy(t, g_gg.targets[0]);
    g_gg.fade_picture = t;
    return;
  }
  // Sized by pitch, so padding at row ends is copied too and the saved pitch still steps through
  // the copy correctly.
  const size_t bytes = static_cast<size_t>(fb.pitch) * fb.height;
  u16* copy = fb.pixels ? static_cast<u16*>(std::malloc(bytes)) : nullptr;
  if (!copy) hle_fatal("cannot allocate screen fade framebuffer");
  std::memcpy(copy, fb.pixels, bytes);
  // Keeps the size and pitch; its pixel pointer still names the live framebuffer, so the saved
  // pixels must be read through fade_pixels.
  g_gg.fade_frame = fb;
  g_gg.fade_pixels = copy;
}

void tov_graphics_fade_present(u32 shade) {
  if (shade > 255) hle_fatal("invalid screen fade shade");
  // Starts from the untouched capture at every step, so shades do not compound: presenting 128
  // twice looks the same both times.
  if (gg_gpu_owned() && g_gg.fade_picture) {
    tov_raster_copy_shaded(g_gg.targets[0], g_gg.fade_picture, static_cast<int>(shade));
    tov_raster_present(g_gg.targets[0]);
    return;
  }
  tov_renderer_framebuffer fb{};
  const tov_renderer_framebuffer& c = g_gg.fade_frame;
  if (!g_gg.fade_pixels || tov_renderer_frame(&fb) != 0 || !fb.pixels || fb.width != c.width ||
      fb.height != c.height)
    hle_fatal("screen fade framebuffer changed");
  for (u32 r = 0; r < fb.height; ++r) {
    const u16* s = reinterpret_cast<const u16*>(reinterpret_cast<const u8*>(g_gg.fade_pixels) + r * c.pitch);
    u16* d = reinterpret_cast<u16*>(reinterpret_cast<u8*>(fb.pixels) + r * fb.pitch);
    // Full shade is copied, since shade_factor works below 255.
    if (shade == 255)
      std::memcpy(d, s, 2 * static_cast<size_t>(fb.width));
    else
      shade_row(d, s, fb.width, shade);
  }
  if (tov_renderer_commit() != 0) hle_fatal("screen fade presentation: %s", tov_renderer_error());
}

void tov_graphics_fade_release() { drop_pictures(); }

// --- the pause picture ---------------------------------------------------------------------

void tov_graphics_pause_begin() {
  if (!g_gg.exclusive_gpu) {
    gg_synchronize(0);
  } else if (gg_gpu_owned()) {
    gg_rebind();
  } else {
    // Takes in CPU drawing first, then writes the pictures back, so video memory is complete
    // before the pause picture is built.
    gg_synchronize(0);
    export_areas();
  }
}

void tov_graphics_pause_end() {
  if (!g_gg.targets[0]) return;
  // Target 1 gets the pause picture from target 0 and the banner. Outside GPU-owned output both
  // areas are then remembered as they now stand in video memory.
  tov_raster_pause(g_gg.targets[1], g_gg.targets[0],
                   reinterpret_cast<const u16*>(guest_host(pause_banner_picture)));
  if (gg_gpu_owned()) {
    gg_rebind();
    return;
  }
  const u32 v = video_memory_pointer;
  if (!v) return;
  u8* vram = guest_host(v);
  tov_raster_remember(g_gg.targets[0], reinterpret_cast<const u16*>(vram + kArea0Offset), kVramLineBytes);
  tov_raster_remember(g_gg.targets[1], reinterpret_cast<const u16*>(vram + kArea1Offset), kVramLineBytes);
}

// The guest heap (and the packet storage in it) is emptied by the reset after the modules.
static void graphics_guest_reset() {
  g_gg.packet_storage = nullptr;
  drop_pictures();
  destroy_pair(g_gg.targets);
  // The lists own heap memory, so they are released before the whole state is overwritten;
  // assigning first would lose their pointers.
  g_gg.barriers.release();
  g_gg.hud_ranges.release();
  g_gg.backdrops.release();
  g_gg = gg_state{};
}
TOV_ON_RESET(graphics_guest_reset);
