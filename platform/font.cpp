// SDL2_ttf wrapper: fonts, measuring and 8-bit coverage masks.
#include "platform/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fatal.h"

struct tov_font_handle {
  TTF_Font* ttf;
};

namespace {

// Counts the terminator, so at most 1023 bytes of a text are drawn.
constexpr int kMaxText = 1024;

// Copies length bytes into a zero-terminated buffer of kMaxText bytes (cut to fit).
void terminated(char* out, const char* text, int length) {
  const int n = length < kMaxText - 1 ? length : kMaxText - 1;
  std::memcpy(out, text, static_cast<size_t>(n));
  out[n] = 0;
}

// Max-inks a rendered surface into the mask at (x, 0), clipped to the mask.
void ink(u8* mask, int w, int h, SDL_Surface* s, int x) {
  // The two renderers give different surfaces: one byte per pixel, with 0 as background, or four
  // bytes with the coverage in the alpha channel.
  const bool indexed = s->format->BytesPerPixel == 1;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  const int rows = s->h < h ? s->h : h;
  for (int y = 0; y < rows; ++y) {
    // Rows are reached by pitch, since a surface may pad them beyond their visible width.
    const u8* row = static_cast<const u8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    for (int i = 0; i < s->w; ++i) {
      const int mx = x + i;
      if (mx < 0 || mx >= w) continue;
      u8 c;
      if (indexed) {  // solid rendering: every inked pixel counts fully
        c = row[i] ? 255 : 0;
      } else {
        u32 px;
        // Copies the pixel out instead of casting the pointer, which avoids alignment and aliasing
        // trouble.
        std::memcpy(&px, row + 4 * i, 4);
        c = static_cast<u8>((px & s->format->Amask) >> s->format->Ashift);
      }
      u8& m = mask[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(mx)];
      // Keeping the larger value lets overlapping characters and the second bold pass add ink
      // without erasing any: 200 followed by 90 stays 200.
      if (c > m) m = c;
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

SDL_Surface* render(TTF_Font* f, const char* text, int mono) {
  const SDL_Color white{255, 255, 255, 255};
  return mono ? TTF_RenderText_Solid(f, text, white) : TTF_RenderText_Blended(f, text, white);
}

}  // namespace

// TTF_Init counts its calls, so it is not called again when the library is already up.
int tov_font_initialize() { return TTF_WasInit() || TTF_Init() == 0 ? 1 : 0; }

const char* tov_font_error() { return SDL_GetError(); }

tov_font_handle* tov_font_open(const char* path, const void* data, size_t size, int point_size) {
  TTF_Font* f = nullptr;
  if (data) {
    // SDL takes the size as an int, and a larger value would not survive the cast below.
    if (size > INT_MAX) {
      std::fprintf(stderr, "[font] font data exceeds supported size\n");
      return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    // The 1 hands the stream to SDL2_ttf, which closes it, so it is not freed here.
    f = rw ? TTF_OpenFontRW(rw, 1, point_size) : nullptr;
  } else {
    f = TTF_OpenFont(path, point_size);
  }
  if (!f) {
    std::fprintf(stderr, "[font] cannot open %s: %s\n", path ? path : "(memory)", SDL_GetError());
    return nullptr;
  }
  auto* h = static_cast<tov_font_handle*>(std::malloc(sizeof(tov_font_handle)));
  if (!h) tov_platform_fatal("cannot allocate font handle");
  h->ttf = f;
  return h;
}

void tov_font_close(tov_font_handle* font) {
  if (!font) return;
  TTF_CloseFont(font->ttf);
  std::free(font);
}

const char* tov_font_family(tov_font_handle* font) {
  const char* n = TTF_FontFaceFamilyName(font->ttf);
  return n ? n : "";
}

int tov_font_measure(tov_font_handle* font, const char* text, int* w, int* h) {
  return TTF_SizeText(font->ttf, text, w, h);
}
int tov_font_height(tov_font_handle* font) { return TTF_FontHeight(font->ttf); }
int tov_font_ascent(tov_font_handle* font) { return TTF_FontAscent(font->ttf); }
int tov_font_descent(tov_font_handle* font) { return TTF_FontDescent(font->ttf); }

void tov_font_configure(tov_font_handle* font, int mono, int italic, int underline) {
  TTF_SetFontHinting(font->ttf, mono ? TTF_HINTING_MONO : TTF_HINTING_NORMAL);
  // Without kerning a character advances the same whatever its neighbour, which suits the
  // one-by-one bold drawing in tov_font_coverage.
  TTF_SetFontKerning(font->ttf, 0);
  TTF_SetFontStyle(font->ttf, (italic ? TTF_STYLE_ITALIC : 0) | (underline ? TTF_STYLE_UNDERLINE : 0));
}

// Measures the text, allocates a zeroed mask of that size and inks rendered surfaces into it.
// Plain text is one surface; bold is made here, by drawing each character twice, one pixel apart.
// When rendering fails the mask is freed, but *w and *h have been set by then, so only the
// returned pointer tells success.
u8* tov_font_coverage(tov_font_handle* font, const char* text, int length, int mono, int bold, int* w,
                      int* h) {
  char buf[kMaxText];
  terminated(buf, text, length);
  // Counted anew after the copy, as a zero byte inside the text or the cut to the buffer makes it
  // shorter than length.
  const int n = static_cast<int>(std::strlen(buf));
  int tw = 0, th = 0;
  if (TTF_SizeText(font->ttf, buf, &tw, &th) != 0) {
    std::fprintf(stderr, "[font] cannot measure text: %s\n", SDL_GetError());
    return nullptr;
  }
  if (tw < 0 || th < 0 || n < 0) tov_platform_fatal("invalid font coverage size");
  if (bold) {
    // Bold adds one pixel per character and one more for the shifted pass of the last: "abc"
    // measured at 30 becomes 34. The test comes before the addition so that the int cannot
    // overflow.
    if (tw > INT_MAX - n - 1) tov_platform_fatal("invalid font coverage size");
    tw += n + 1;
  }
  // The spare byte means calloc is never asked for 0 bytes, so empty text also gets a real mask
  // and null can only mean that memory ran out.
  const u64 bytes = static_cast<u64>(tw) * static_cast<u64>(th) + 1;
  if (bytes > SIZE_MAX / 2) tov_platform_fatal("font coverage exceeds address space");
  u8* mask = static_cast<u8*>(std::calloc(static_cast<size_t>(bytes), 1));
  if (!mask) tov_platform_fatal("cannot allocate font coverage");
  *w = tw;
  *h = th;
  // SDL2_ttf reports an error for text of zero width, so the blank mask is returned without
  // rendering.
  if (n == 0 || tw == 0 || th == 0) return mask;
  if (!bold) {
    SDL_Surface* s = render(font->ttf, buf, mono);
    if (!s) {
      std::fprintf(stderr, "[font] cannot render text: %s\n", SDL_GetError());
      std::free(mask);
      return nullptr;
    }
    ink(mask, tw, th, s, 0);
    SDL_FreeSurface(s);
    return mask;
  }
  int x = 0;
  for (int i = 0; i < n; ++i) {
    const char one[2] = {buf[i], 0};
    int advance = 0;
    // The cast keeps bytes above 127 from turning into negative character codes. Without metrics
    // the measured width of the single character serves as its advance.
    if (TTF_GlyphMetrics(font->ttf, static_cast<u8>(buf[i]), nullptr, nullptr, nullptr, nullptr, &advance) !=
        0) {
      int gh = 0;
      if (TTF_SizeText(font->ttf, one, &advance, &gh) != 0) {
        std::fprintf(stderr, "[font] cannot measure glyph: %s\n", SDL_GetError());
        std::free(mask);
        return nullptr;
      }
    }
    SDL_Surface* s = render(font->ttf, one, mono);
    if (!s) {
      std::fprintf(stderr, "[font] cannot render glyph: %s\n", SDL_GetError());
      std::free(mask);
      return nullptr;
    }
    ink(mask, tw, th, s, x);
    // The second pass, one pixel to the right, thickens the strokes.
    ink(mask, tw, th, s, x + 1);
    SDL_FreeSurface(s);
    // The extra pixel makes room for that pass: advances of 8 and 10 put the first three
    // characters at 0, 9 and 20.
    x += advance + 1;
  }
  return mask;
}

void tov_font_free(u8* mask) { std::free(mask); }

// SDL allocates this buffer, so it goes back through SDL_free and not through std::free as the
// masks do.
void* tov_font_read_file(const char* path, size_t* size) { return SDL_LoadFile(path, size); }
void tov_font_file_free(void* data) { SDL_free(data); }
