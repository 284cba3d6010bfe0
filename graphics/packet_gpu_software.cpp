// The coverage device on the CPU. It computes, for every span pixel, exactly what the compute
// backends compute (floating-point steps in double precision, compiled without contraction).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/display_packet.h"
#include "graphics/packet_gpu.h"
#include "graphics/video_memory.h"

namespace {

// The picture is width x height 16-bit pixels with no padding between rows, which lets upload and
// download copy it as one block. The device owns it and soft_destroy frees it.
struct soft_device {
  int width, height;
  u16* pixels;
};

void say(char* error, size_t size, const char* text) {
  if (error && size) std::snprintf(error, size, "%s", text);
}

// An integer texel coordinate of which only the low 8 bits matter; out-of-range values
// (never produced by the rasterizer) give 0 rather than undefined behaviour.
int coord(double value, bool fixed) {
  // Fixed values are 16.16 and round down: -32768 is -0.5, floors to -1 and wraps to texel 255,
  // where truncation would give 0.
  const double t = fixed ? std::floor(value / 65536.0) : std::trunc(value);
  // Written as a negated range test so that NaN also ends up here, before the integer cast.
  if (!(t > -4.0e18 && t < 4.0e18)) return 0;
  return static_cast<int>(static_cast<i64>(t) & 255);
}

// One pixel of the packet shading; returns false when the pixel stays untouched.
bool shade(const tov_packet_material& m, u16 dst, int iu, int iv, u16* out) {
  const u8* vram = m.video_memory;
  // Bit 1 is masked out so that the comparisons below hold whether or not it is set.
  const u32 code = m.code & 0xFD;
  const bool semi = (m.code & kPacketSemi) != 0;
  const bool textured = code == kPacketQuad || code == kPacketSprite;
  u16 colour;
  if (textured) {
    const u32 depth = vram_page_depth(m.page);
    const u32 row = vram_page_offset(m.page) + static_cast<u32>(iv & 255) * kVramLineBytes;
    const u32 x = static_cast<u32>(iu & 255);
    if (depth <= kDepth8) {
      u32 index = vram[(row + (depth == kDepth4 ? x / 2 : x)) & kVramByteMask];
      // Two texels share a byte, the low half first: x = 5 reads byte 2 of the row and takes its
      // upper four bits.
      if (depth == kDepth4) index = (x & 1) ? index >> 4 : index & 15;
      // One clut unit is 32 bytes, or sixteen 16-bit colours, so clut 2 with index 3 reads at byte
      // 70.
      colour = vram_modulate(m.modulation_table, m.colour, vram_load16(vram, m.clut * 32 + index * 2), true);
    } else {
      colour = vram_load16(vram, row + 2 * x);
    }
    // Zero means transparent. At the palette depths the test sees the modulated colour, at 15 bits
    // the raw texel.
    if (colour == 0) return false;
    // A direct-colour sprite is modulated only when it is opaque and all three colour bytes differ
    // from 128; a single byte of 128 keeps the raw texel.
    if (code == kPacketSprite && !semi && depth == kDepth15 && (m.colour & 255) != 128 &&
        ((m.colour >> 8) & 255) != 128 && ((m.colour >> 16) & 255) != 128)
      colour = vram_modulate(m.modulation_table, m.colour, colour, false);
  } else {
    colour = vram_flat_colour(m.colour, m.colour >> 8, m.colour >> 16);
  }
  // Flat pixels of a semi-transparent packet always blend; textured ones blend only where bit 15
  // of the colour is set.
  if (semi && (!textured || (colour & 0x8000))) colour = vram_blend(dst, colour);
  *out = colour;
  return true;
}

tov_packet_gpu_device soft_create(int width, int height, char* error, size_t size) {
  if (width < 1 || height < 1) {
    say(error, size, "invalid software device size");
    return nullptr;
  }
  auto* d = static_cast<soft_device*>(std::calloc(1, sizeof(soft_device)));
  u16* pixels = static_cast<u16*>(std::calloc(static_cast<size_t>(width) * height, 2));
  if (!d || !pixels) {
    std::free(d);
    std::free(pixels);
    say(error, size, "cannot allocate software device picture");
    return nullptr;
  }
  *d = {width, height, pixels};
  return d;
}

int soft_destroy(tov_packet_gpu_device target) {
  auto* d = static_cast<soft_device*>(target);
  if (d) std::free(d->pixels);
  std::free(d);
  return 0;
}

int soft_upload(tov_packet_gpu_device target, const u16* pixels, char*, size_t) {
  auto* d = static_cast<soft_device*>(target);
  std::memcpy(d->pixels, pixels, static_cast<size_t>(d->width) * d->height * 2);
  return 0;
}

int soft_download(tov_packet_gpu_device target, u16* pixels, char*, size_t) {
  auto* d = static_cast<soft_device*>(target);
  std::memcpy(pixels, d->pixels, static_cast<size_t>(d->width) * d->height * 2);
  return 0;
}

int soft_draw(tov_packet_gpu_device target, const Span* spans, u64 count, const tov_packet_material* m,
              char* error, size_t size) {
  auto* d = static_cast<soft_device*>(target);
  for (u64 i = 0; i < count; ++i) {
    const Span& s = spans[i];
    // Comparing count with width - x avoids the overflow that x + count could have. Spans before a
    // rejected one have already been drawn.
    if (s.scale < 1 || s.y < 0 || s.y >= d->height || s.x < 0 || s.count < 0 || s.count > d->width - s.x) {
      say(error, size, "span outside the device picture");
      return -1;
    }
    u16* row = d->pixels + static_cast<size_t>(s.y) * d->width + s.x;
    for (int j = 0; j < s.count; ++j) {
      // Each source step covers scale pixels, and phase counts those clipped off at the left. With
      // scale 3 and phase 2, pixel 0 uses step 0, pixels 1 to 3 use step 1 and pixel 4 uses step
      // 2.
      const int k = (j + s.phase) / s.scale;
      const double u = s.u + k * s.du;
      const double v = s.v + k * s.dv;
      u16 out;
      if (shade(*m, row[j], coord(u, s.mode == 1), coord(v, s.mode == 1), &out)) row[j] = out;
    }
  }
  return 0;
}

// With no native operations a target keeps its CPU picture, and with no rectangle fast path
// rectangles must arrive as one span per row, since soft_draw ignores the reserved span fields.
constexpr tov_packet_gpu_ops kSoftware = {soft_create, soft_destroy, soft_upload, soft_download,
                                          soft_draw,   nullptr,      0,           nullptr};

}  // namespace

const tov_packet_gpu_ops* tov_packet_gpu_software() { return &kSoftware; }
