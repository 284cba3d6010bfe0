// Raster targets: the CPU picture, its device copy, the display-area history, and coverage
// spans handed to a packet-GPU device.
#include "graphics/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/raster_internal.h"
#include "graphics/renderer.h"
#include "runtime/hle.h"

namespace {

constexpr size_t kErrorSize = 512;

u16* alloc_pixels(size_t count) { return static_cast<u16*>(std::calloc(count, 2)); }

size_t picture_pixels(const tov_raster_target* t) { return static_cast<size_t>(t->width) * t->height; }

// A failed device call ends the process, so callers need no path for recovery.
void device_check(int rc, const char* error) {
  if (rc != 0) raster_gpu_fail(error);
}

// A GPU-owned target has null pixels and history, so CPU paths must stop here before they touch
// either.
void need_cpu(const tov_raster_target* t, const char* what) {
  if (tov_raster_gpu_owned(t)) hle_fatal("%s", what);
}

void need_gpu(const tov_raster_target* t, const char* what) {
  if (!tov_raster_gpu_owned(t)) hle_fatal("%s", what);
}

// The CPU picture changed: the device copy is stale and any export is due.
void cpu_changed(tov_raster_target* t) {
  t->dirty = 1;
  t->device_newer = 0;
  t->cpu_newer = 1;
  // The pixels no longer equal the rows last exported, so tov_raster_sync has to compare with the
  // history again.
  t->mirrors_display = 0;
}

}  // namespace

void raster_gpu_fail(const char* text) {
  std::fprintf(stderr, "[packet-gpu] %s\n", text);
  std::fflush(stderr);
  std::abort();
}

tov_raster_target* tov_raster_create(int width, int height) {
  // The sign test comes first because the casts would turn a negative size into a huge unsigned
  // one.
  if (width < 1 || height < 1 || !tov_renderer_valid_size(static_cast<u32>(width), static_cast<u32>(height)))
    return nullptr;
  auto* t = static_cast<tov_raster_target*>(std::calloc(1, sizeof(tov_raster_target)));
  if (!t) return nullptr;
  t->width = width;
  t->height = height;
  t->pixels = alloc_pixels(picture_pixels(t));
  t->history = alloc_pixels(kHistoryPixels);
  if (!t->pixels || !t->history) {
    std::free(t->pixels);
    std::free(t->history);
    std::free(t);
    return nullptr;
  }
  return t;
}

void tov_raster_destroy(tov_raster_target* t) {
  if (!t) return;
  if (t->ops && t->device) t->ops->destroy(t->device);
  // Mapped history was handed out by the device and did not come from calloc, so it must not reach
  // free.
  if (!t->history_mapped) std::free(t->history);
  std::free(t->spans);
  std::free(t->pixels);
  std::free(t);
}

// Having a native table is what makes a target GPU-owned; the functions below choose their path by
// this test.
int tov_raster_gpu_owned(const tov_raster_target* t) { return t && t->ops && t->ops->native ? 1 : 0; }

// Attaches a device to a target that has none. On -1 the target is left as it was and goes on
// working on the CPU.
int tov_raster_enable_gpu(tov_raster_target* t, const tov_packet_gpu_ops* ops) {
  if (!t || !ops || t->ops) return -1;
  const tov_packet_gpu_native_ops* n = ops->native;
  // Checked before the device is created, so later code can call these operations without testing
  // each pointer.
  if (n && !(n->clear && n->copy && n->blit && n->present && n->bind && n->polygon && n->movie)) {
    std::fprintf(stderr, "[packet-gpu] incomplete GPU-owned target operations\n");
    return -1;
  }
  char error[kErrorSize] = "";
  tov_packet_gpu_device device = ops->create(t->width, t->height, error, sizeof error);
  if (!device) {
    std::fprintf(stderr, "[packet-gpu] %s\n", error);
    return -1;
  }
  // The CPU picture is dropped, not uploaded, so what it held does not carry over to the device.
  if (n) {
    std::free(t->pixels);
    if (!t->history_mapped) std::free(t->history);
    t->pixels = nullptr;
    t->history = nullptr;
    t->history_mapped = 0;
    t->ops = ops;
    t->device = device;
    t->cpu_newer = 0;
    return 0;
  }
  if (ops->history) {
    u16* hist = ops->history(device, kHistoryPixels * 2, error, sizeof error);
    if (!hist) {
      std::fprintf(stderr, "[packet-gpu] %s\n", error);
      ops->destroy(device);
      return -1;
    }
    // The old rows move into the device's memory before their buffer is freed, which keeps
    // history_valid truthful across the switch.
    std::memcpy(hist, t->history, kHistoryPixels * 2);
    std::free(t->history);
    t->history = hist;
    t->history_mapped = 1;
  }
  t->ops = ops;
  t->device = device;
  // Makes the first submit upload the existing picture, so spans are drawn over it.
  t->cpu_newer = 1;
  return 0;
}

int tov_raster_disable_gpu(tov_raster_target* t) {
  if (!t || !t->ops) return 0;
  if (tov_raster_gpu_owned(t)) {
    // Nothing is read back from a GPU-owned target: the picture restarts as zeros, and the invalid
    // history makes the next sync take in every pixel of the display area that fits the picture.
    t->pixels = alloc_pixels(picture_pixels(t));
    t->history = alloc_pixels(kHistoryPixels);
    if (!t->pixels || !t->history) hle_fatal("cannot restore a CPU target after device teardown");
    t->history_valid = 0;
    t->dirty = 0;
    t->device_newer = 0;
  } else {
    raster_materialize(t);
  }
  // The mapped rows belong to the device, so they are copied out before it is destroyed.
  if (t->history_mapped) {
    u16* copy = alloc_pixels(kHistoryPixels);
    if (!copy) hle_fatal("cannot restore CPU framebuffer history");
    std::memcpy(copy, t->history, kHistoryPixels * 2);
    t->history = copy;
    t->history_mapped = 0;
  }
  const int rc = t->ops->destroy(t->device);
  t->cpu_newer = 0;
  t->ops = nullptr;
  t->device = nullptr;
  return rc;
}

void tov_raster_bind(tov_raster_target* t, const u8* video_memory, int index) {
  if (tov_raster_gpu_owned(t)) t->ops->native->bind(t->device, video_memory, index);
}

// Brings the CPU picture up to date, downloading only if the device drew last. Queued spans are
// not submitted here, so a caller that needs them in the result calls raster_gpu_submit first, as
// tov_raster_fill does.
void raster_materialize(tov_raster_target* t) {
  need_cpu(t, "GPU-owned framebuffer readback is forbidden");
  if (t->device_newer) {
    t->mirrors_display = 0;
    char error[kErrorSize] = "";
    device_check(t->ops->download(t->device, t->pixels, error, sizeof error), error);
  }
  t->device_newer = 0;
}

u16* tov_raster_pixels(tov_raster_target* t) {
  raster_materialize(t);
  return t->pixels;
}

void tov_raster_clear(tov_raster_target* t) {
  if (tov_raster_gpu_owned(t)) {
    char error[kErrorSize] = "";
    device_check(t->ops->native->clear(t->device, error, sizeof error), error);
    return;
  }
  // No download is needed because every pixel is overwritten; cpu_changed then marks the device
  // copy as stale.
  std::memset(t->pixels, 0, picture_pixels(t) * 2);
  cpu_changed(t);
}

void tov_raster_fill(tov_raster_target* t, int x, int y, int width, int height, u32 colour) {
  if (tov_raster_gpu_owned(t)) {
    const float fx0 = static_cast<float>(x), fy0 = static_cast<float>(y);
    // The sums are made in 64 bits, as x + width could overflow an int.
    const float fx1 = static_cast<float>(static_cast<i64>(x) + width);
    const float fy1 = static_cast<float>(static_cast<i64>(y) + height);
    // Four corners of four floats each, position first: top left, top right, bottom left, bottom
    // right.
    const float v[16] = {fx0, fy0, 0, 0, fx1, fy0, 0, 0, fx0, fy1, 0, 0, fx1, fy1, 0, 0};
    const tov_packet_material m = {0, 0, 0x60, colour & 0xFFFFFF, nullptr, nullptr};
    char error[kErrorSize] = "";
    device_check(t->ops->native->polygon(t->device, v, 0, 0, t->width, t->height, &m, error, sizeof error),
                 error);
    return;
  }
  // Packs 8-bit channels, red lowest, into five bits each by dropping the low three: 0x80FF08
  // gives red 1, green 31 and blue 16, or 0x43E1.
  const u16 c = static_cast<u16>(((colour >> 3) & 0x1F) | ((colour >> 6) & 0x3E0) | ((colour >> 9) & 0x7C00));
  // The fill may cover only part of the picture, so queued spans are drawn and fetched first;
  // otherwise pixels around it would be out of date once cpu_changed makes the CPU copy the
  // current one.
  raster_gpu_submit(t);
  raster_materialize(t);
  const i64 x0 = std::max<i64>(0, x), y0 = std::max<i64>(0, y);
  const i64 x1 = std::min<i64>(t->width, static_cast<i64>(x) + width);
  const i64 y1 = std::min<i64>(t->height, static_cast<i64>(y) + height);
  // The count is clamped for a rectangle off the left edge: x = -10 with width 5 gives x0 = 0 and
  // x1 = -5, which must fill nothing.
  for (i64 r = y0; r < y1; ++r) std::fill_n(t->pixels + r * t->width + x0, std::max<i64>(0, x1 - x0), c);
  cpu_changed(t);
}

namespace {

// Copies between two GPU-owned targets stay on the device; true when that happened.
bool device_copy(tov_raster_target* dst, tov_raster_target* src, int shade) {
  // A mixed pair returns false as well, and the CPU path then stops with a fatal error on
  // whichever side is GPU-owned.
  if (!tov_raster_gpu_owned(dst) || !tov_raster_gpu_owned(src)) return false;
  char error[kErrorSize] = "";
  device_check(dst->ops->native->copy(dst->device, src->device, shade, error, sizeof error), error);
  return true;
}

// The source's picture through fn into the destination, row by row. Targets have one render
// size; a smaller source fills only its own part.
template <class F>
void copy_pixels(tov_raster_target* dst, tov_raster_target* src, F fn) {
  raster_materialize(src);
  need_cpu(dst, "GPU-owned framebuffer CPU import is forbidden");
  const int w = std::min(dst->width, src->width), h = std::min(dst->height, src->height);
  for (int r = 0; r < h; ++r) {
    const u16* s = src->pixels + static_cast<size_t>(r) * src->width;
    u16* d = dst->pixels + static_cast<size_t>(r) * dst->width;
    for (int i = 0; i < w; ++i) d[i] = fn(s[i]);
  }
}

}  // namespace

void tov_raster_copy_shaded(tov_raster_target* dst, tov_raster_target* src, int shade) {
  if (shade < 0 || shade > 255) hle_fatal("invalid picture copy shade");
  if (device_copy(dst, src, shade)) return;
  // Scaling by 255/255 changes nothing, so the full shade skips the arithmetic.
  if (shade == 255) {
    copy_pixels(dst, src, [](u16 p) { return p; });
  } else {
    const u32 k = static_cast<u32>(shade);
    copy_pixels(dst, src, [k](u16 p) {
      // Each channel is scaled by itself and rounded down, and bit 15 is kept: at shade 128 a
      // channel of 31 becomes 31 * 128 / 255 = 15.
      return static_cast<u16>((p & 0x8000) | ((p & 31) * k / 255) | (((p >> 5) & 31) * k / 255) << 5 |
                              (((p >> 10) & 31) * k / 255) << 10);
    });
  }
  cpu_changed(dst);
}

void tov_raster_copy(tov_raster_target* dst, tov_raster_target* src) {
  tov_raster_copy_shaded(dst, src, 255);
}

void tov_raster_pause(tov_raster_target* dst, tov_raster_target* src, const u16* banner) {
  constexpr int kBannerW = 138, kBannerH = 27;
  // The banner's own top-left pixel is the transparent colour; banner pixels equal to it leave the
  // picture showing.
  const int key = banner[0];
  if (device_copy(dst, src, 127)) {
    // GPU-owned rows start at the display area's first visible line, as the CPU picture's do;
    // a larger target shows the fixed screen at 1:1 at its viewport's corner, as its packets.
    tov_renderer_rect f;
    tov_renderer_fit(&f, static_cast<u32>(dst->width), static_cast<u32>(dst->height), 320, 224);
    tov_raster_blit(dst, f.x + 91, f.y + 98, kBannerW, kBannerH, banner, kBannerW * 2, key);
    return;
  }
  // The shift halves all three channels at once; the mask removes the bit each channel drops into
  // its neighbour, and bit 15 too. 0x7FFF becomes 0x3DEF, which is 15 in each channel.
  copy_pixels(dst, src, [](u16 p) { return static_cast<u16>((p >> 1) & 0x3DEF); });
  const int w = std::min(dst->width, src->width), h = std::min(dst->height, src->height);
  tov_renderer_rect f;
  tov_renderer_fit(&f, static_cast<u32>(src->width), static_cast<u32>(src->height), 320, 224);
  // The banner covers rows 98 to 125 and columns 91 to 229 of a 320 x 224 screen, scaled to the
  // fitted rectangle. If that is 640 x 448 at the origin, it spans rows 196 to 250 and columns 182
  // to 458.
  const int r0 = f.y + f.height * 98 / 224, r1 = f.y + f.height * 125 / 224;
  const int c0 = f.x + f.width * 91 / 320, c1 = f.x + f.width * 229 / 320;
  for (int r = std::max(r0, 0); r < std::min(r1, h); ++r) {
    // Picks the nearest banner row, counted from the unclipped r0 so that clipping does not shift
    // the image: with r0 = 196 and r1 = 250, row 199 reads banner row 1. The loop runs only if r1
    // exceeds r0, so the divisor is not zero.
    const u16* brow = banner + static_cast<size_t>((r - r0) * kBannerH / (r1 - r0)) * kBannerW;
    u16* d = dst->pixels + static_cast<size_t>(r) * dst->width;
    for (int c = std::max(c0, 0); c < std::min(c1, w); ++c) {
      const u16 p = brow[(c - c0) * kBannerW / (c1 - c0)];
      if (p != key) d[c] = p;
    }
  }
  cpu_changed(dst);
}

// Takes the given display rows as the reference for the next sync, without touching the picture.
// The pitch is in bytes and each row must hold kHistoryWidth pixels.
void tov_raster_remember(tov_raster_target* t, const u16* source, int pitch) {
  need_cpu(t, "GPU-owned framebuffer history is forbidden");
  for (int r = 0; r < kHistoryHeight; ++r)
    std::memcpy(t->history + r * kHistoryWidth,
                reinterpret_cast<const u8*>(source) + static_cast<size_t>(r) * pitch, kHistoryWidth * 2);
  t->history_valid = 1;
  t->mirrors_display = 0;
}

// Brings into the picture those display pixels that differ from the remembered ones. Unchanged
// pixels are skipped, so drawing that has not been exported yet survives in them.
void tov_raster_sync(tov_raster_target* t, const u16* source, int pitch) {
  need_cpu(t, "GPU-owned framebuffer CPU import is forbidden");
  bool downloaded = false;
  for (int r = 0; r < kHistoryHeight; ++r) {
    const u16* s =
        reinterpret_cast<const u16*>(reinterpret_cast<const u8*>(source) + static_cast<size_t>(r) * pitch);
    u16* hist = t->history + r * kHistoryWidth;
    if (t->history_valid) {
      // While mirrors_display is set the picture has the history's width and at least its height,
      // so its rows can be compared directly.
      const u16* ref = t->mirrors_display ? t->pixels + static_cast<size_t>(r) * t->width : hist;
      if (std::memcmp(s, ref, kHistoryWidth * 2) == 0) continue;
    }
    for (int x = 0; x < kHistoryWidth; ++x) {
      if (t->history_valid && s[x] == hist[x]) continue;
      if (x < t->width && r < t->height) {
        // The download waits for the first real difference and happens before the write; with
        // device_newer still set, a later download would overwrite the new pixel.
        if (!downloaded) {
          raster_materialize(t);
          downloaded = true;
        }
        t->pixels[static_cast<size_t>(r) * t->width + x] = s[x];
        // The next submit must upload this pixel, but dirty is left alone because the display
        // already shows it.
        t->cpu_newer = 1;
      }
      // Pixels outside a smaller picture are recorded too, so that they do not count as changes
      // next time.
      hist[x] = s[x];
    }
  }
  t->history_valid = 1;
}

// Copies the picture to the display rows if it changed since the last export. A result of 0 does
// not mean nothing was written: a picture whose size differs from the display area can be copied
// and still give 0.
int tov_raster_export(tov_raster_target* t, u16* dst, int pitch) {
  need_cpu(t, "GPU-owned framebuffer CPU export is forbidden");
  if (!t->dirty) return 0;
  raster_materialize(t);
  const int rows = std::min(t->height, kHistoryHeight), cols = std::min(t->width, kHistoryWidth);
  u8* base = reinterpret_cast<u8*>(dst);
  for (int r = 0; r < rows; ++r)
    std::memcpy(base + static_cast<size_t>(r) * pitch, t->pixels + static_cast<size_t>(r) * t->width,
                static_cast<size_t>(cols) * 2);
  // History is read back from the destination, not from the picture, so it also holds the rows and
  // columns that a smaller picture left untouched.
  for (int r = 0; r < kHistoryHeight; ++r)
    std::memcpy(t->history + r * kHistoryWidth, base + static_cast<size_t>(r) * pitch, kHistoryWidth * 2);
  t->history_valid = 1;
  t->mirrors_display = t->width == kHistoryWidth && t->height >= kHistoryHeight;
  t->dirty = 0;
  return t->mirrors_display;
}

void tov_raster_blit(tov_raster_target* t, int x, int y, int width, int height, const u16* pixels, int pitch,
                     int key) {
  need_gpu(t, "asset blit requires a GPU-owned target");
  char error[kErrorSize] = "";
  device_check(t->ops->native->blit(t->device, x, y, width, height, pixels, pitch, key, error, sizeof error),
               error);
}

void tov_raster_present(tov_raster_target* t) {
  need_gpu(t, "device presentation requires a GPU-owned target");
  char error[kErrorSize] = "";
  device_check(t->ops->native->present(t->device, error, sizeof error), error);
  if (tov_renderer_device_commit() != 0) raster_gpu_fail(tov_renderer_error());
}

void tov_raster_movie(tov_raster_target* t, const u16* pixels, int width, int height, int pitch) {
  need_gpu(t, "device movie requires a GPU-owned target");
  char error[kErrorSize] = "";
  device_check(t->ops->native->movie(t->device, pixels, width, height, pitch, error, sizeof error), error);
  if (tov_renderer_device_commit() != 0) raster_gpu_fail(tov_renderer_error());
}

// --- coverage spans ----------------------------------------------------------------------

namespace {

// Appends to a queue that doubles from 256 entries. Growth may move the array, so callers keep
// indexes into it and not pointers; submitting resets the count but keeps the memory for the next
// batch.
void push_span(tov_raster_target* t, const Span& s) {
  if (t->span_count == t->span_capacity) {
    const u64 cap = t->span_capacity ? t->span_capacity * 2 : 256;
    void* grown = std::realloc(t->spans, cap * sizeof(Span));
    if (!grown) hle_fatal("cannot allocate packet coverage");
    t->spans = static_cast<Span*>(grown);
    t->span_capacity = cap;
  }
  t->spans[t->span_count++] = s;
}

}  // namespace

void raster_gpu_span_emit(tov_raster_target* t, const tov_raster_state* st, int x, int y, int count, int mode,
                          double u, double v, double du) {
  const i64 s = st->hud_scale ? st->hud_scale : 1;
  i64 c0 = x, c1 = static_cast<i64>(x) + count, r0 = y, r1 = static_cast<i64>(y) + 1;
  // With a HUD scale each pixel becomes an s x s block, and hud_x shifts columns only. Scale 2 and
  // hud_x 10 turn x = 5, y = 4, count 3 into columns 20 to 25 of rows 8 and 9.
  if (st->hud_scale) {
    c0 = st->hud_x + s * x;
    c1 = st->hud_x + s * (static_cast<i64>(x) + count);
    r0 = s * y;
    r1 = s * y + s;
  }
  const i64 x0 = std::max<i64>(c0, 0), x1 = std::min<i64>(c1, t->width);
  const i64 y0 = std::max<i64>(r0, 0), y1 = std::min<i64>(r1, t->height);
  if (x0 >= x1 || y0 >= y1) return;
  for (i64 r = y0; r < y1; ++r) {
    Span sp = {};
    sp.x = static_cast<i32>(x0);
    sp.y = static_cast<i32>(r);
    sp.count = static_cast<i32>(x1 - x0);
    sp.mode = mode;
    sp.u = u;
    sp.v = v;
    sp.du = du;
    sp.scale = static_cast<i32>(s);
    // Texture coordinates still belong to the unclipped start, so the device needs the number of
    // pixels cut off at the left: a start of -3 at scale 2 gives phase 3, and the first visible
    // pixel uses step 1.
    sp.phase = static_cast<i32>(x0 - c0);
    push_span(t, sp);
  }
}

void raster_gpu_span(tov_raster_target* t, const tov_raster_state* st, int x, int y, int count, int mode,
                     double u, double v, double du) {
  const tov_raster_viewport& vp = t->viewport;
  // A viewport width of 0 means none is set, and its offset is ignored; at 320 x 224 the span is
  // only moved. Other sizes are scaled below.
  if (vp.width == 0 || (vp.width == 320 && vp.height == 224)) {
    raster_gpu_span_emit(t, st, x + vp.x * (vp.width != 0), y + vp.y * (vp.width != 0), count, mode, u, v,
                         du);
    return;
  }
  // A row's end is computed by the same formula as the next row's start, so scaled rows neither
  // overlap nor leave gaps. At height 480, row 0 covers 2 lines and row 6 covers 3, from 12 to 15.
  const i64 ra = vp.y + static_cast<i64>(y) * vp.height / 224,
            rb = vp.y + (static_cast<i64>(y) + 1) * vp.height / 224;
  // A span with constant coordinates can be scaled in one piece; others go pixel by pixel. A count
  // of 0 makes the step 0 too, but the loop is then never entered.
  const bool whole = mode == 0 && du == 0;
  const int step = whole ? count : 1;
  for (int i = 0; i < count; i += step) {
    double pu = u + i * du, pv = v;
    // The pieces are emitted in mode 0, which does not divide by 65536, so 16.16 coordinates
    // become whole texels here: 98304 becomes 1.
    if (mode == 1) {
      pu = std::floor(pu / 65536.0);
      pv = std::floor(pv / 65536.0);
    }
    const i64 c = static_cast<i64>(x) + i;
    const i64 ca = vp.x + c * vp.width / 320, cb = vp.x + (c + step) * vp.width / 320;
    // When shrinking, some columns get no pixels: at viewport width 160, column 0 maps to 0..0 and
    // is dropped, while column 1 maps to 0..1.
    if (ca >= cb) continue;
    for (i64 r = ra; r < rb; ++r)
      raster_gpu_span_emit(t, st, static_cast<int>(ca), static_cast<int>(r), static_cast<int>(cb - ca), 0, pu,
                           pv, 0);
  }
}

// Queues a whole rectangle as one span where the device supports it. A result of 0 means nothing
// was queued and the caller has to emit the rows itself; 1 means it was handled, even if empty or
// clipped away.
int raster_gpu_rectangle(tov_raster_target* t, const tov_raster_state* st, int x, int y, int width,
                         int height, int mode, double u, double v, double du, double row_step) {
  const tov_raster_viewport& vp = t->viewport;
  if (!t->ops || !t->ops->rectangle_fast_path || st->hud_scale ||
      (vp.width && !(vp.width == 320 && vp.height == 224)))
    return 0;
  if (width <= 0 || height <= 0) return 1;
  if (vp.width) {
    x += vp.x;
    y += vp.y;
  }
  const u64 before = t->span_count;
  raster_gpu_span_emit(t, st, x, y, width, mode, u, v, du);
  // HUD scaling was ruled out above, so the emit adds at most one span, for the first row. The
  // height and the row step, cut to an integer, travel in its reserved fields.
  if (t->span_count > before) {
    t->spans[before].reserved0 = height;
    t->spans[before].reserved1 = static_cast<i32>(row_step);
  }
  return 1;
}

// Draws the queued spans in one call. They all share the material in t->snapshot, so the queue
// must be submitted before that changes.
void raster_gpu_submit(tov_raster_target* t) {
  if (!t->ops || t->span_count == 0) return;
  char error[kErrorSize] = "";
  // The upload comes before the draw because spans can blend with the pixels beneath them.
  if (t->cpu_newer) {
    device_check(t->ops->upload(t->device, t->pixels, error, sizeof error), error);
    t->cpu_newer = 0;
  }
  device_check(t->ops->draw(t->device, t->spans, t->span_count, &t->snapshot, error, sizeof error), error);
  // The device now holds the newest picture: the next CPU access downloads it, and dirty makes the
  // next export write it out.
  t->device_newer = 1;
  t->dirty = 1;
  t->mirrors_display = 0;
  t->span_count = 0;
}
