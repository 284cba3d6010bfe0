// gdi32 hot paths beside plain baselines: a 640x480 16-bit BitBlt beside memcpy of the same bytes,
// an 8-bit picture StretchDIBits'd 1:1 onto a 16-bit surface beside SDL's blit of the same
// picture (SDL_ConvertPixels refuses indexed sources), and TextOutA of a 40-character line beside
// SDL2_ttf rendering the same line.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "hle/gdi32/gdi.h"
#include "platform/font.h"
#include "runtime/memory.h"
#include "runtime/win32_records.h"

namespace {

// Times emulated GDI calls on 16-bit surfaces that are plain host vectors wrapped in device
// contexts. Contexts, pictures, fonts and strings are prepared before the loop, so the timed part
// is the drawing call alone. The baselines use the same dimensions or text, and the two picture
// benchmarks read the same indexed_picture. The text benchmarks skip themselves with an error when
// Arial is not available.
constexpr int kW = 640, kH = 480;
const char kLine[] = "The quick brown fox jumps over lazy dogs";  // 40 characters
// The text calls pass a literal 40, so this fails the build if the line changes length; the 41st
// byte is the terminator.
static_assert(sizeof kLine == 41);

void BM_BitBlt16(benchmark::State& state) {
  std::vector<u16> src(kW * kH, 0x1234), dst(kW * kH);
  const u32 s = hle_gdi_surface_dc(src.data(), kW, kH, kW * 2, 16);
  const u32 d = hle_gdi_surface_dc(dst.data(), kW, kH, kW * 2, 16);
  for (auto _ : state) {
    // 0xCC0020 is SRCCOPY, a plain copy of the source, which is why memcpy is the matching
    // baseline.
    g_BitBlt(d, 0, 0, kW, kH, s, 0, 0, 0xCC0020);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 2);
  g_DeleteDC(s);
  g_DeleteDC(d);
}
BENCHMARK(BM_BitBlt16);

void BM_BitBlt16_memcpy(benchmark::State& state) {
  std::vector<u16> src(kW * kH, 0x1234), dst(kW * kH);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * 2);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(BM_BitBlt16_memcpy);

// A bottom-up 8-bit picture with a grey-ramp colour table, in guest memory.
struct indexed_picture {
  u32 bmi = 0, bits = 0;
  indexed_picture() {
    hle_mem_init();
    // The colour table must follow the 40-byte header directly, as in a packed DIB; the SDL
    // benchmark reads it back at offset 40.
    struct {
      BITMAPINFOHEADER h;
      u32 colours[256];
    } info{{40, kW, kH, 1, 8, 0, 0, 0, 0, 256, 0}, {}};
    // Entry 100 becomes 0x64C92C. Entry 255 alone overflows 24 bits, to 0x010100FD, and the mask
    // clears that reserved top byte.
    for (u32 i = 0; i < 256; ++i) info.colours[i] = i * 0x010203u & 0xFFFFFF;
    bmi = hle_alloc_guest(sizeof info);
    guest_write(bmi, info);
    // Rows of 640 bytes are already a multiple of four, so the DIB needs no row padding.
    bits = hle_alloc_guest(kW * kH);
    // Since 7 is odd, the indices run through all 256 colours before repeating.
    for (u32 i = 0; i < kW * kH; ++i) wr8(bits + i, static_cast<u8>(i * 7));
  }
};

void BM_StretchDIBits8to16(benchmark::State& state) {
  indexed_picture pic;
  std::vector<u16> dst(kW * kH);
  const u32 d = hle_gdi_surface_dc(dst.data(), kW, kH, kW * 2, 16);
  for (auto _ : state) {
    g_StretchDIBits(d, 0, 0, kW, kH, 0, 0, kW, kH, pic.bits, pic.bmi, 0, 0xCC0020);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
  g_DeleteDC(d);
}
BENCHMARK(BM_StretchDIBits8to16);

void BM_StretchDIBits8to16_sdl(benchmark::State& state) {
  indexed_picture pic;
  // Wraps the guest bytes without copying them, so pic must outlive src; freeing the surface
  // leaves the pixels alone.
  SDL_Surface* src =
      SDL_CreateRGBSurfaceWithFormatFrom(guest_host(pic.bits), kW, kH, 8, kW, SDL_PIXELFORMAT_INDEX8);
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i) {
    // A table entry is stored blue, green, red, so red ends up in bits 16 to 23.
    const u32 c = rd32(pic.bmi + 40 + 4 * static_cast<u32>(i));
    colours[i] = SDL_Color{static_cast<u8>(c >> 16), static_cast<u8>(c >> 8), static_cast<u8>(c), 255};
  }
  SDL_SetPaletteColors(src->format->palette, colours, 0, 256);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
  for (auto _ : state) {
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    benchmark::DoNotOptimize(dst->pixels);
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}
BENCHMARK(BM_StretchDIBits8to16_sdl);

void BM_TextOutA40(benchmark::State& state) {
  hle_mem_init();
  std::vector<u16> dst(kW * 32);
  const u32 d = hle_gdi_surface_dc(dst.data(), kW, 32, kW * 2, 16);
  const u32 face = hle_alloc_guest(32);
  std::strcpy(guest_str_mut(face), "Arial");
  // A negative height asks for a character height of 13 pixels, the size the SDL2_ttf benchmark
  // opens.
  g_SelectObject(d, g_CreateFontA(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, face));
  // Mode 1 is TRANSPARENT, so no background box is filled behind the glyphs.
  g_SetBkMode(d, 1);
  const u32 text = hle_alloc_guest(sizeof kLine);
  guest_copy_in(text, kLine, sizeof kLine);
  const u32 size = hle_alloc_guest(8);
  g_GetTextExtentPoint32A(d, text, 40, size);
  // A width of exactly 240, six pixels for each of the 40 characters, is taken to mean that no
  // real Arial was found.
  if (guest_read<SIZE>(size).cx == 6 * 40) {
    state.SkipWithError("no installed font for Arial");
    return;
  }
  for (auto _ : state) {
    g_TextOutA(d, 0, 0, text, 40);
    benchmark::DoNotOptimize(dst.data());
  }
  g_DeleteDC(d);
}
BENCHMARK(BM_TextOutA40);

void BM_TextOutA40_ttf(benchmark::State& state) {
  const char* path = hle_font_file("Arial", 0, 0);
  if (!path || !tov_font_initialize()) {
    state.SkipWithError("no installed font for Arial");
    return;
  }
  TTF_Font* f = TTF_OpenFont(path, 13);
  for (auto _ : state) {
    // Each call creates a new surface, so its allocation and release are part of the measured
    // time.
    SDL_Surface* s = TTF_RenderText_Blended(f, kLine, SDL_Color{255, 255, 255, 255});
    benchmark::DoNotOptimize(s->pixels);
    SDL_FreeSurface(s);
  }
  TTF_CloseFont(f);
}
BENCHMARK(BM_TextOutA40_ttf);

}  // namespace
