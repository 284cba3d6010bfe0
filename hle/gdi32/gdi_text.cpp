// GDI fonts and text: logical-font records bound on first use to a TrueType file (a font the game
// registered, or an installed one through the substitution table), coverage masks blended into
// the DC's pixels.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hle/gdi32/gdi_blit.h"
#include "hle/gdi32/gdi_internal.h"
#include "platform/font.h"
#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/win32_errors.h"

namespace {

// Keeps font records behind handles, opens the host font when text is first measured or drawn, and
// blends glyph coverage into a DC's store. Creating a font only fills a slot; bind later picks a
// file through hle_font_file, loads it through the byte cache and opens it. Fonts the guest adds
// go into a family table that hle_font_file searches first, and font resource names lead to their
// files through a second table. Open fonts read straight from the cached bytes, so the cache must
// outlive them. A handle without a live record falls back to one shared default font.
constexpr int kMaxText = 1023;

// Copies a string into a fixed field, cut to fit.
template <size_t N>
void set_str(char (&dst)[N], const char* src) {
  // The length is capped at N - 1, which leaves room for the terminator whatever the source
  // length.
  const size_t n = strnlen(src, N - 1);
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

// One logical font. The requested attributes are set at creation; host, mono and synthetic_bold
// mean something only after bind has succeeded.
struct tov_gdi_font {
  i32 used;
  // The sign of height matters: negative gives the character size directly, positive a cell height
  // that point_size_of scales down.
  i32 height, weight, italic, quality;
  char face[32];
  // Null until bound. It is closed when the font is deleted or on reset.
  tov_font_handle* host;
  i32 mono;
  i32 synthetic_bold;
  i32 underline;
};

// The slot index is the handle minus kFontBase.
tov_gdi_font g_font[kFontSlots];
// Stands outside the table; its handle is one past the last slot, so neither creation nor deletion
// can touch it.
tov_gdi_font g_fallback;

// Links the family name read from an added font to its host file. Entries stay until reset.
struct added_font {
  char family[64];
  char path[512];
};
added_font g_added[16];
u32 g_nadded;

// Links a font resource name to the host font file it stands for; AddFontResourceA looks names up
// here before treating them as paths.
struct font_resource {
  char name[260];
  char path[512];
};
font_resource g_fot[16];
u32 g_nfot;

// A non-null bytes pointer marks the entry as taken, so path and size count only then.
struct font_file {
  char path[512];
  void* bytes;
  size_t size;
};
font_file g_font_files[32];

void set_fallback() {
  g_fallback = tov_gdi_font{};
  g_fallback.used = 1;
  g_fallback.height = -11;
  g_fallback.weight = 400;
  set_str(g_fallback.face, "MS Sans Serif");
}

// The record of a font handle: a used slot, else the fallback.
tov_gdi_font* font_of(u32 h) {
  // Unsigned subtraction makes a handle below the base wrap to a huge number, so one comparison
  // rejects both sides of the range.
  const u32 s = h - kFontBase;
  if (s < kFontSlots && g_font[s].used) return &g_font[s];
  // Filled on first need, and again after a reset has cleared it.
  if (!g_fallback.used) set_fallback();
  return &g_fallback;
}

// Takes the lowest free slot and opens nothing yet. A full table gives the fallback handle rather
// than 0, so the guest still gets a usable font.
u32 new_font(i32 height, i32 weight, u32 italic, u32 underline, u32 quality, const char* face) {
  for (u32 s = 0; s < kFontSlots; ++s) {
    tov_gdi_font& f = g_font[s];
    if (f.used) continue;
    f = tov_gdi_font{};
    f.used = 1;
    f.height = height;
    f.weight = weight;
    f.italic = italic != 0;
    f.underline = underline != 0;
    f.quality = static_cast<i32>(quality & 0xFF);
    std::snprintf(f.face, sizeof f.face, "%.31s", face ? face : "");
    return kFontBase + s;
  }
  return kFallbackFont;
}

// A file's bytes, read once and kept for the run; null when unreadable.
const font_file* cached_file(const char* path) {
  // Entries are never evicted, so the returned pointer stays good until gdi_font_reset.
  for (const font_file& f : g_font_files) {
    if (f.bytes && std::strcmp(f.path, path) == 0) return &f;
  }
  for (font_file& f : g_font_files) {
    if (f.bytes) continue;
    // A path that cannot be stored whole could never be matched again, so it is refused before the
    // file is read.
    if (std::strlen(path) >= sizeof f.path) return nullptr;
    f.bytes = tov_font_read_file(path, &f.size);
    // After a failed read bytes is null, so the entry stays free for another file.
    if (!f.bytes) return nullptr;
    set_str(f.path, path);
    return &f;
  }
  // Open fonts read from these bytes, so a full cache keeps them all.
  std::fprintf(stderr, "[gdi] font file cache is full: %s is not opened\n", path);
  return nullptr;
}

// TrueType tables are big-endian: the bytes 01 02 give 0x0102.
u32 be16(const u8* p) { return static_cast<u32>(p[0]) << 8 | p[1]; }
u32 be32(const u8* p) { return be16(p) << 16 | be16(p + 2); }

// Whether the file's gasp table asks for grey rendering at this size (no table: antialiased).
bool gasp_antialiased(const u8* data, size_t size, int point_size) {
  if (size < 12) return true;
  const u32 tables = be16(data + 4);
  for (u32 i = 0; i < tables; ++i) {
    // The directory follows a 12-byte header in records of 16 bytes. 64-bit offsets keep the
    // bounds tests from wrapping on damaged files, and a truncated file counts as antialiased.
    const u64 entry = 12 + 16ull * i;
    if (entry + 16 > size) return true;
    if (std::memcmp(data + entry, "gasp", 4) != 0) continue;
    // In a directory record the table's file offset follows the 4-byte tag and the 4-byte
    // checksum.
    const u64 off = be32(data + entry + 8);
    if (off + 4 > size) return true;
    const u32 ranges = be16(data + off + 2);
    for (u32 r = 0; r < ranges; ++r) {
      const u64 at = off + 4 + 4ull * r;
      if (at + 4 > size) return true;
      // Ranges ascend by their upper size limit, so the first one that reaches the size applies.
      // With limits 8, 16 and 65535, size 11 uses the second. Bit value 2 in its flags asks for
      // grey rendering.
      if (static_cast<int>(be16(data + at)) >= point_size) return (be16(data + at + 2) & 2) != 0;
    }
    return true;
  }
  return true;
}

bool face_is(const char* face, const char* name) { return strcasecmp(face, name) == 0; }

int point_size_of(i32 height) {
  if (height < 0) return -height;
  // A positive height is a cell height; 87 percent of it is taken as the character size, so 16
  // gives 13.
  if (height > 0) return static_cast<int>(static_cast<i64>(height) * 87 / 100);
  return 11;
}

// Opens the record's TrueType font on first use; false when there is none.
bool bind(tov_gdi_font* f) {
  if (f->host) return true;
  if (!tov_font_initialize()) return false;
  const bool bold = f->weight >= 600;
  const char* path = hle_font_file(f->face, bold, f->italic);
  if (!path) {
    std::fprintf(stderr, "[gdi] no TrueType font for \"%s\": text is not drawn\n", f->face);
    return false;
  }
  char kept[512];
  set_str(kept, path);
  bool registered = false;
  // Records whether the file was added by the guest; this decides below whether styles must be
  // imitated.
  for (u32 i = 0; i < g_nadded; ++i) registered |= std::strcmp(g_added[i].path, kept) == 0;
  int pt = point_size_of(f->height);
  // A cell height of 1 scales to 0, which is no usable size, so the default 11 is taken.
  if (pt < 1) pt = 11;
  const font_file* file = cached_file(kept);
  if (!file) return false;
  // The host font works on the cached bytes without a copy of its own; freeing them while it is
  // open would break it.
  f->host = tov_font_open(kept, file->bytes, file->size, pt);
  if (!f->host) return false;
  const u8* data = static_cast<const u8*>(file->bytes);
  // Three face names and quality 3 force one-bit glyphs, and qualities 4 and 5 force grey ones.
  // For the rest the file's gasp table decides at the actual size.
  if (face_is(f->face, "Small Fonts") || face_is(f->face, "Terminal") || face_is(f->face, "Fixedsys") ||
      f->quality == 3) {
    f->mono = 1;
  } else if (f->quality == 4 || f->quality == 5) {
    f->mono = 0;
  } else {
    f->mono = gasp_antialiased(data, file->size, pt) ? 0 : 1;
  }
  // Added fonts are found by family alone, so bold and italic have to be imitated for them.
  // Installed fonts were already located by style.
  f->synthetic_bold = registered && bold;
  tov_font_configure(f->host, f->mono, registered && f->italic, f->underline);
  return true;
}

tov_gdi_font* dc_font(const tov_gdi_dc* dc) { return font_of(dc ? dc->font : kFallbackFont); }

// At most kMaxText bytes of a guest string, zero-terminated into out; the count used.
int copy_text(u32 text, i32 count, char* out) {
  const i32 n = std::min(count, kMaxText);
  if (n <= 0 || !gdi_span_ok(text, static_cast<u32>(n))) {
    out[0] = 0;
    return 0;
  }
  guest_copy_out(out, text, static_cast<size_t>(n));
  out[n] = 0;
  return n;
}

// Exact at both ends: coverage 0 returns a and 255 returns b. Between 0 and 255, coverage 128
// gives 128.
inline u32 mix_channel(u32 a, u32 b, u32 c) { return (a * (255 - c) + b * c) / 255; }

// mix(a, b, c) in the store's layout: b at full coverage, else a per-channel blend.
u32 mix(const gdi_store& s, u32 a, u32 b, u32 c) {
  if (c == 255) return b;
  if (s.bpp == 16) {
    // The formats differ in green's width and red's position: 5-6-5 has 6 green bits and red at
    // bit 11, X1R5G5B5 has 5 and red at bit 10. White over black at coverage 128 in 5-6-5 gives
    // 15, 31, 15, packed as 0x7BEF.
    const int gbits = s.is555 ? 5 : 6, rshift = s.is555 ? 10 : 11;
    const u32 gmask = (1u << gbits) - 1;
    const u32 r = mix_channel(a >> rshift & 31, b >> rshift & 31, c);
    const u32 g = mix_channel(a >> 5 & gmask, b >> 5 & gmask, c);
    const u32 bl = mix_channel(a & 31, b & 31, c);
    return r << rshift | g << 5 | bl;
  }
  // Each 8-bit channel is blended alone so no carry crosses into its neighbour; the top byte comes
  // out as zero.
  return mix_channel(a >> 16 & 255, b >> 16 & 255, c) << 16 |
         mix_channel(a >> 8 & 255, b >> 8 & 255, c) << 8 | mix_channel(a & 255, b & 255, c);
}

}  // namespace

// --- host side -----------------------------------------------------------------------------

const char* hle_font_file(const char* face, int bold, int italic) {
  for (u32 i = 0; i < g_nadded; ++i) {
    if (face_is(g_added[i].family, face)) return g_added[i].path;
  }
  const char* family = "Liberation Sans";
  // The prefix test also catches longer names such as "Times New Roman"; unknown faces get the
  // sans-serif family.
  if (strncasecmp(face, "Times", 5) == 0 || face_is(face, "MS Serif") || face_is(face, "Georgia")) {
    family = "Liberation Serif";
  } else if (strncasecmp(face, "Courier", 7) == 0 || face_is(face, "Fixedsys") || face_is(face, "Terminal")) {
    family = "Liberation Mono";
  }
  return tov_font_locate(family, bold, italic);
}

void gdi_font_delete(u32 h) {
  const u32 s = h - kFontBase;
  // The fallback handle gives s == kFontSlots and is ignored. A DC that still holds a deleted
  // handle draws with the fallback font, unless the slot has been taken again.
  if (s >= kFontSlots || !g_font[s].used) return;
  tov_font_close(g_font[s].host);
  g_font[s] = tov_gdi_font{};
}

void gdi_font_logfont(u32 h, LOGFONTA* lf) {
  const tov_gdi_font* f = font_of(h);
  *lf = LOGFONTA{};
  lf->lfHeight = -f->height;
  lf->lfWeight = f->weight;
  lf->lfItalic = f->italic ? 1 : 0;
  std::snprintf(lf->lfFaceName, sizeof lf->lfFaceName, "%.31s", f->face);
}

// Fonts are closed before the cached files are freed, because open fonts read from those bytes.
void gdi_font_reset() {
  for (tov_gdi_font& f : g_font) {
    tov_font_close(f.host);
    f = tov_gdi_font{};
  }
  tov_font_close(g_fallback.host);
  g_fallback = tov_gdi_font{};
  g_nadded = 0;
  g_nfot = 0;
  for (font_file& f : g_font_files) {
    tov_font_file_free(f.bytes);
    f = font_file{};
  }
}

// --- fonts ---------------------------------------------------------------------------------

u32 g_CreateFontIndirectA(u32 logfont) {
  if (!logfont || !gdi_span_ok(logfont, sizeof(LOGFONTA))) return kFallbackFont;
  LOGFONTA lf = guest_read<LOGFONTA>(logfont);
  // The guest's field may be filled to its last byte, so a terminator is forced before the name is
  // used as a string.
  lf.lfFaceName[31] = 0;
  if (win32hle_trace)
    std::fprintf(stderr,
                 "[gdi] CreateFontIndirectA(\"%s\", height %d, width %d, weight %d, italic %d, underline %d, "
                 "quality %d)\n",
                 lf.lfFaceName, lf.lfHeight, lf.lfWidth, lf.lfWeight, lf.lfItalic, lf.lfUnderline,
                 lf.lfQuality);
  return new_font(lf.lfHeight, lf.lfWeight, lf.lfItalic, lf.lfUnderline, lf.lfQuality, lf.lfFaceName);
}

u32 g_CreateFontA(i32 height, i32, i32, i32, i32 weight, u32 italic, u32 underline, u32, u32, u32, u32,
                  u32 quality, u32, u32 face) {
  // Arial is used only when no face pointer is given; an empty face string stays empty.
  char name[32] = "Arial";
  if (face) {
    std::memset(name, 0, sizeof name);
    // Checked byte by byte, so a short name near the end of readable memory still works. At most
    // 31 characters are taken and the cleared buffer supplies the terminator.
    for (u32 i = 0; i < 31 && gdi_span_ok(face + i, 1) && rd8(face + i); ++i)
      name[i] = static_cast<char>(rd8(face + i));
  }
  return new_font(height, weight, italic, underline, quality, name);
}

i32 g_AddFontResourceA(u32 name) {
  const char* n = guest_str(name);
  if (!n) return 0;
  char path[kHlePathMax] = {};
  bool found = false;
  // A resource name recorded by CreateScalableFontResourceA leads to its font file; any other name
  // is resolved as a path.
  for (u32 i = 0; i < g_nfot && !found; ++i) {
    if (strcasecmp(g_fot[i].name, n) == 0) {
      set_str(path, g_fot[i].path);
      found = true;
    }
  }
  if (!found && !hle_host_path(n, path, sizeof path)) {
    std::fprintf(stderr, "[gdi] AddFontResourceA(\"%s\"): no such file\n", n);
    return 0;
  }
  // Adding the same file twice succeeds without a second entry.
  for (u32 i = 0; i < g_nadded; ++i) {
    if (std::strcmp(g_added[i].path, path) == 0) return 1;
  }
  tov_font_initialize();
  const font_file* file = cached_file(path);
  // Opened at an arbitrary size, just to prove the file holds a font and to read its family name.
  tov_font_handle* probe = file ? tov_font_open(path, file->bytes, file->size, 12) : nullptr;
  if (!probe) {
    std::fprintf(stderr, "[gdi] AddFontResourceA(\"%s\"): no font in %s (%s)\n", n, path, tov_font_error());
    return 0;
  }
  if (g_nadded < 16 && std::strlen(path) < sizeof g_added[0].path) {
    added_font& a = g_added[g_nadded++];
    // The family name is reached through the probe, so it is copied before the probe is closed.
    set_str(a.family, tov_font_family(probe));
    set_str(a.path, path);
    std::fprintf(stderr, "[gdi] font \"%s\" from %s\n", a.family, a.path);
  }
  tov_font_close(probe);
  return 1;
}

i32 g_RemoveFontResourceA(u32) { return 1; }

// Writes no resource file: it records which font file the name stands for, and a later
// AddFontResourceA with that name finds it.
i32 g_CreateScalableFontResourceA(u32 hidden, u32 font_res, u32 font_file, u32 current_path) {
  const char* res = guest_str(font_res);
  const char* file = guest_str(font_file);
  const char* cur = guest_str(current_path);
  if (win32hle_trace)
    std::fprintf(stderr, "[gdi] CreateScalableFontResourceA(%u, \"%s\", \"%s\", \"%s\")\n", hidden,
                 res ? res : "", file ? file : "", cur ? cur : "");
  if (!res || !file) return 0;
  // As with an existing file on Windows, a second creation under the same name fails with a
  // file-exists error. Names compare without regard to case.
  for (u32 i = 0; i < g_nfot; ++i) {
    if (strcasecmp(g_fot[i].name, res) == 0) {
      hle_set_last_error(kErrorFileExists);
      return 0;
    }
  }
  if (g_nfot >= 16) return 0;
  char joined[kHlePathMax];
  // The directory is put in front only of a bare file name: "C:\Fonts" and "a.ttf" give
  // "C:\Fonts\a.ttf".
  if (cur && *cur && !std::strchr(file, '\\')) {
    std::snprintf(joined, sizeof joined, "%s\\%s", cur, file);
  } else {
    set_str(joined, file);
  }
  char path[kHlePathMax];
  // If the joined name does not resolve, the file name is tried by itself.
  if (!hle_host_path(joined, path, sizeof path) && !hle_host_path(file, path, sizeof path)) {
    std::fprintf(stderr, "[gdi] CreateScalableFontResourceA(\"%s\", \"%s\", \"%s\"): no such file\n", res,
                 file, cur ? cur : "");
    return 0;
  }
  // Refused before an entry is taken, since a shortened path would name a different file.
  if (std::strlen(path) >= sizeof g_fot[0].path) return 0;
  font_resource& r = g_fot[g_nfot++];
  set_str(r.name, res);
  set_str(r.path, path);
  return 1;
}

// --- text ----------------------------------------------------------------------------------

i32 g_TextOutA(u32 hdc, i32 x, i32 y, u32 text, i32 count) {
  tov_gdi_dc* dc = gdi_dc(hdc);
  // The blend works on the colour channels of 16-bit and 32-bit pixels; an 8-bit index has none to
  // mix.
  if (!dc || !dc->store.pixels || count <= 0 || (dc->store.bpp != 16 && dc->store.bpp != 32)) return 1;
  tov_gdi_font* f = dc_font(dc);
  if (!bind(f)) return 1;
  char buf[kMaxText + 1];
  const int n = copy_text(text, count, buf);
  if (n == 0) return 1;
  int w = 0, h = 0;
  // One coverage byte per pixel, w bytes to a row; the mask belongs to this call until
  // tov_font_free.
  u8* mask = tov_font_coverage(f->host, buf, n, f->mono, f->synthetic_bold, &w, &h);
  if (!mask) return 1;
  i64 ox = static_cast<i64>(x) + dc->vp_x - dc->win_x;
  i64 oy = static_cast<i64>(y) + dc->vp_y - dc->win_y;
  // Centre (6) contains the bit for right (2), so it must be tested first. With x = 100 and w =
  // 40, centred text starts at 80 and right-aligned text at 60.
  if ((dc->text_align & 6) == 6) {
    ox -= w / 2;
  } else if (dc->text_align & 2) {
    ox -= w;
  }
  // The same holds vertically: baseline (24) contains the bit for bottom (8). With y = 50, ascent
  // 12 and h = 16 the mask starts at 38 for baseline and 34 for bottom.
  if ((dc->text_align & 24) == 24) {
    oy -= tov_font_ascent(f->host);
  } else if (dc->text_align & 8) {
    oy -= h;
  }
  i32 vl, vt, vr, vb;
  if (gdi_visible(dc, &vl, &vt, &vr, &vb)) {
    const gdi_store& s = dc->store;
    const u32 fg = gdi_colour_value(s, dc->text_colour), bg = gdi_colour_value(s, dc->bk_colour);
    const bool opaque = dc->bk_mode == 2;
    // Cutting the mask box to the visible rectangle also keeps py - oy and px - ox inside the
    // mask, so its lookups need no test of their own.
    const i64 y0 = std::max<i64>(oy, vt), y1 = std::min<i64>(oy + h, vb);
    const i64 x0 = std::max<i64>(ox, vl), x1 = std::min<i64>(ox + w, vr);
    for (i64 py = y0; py < y1; ++py) {
      const u8* m = mask + (py - oy) * w;
      u8* row = gdi_row(s, static_cast<i32>(py));
      for (i64 px = x0; px < x1; ++px) {
        const u32 c = m[px - ox];
        // Opaque mode paints the whole mask box, mixing text and background colour. Otherwise
        // pixels without coverage are skipped and the rest blend with what is already there.
        if (opaque) {
          gdi_put(s, row, static_cast<i32>(px), mix(s, bg, fg, c));
        } else if (c) {
          gdi_put(s, row, static_cast<i32>(px), mix(s, gdi_get(s, row, static_cast<i32>(px)), fg, c));
        }
      }
    }
  }
  tov_font_free(mask);
  return 1;
}

i32 g_GetTextExtentPoint32A(u32 hdc, u32 text, i32 count, u32 size) {
  tov_gdi_font* f = dc_font(gdi_dc(hdc));
  // An estimate of 6 by 13 pixels a character, kept when no font can be opened or measured.
  SIZE out{6 * std::max(count, 0), 13};
  if (bind(f)) {
    if (count <= 0) {
      // An empty string has no width but still reports the font's line height.
      out = SIZE{0, tov_font_height(f->host)};
    } else {
      char buf[kMaxText + 1];
      const int n = copy_text(text, count, buf);
      int w = 0, h = 0;
      // Imitated bold widens each character by one pixel: 5 characters measured at 40 report 45.
      if (tov_font_measure(f->host, buf, &w, &h) == 0) out = SIZE{w + (f->synthetic_bold ? n : 0), h};
    }
  }
  if (size && gdi_span_ok(size, sizeof(SIZE))) guest_write(size, out);
  return 1;
}

i32 g_GetTextMetricsA(u32 hdc, u32 metrics) {
  if (!metrics || !gdi_span_ok(metrics, sizeof(TEXTMETRICA))) return 0;
  tov_gdi_font* f = dc_font(gdi_dc(hdc));
  TEXTMETRICA tm{};
  const int pt = point_size_of(f->height);
  if (bind(f)) {
    tm.tmAscent = tov_font_ascent(f->host);
    // The host descent is negated to give the positive distance Windows reports: ascent 12 and
    // host descent -3 make a height of 15.
    tm.tmDescent = -tov_font_descent(f->host);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    int w = 0, h = 0;
    // The width of "x" stands for the average and "W" for the maximum, each one pixel wider for
    // imitated bold.
    tm.tmAveCharWidth = (tov_font_measure(f->host, "x", &w, &h) == 0 ? w : 6) + f->synthetic_bold;
    tm.tmMaxCharWidth = (tov_font_measure(f->host, "W", &w, &h) == 0 ? w : 12) + f->synthetic_bold;
  } else {
    tm.tmHeight = 13;
    tm.tmAscent = 10;
    tm.tmDescent = 3;
    tm.tmAveCharWidth = 6;
    tm.tmMaxCharWidth = 12;
  }
  // The part of the cell height beyond the character size, never negative: height 15 at size 11
  // gives 4.
  tm.tmInternalLeading = tm.tmHeight - pt > 0 ? tm.tmHeight - pt : 0;
  // Weight 0 means "don't care" in Win32 and is reported as normal.
  tm.tmWeight = f->weight ? f->weight : 400;
  tm.tmOverhang = f->synthetic_bold;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 32;
  tm.tmLastChar = 255;
  tm.tmDefaultChar = 31;
  tm.tmBreakChar = 32;
  tm.tmItalic = static_cast<u8>(f->italic);
  tm.tmUnderlined = static_cast<u8>(f->underline);
  tm.tmPitchAndFamily = 39;
  guest_write(metrics, tm);
  return 1;
}
