// Small user32 services: the cursor, cursor images and bitmaps from resources or bitmap files,
// the one-entry text clipboard, registered window messages, rectangle arithmetic, case and OEM
// conversion, the formatting calls, a measuring-only DrawTextA and the dialog Tab order.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hle/gdi32/gdi.h"
#include "hle/user32/user32_periph.h"
#include "platform/file_io.h"
#include "platform/filesystem.h"
#include "runtime/guest_string.h"
#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/kernel32_file.h"
#include "runtime/memory.h"
#include "runtime/module.h"
#include "runtime/reset.h"
#include "runtime/win32_errors.h"

// Serves guest calls whose pointer arguments are guest addresses, checked before a rectangle or
// point is read or written. Bitmaps from files and from resources meet in bitmap_from_packed,
// which validates the header and fills a DIB section. Resource bytes come through
// user_resource_bytes, which the cursor loader uses too. The clipboard handle and the registered
// message names live here and are cleared on reset, while cursor position, count and records sit
// in shared globals. A failed resource load answers a fixed nonzero handle, but a failed file load
// answers 0.
void (*hle_cursor_hook)(int x, int y) = nullptr;

namespace {

// Fixed handles for loads that produce no real object. They lie below kCursorBase, so they never
// equal the handle of a loaded cursor, which is kCursorBase plus its index.
constexpr u32 kSystemCursor = 0x1C000002;
constexpr u32 kImageFailed = 0x1C000003;
constexpr u32 kBitmapFailed = 0x1C000004;
constexpr u32 kCursorBase = 0x1C100000;
constexpr u32 kRtCursor = 1, kRtBitmap = 2, kRtGroupCursor = 12;
constexpr u32 CF_TEXT = 1;
constexpr u32 kWindowMessages = 256;
constexpr u32 DT_CALCRECT = 0x400;
constexpr u32 LR_LOADFROMFILE = 0x10;
constexpr u32 kFormatBound = 1024;

// The handle last stored as CF_TEXT, 0 when the clipboard is empty. Only the handle is kept; the
// text behind it is neither copied nor freed here.
u32 g_clip = 0;
// An entry's index determines its message number, so entries must not move or be removed before a
// reset.
char g_winmsg[kWindowMessages][64];
u32 g_winmsg_n = 0;

void services_reset() {
  g_clip = 0;
  std::memset(g_winmsg, 0, sizeof g_winmsg);
  g_winmsg_n = 0;
}
TOV_ON_RESET(services_reset);

// Copies the bytes because the field may lie at an unaligned address. The value comes out in host
// byte order, so a little-endian host is assumed.
u32 le32(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}
u16 le16(const u8* p) {
  u16 v;
  std::memcpy(&v, p, 2);
  return v;
}

// A packed header-and-bits bitmap to a DIB section; `bits_at` is where the pixel bits lie
// (0: right behind the colour table). The handle, or 0.
u32 bitmap_from_packed(const u8* data, u32 size, u32 bits_at) {
  if (size < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER h;
  std::memcpy(&h, data, sizeof h);
  // Only the low 16 bits of these two fields are considered, so `header` is at most 65535.
  const u32 header = h.biSize & 0xFFFF;
  const u32 compression = h.biCompression & 0xFFFF;
  // A negative height is allowed and means rows stored top-down. Compression 0 is plain RGB and 3
  // is RGB with bit masks.
  if (header < 40 || h.biWidth <= 0 || h.biHeight == 0 || (compression != 0 && compression != 3)) return 0;
  u64 table = 0;
  // Without an explicit count the table has one 4-byte entry per possible pixel value: 8 bits give
  // 4 << 8 = 1024 bytes, 4 bits give 64. Deeper pixels have no table, but compression 3 adds three
  // 4-byte masks.
  if (h.biBitCount < 9) table = h.biClrUsed ? u64{h.biClrUsed} * 4 : u64{4} << h.biBitCount;
  if (compression == 3) table += 12;
  const u64 table_end = u64{header} + table;
  // A table running past the data is clamped to `size` here, which leaves bits_at below table_end,
  // so the next test refuses it.
  if (bits_at == 0) bits_at = table_end > size ? size : static_cast<u32>(table_end);
  if (bits_at < table_end || header > size) return 0;
  // Widened before negation, because the lowest 32-bit height has no positive 32-bit counterpart.
  const u64 rows = h.biHeight < 0 ? -static_cast<i64>(h.biHeight) : h.biHeight;
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 * 4 = 32 bytes
  // for 30 bytes of pixels.
  const u64 bytes = (static_cast<u64>(h.biWidth) * h.biBitCount + 31) / 32 * 4 * rows;
  // The first test keeps size - bits_at from wrapping below zero in the second.
  if (bits_at > size || bytes > size - bits_at) return 0;

  constexpr u32 kInfoBytes = 40 + 256 * 4 + 12;
  u8 info[kInfoBytes] = {};
  std::memcpy(info, data, 40);
  // A colour count above 256 would overrun `info`, so the copy is capped at the room left. The
  // pixels are not affected, since they are read from bits_at.
  const u64 copy = std::min<u64>({table, kInfoBytes - 40, size - header});
  std::memcpy(info + 40, data + header, copy);
  // Longer headers are cut to their first 40 bytes, so the size field must say 40 for the colour
  // table to be found right behind them.
  const u32 forty = 40;
  std::memcpy(info, &forty, 4);
  // The section call takes a guest address, so the header goes through scratch memory, which is
  // given back before any return below.
  const u32 mark = hle_scratch_mark();
  const u32 at = hle_scratch_copy(info, sizeof info);
  void* store = nullptr;
  const u32 bitmap = at ? hle_gdi_dib_section(at, &store) : 0;
  hle_scratch_release(mark);
  if (bitmap == 0 || store == nullptr) return 0;
  // Rows are copied in file order. The section was made from the same signed height, so the
  // orientation agrees.
  std::memcpy(store, data + bits_at, bytes);
  return bitmap;
}

// The whole file in a new std::malloc block; 0, or -1 when it cannot be read or exceeds 64 MB.
int read_file(const char* path, u8** data, u64* size) {
  const int fd = tov_file_open(path, TOV_OPEN_READ);
  if (fd < 0) return -1;
  tov_file_status st{};
  u8* buf = nullptr;
  u64 n = 0;
  int status = -1;
  // One spare byte is allocated and requested so that growth shows: a 100-byte file asks for 101,
  // and receiving 101 fails the read. It also keeps an empty file from asking for a zero-byte
  // block.
  if (tov_file_stat(fd, &st) == 0 && st.size <= (64u << 20) &&
      (buf = static_cast<u8*>(std::malloc(st.size + 1)))) {
    for (;;) {
      const i64 got = tov_file_read(fd, buf + n, st.size + 1 - n);
      if (got < 0 && tov_fs_error() == TOV_FS_INTERRUPTED) continue;
      // Only a read of 0 bytes, the end of the file, counts as success; every other way out leaves
      // status at -1 and the block is freed.
      if (got <= 0) {
        status = got == 0 ? 0 : -1;
        break;
      }
      n += static_cast<u64>(got);
      if (n > st.size) break;  // it grew while being read
    }
  }
  tov_file_close(fd);
  if (status != 0) {
    std::free(buf);
    return -1;
  }
  *data = buf;
  *size = n;
  return 0;
}

// A bitmap file: the 14-byte file header, then a packed bitmap with its bits at the offset.
u32 load_bitmap(u32 name) {
  char* guest_path = user_guest_strdup(name);
  char host[kHlePathMax] = "";
  u32 result = 0;
  if (guest_path && std::strlen(guest_path) < kHlePathMax && hle_host_path(guest_path, host, sizeof host)) {
    u8* file = nullptr;
    u64 size = 0;
    if (read_file(host, &file, &size) == 0) {
      // The offset at byte 10 counts from the start of the file, so 14 is subtracted: 54 becomes
      // 40, right behind a plain header. Requiring at least 14 prevents a wrap, and exactly 14
      // becomes 0, which selects the place behind the colour table.
      if (size > 54 && size < 0x80000000u && file[0] == 'B' && file[1] == 'M' && le32(file + 10) < size &&
          le32(file + 10) >= 14)
        result = bitmap_from_packed(file + 14, static_cast<u32>(size - 14), le32(file + 10) - 14);
      std::free(file);
    }
  }
  if (hle_filetrace())
    std::fprintf(stderr, "[file] LoadImageA \"%s\" -> 0x%08X\n", guest_path ? guest_path : "", result);
  std::free(guest_path);
  return result;
}

// A bitmap resource as a DIB section; 0 when missing or malformed.
u32 resource_bitmap(u32 module, u32 name) {
  u32 size = 0;
  const u8* data = user_resource_bytes(module, name, kRtBitmap, &size);
  return data && size >= 40 ? bitmap_from_packed(data, size, 0) : 0;
}

// On failure *r is left untouched, so callers that go on regardless must initialise it first.
bool rect_at(u32 at, RECT* r) {
  if (at == 0 || !guest_span_ok(at, sizeof(RECT))) return false;
  *r = guest_read<RECT>(at);
  return true;
}

// A null or out-of-range address is skipped silently, which is why the rectangle setters can still
// answer 1.
void put_rect(u32 at, const RECT& r) {
  if (at != 0 && guest_span_ok(at, sizeof(RECT))) guest_write(at, r);
}

// Converts the string at `at` in place, up to its terminator or the end of guest memory.
void convert_string(u32 at, bool upper) {
  // Only ASCII letters change; bytes from 0x80 up pass through unaltered.
  for (u32 a = at; guest_span_ok(a, 1); ++a) {
    const u8 c = rd8(a);
    if (c == 0) break;
    if (upper && c >= 'a' && c <= 'z') wr8(a, c - 32);
    if (!upper && c >= 'A' && c <= 'Z') wr8(a, c + 32);
  }
}

u32 convert_char(u32 value, bool upper) {
  if (upper && value >= 'a' && value <= 'z') return value - 32;
  if (!upper && value >= 'A' && value <= 'Z') return value + 32;
  return value;
}

// Formats into a host array first and copies only when the text and its terminator fit in guest
// memory, so a refused buffer stays unwritten.
u32 format_into(u32 buffer, u32 format, u32 args) {
  char* fmt = user_guest_strdup(format);
  if (!fmt) return 0;
  char out[kFormatBound];
  const u32 n = hle_guest_format(out, sizeof out, fmt, args);
  std::free(fmt);
  if (!guest_span_ok(buffer, n + 1)) return 0;
  guest_copy_in(buffer, out, n + 1);
  return n;
}

}  // namespace

// The result points straight into guest memory and must not be freed. *size has meaning only when
// the result is not null.
const u8* user_resource_bytes(u32 module, u32 name, u32 type, u32* size) {
  const u32 res = hle_find_resource(module, name, type);
  if (res == 0) return nullptr;
  const u32 data = hle_resource_data(module, res, size);
  if (data == 0 || !guest_span_ok(data, *size)) return nullptr;
  return guest_host(data);
}

// --- cursor ------------------------------------------------------------------------------------
u32 u_GetCursorPos(u32 point) {
  if (point && guest_span_ok(point, sizeof(POINT))) guest_write(point, POINT{g_cursor_x, g_cursor_y});
  return 1;
}

u32 u_SetCursorPos(i32 x, i32 y) {
  g_cursor_x = x;
  g_cursor_y = y;
  // The position is stored first, so a hook that reads the globals sees the new one.
  if (hle_cursor_hook) hle_cursor_hook(x, y);
  return 1;
}

i32 u_ShowCursor(u32 show) { return show ? ++g_cursor_shown : --g_cursor_shown; }

u32 u_GetCursor() { return g_current_cursor; }

u32 u_SetCursor(u32 cursor) {
  const u32 old = g_current_cursor;
  g_current_cursor = cursor;
  return old;
}

u32 u_LoadCursorA(u32 module, u32 name) {
  // Names from 0x10000 up are string addresses; only integer resource ids are looked up.
  if (module == 0 || name >= 0x10000) return kSystemCursor;
  u32 size = 0;
  const u8* group = user_resource_bytes(module, name, kRtGroupCursor, &size);
  // A 6-byte group header and one 14-byte entry make 20 bytes. The entry's last word, at 18, is
  // the id of the image; later entries are not considered.
  if (!group || size < 20) return kSystemCursor;
  const u8* image = user_resource_bytes(module, le16(group + 18), kRtCursor, &size);
  // 308 bytes are a 4-byte hot spot, a 40-byte header, 8 bytes of colours and two 128-byte masks,
  // which puts the masks at 52 and 180.
  if (!image || size < 308) return kSystemCursor;
  // The stored height is 64 for a 32-row cursor because it counts both masks.
  if (static_cast<i32>(le32(image + 8)) != 32 || static_cast<i32>(le32(image + 12)) != 64 ||
      le16(image + 18) != 1)
    return kSystemCursor;
  if (g_ncursors >= kUserCursors) return kSystemCursor;
  tov_user_cursor& c = g_cursors[g_ncursors];
  c.handle = kCursorBase + g_ncursors;
  c.hot_x = le16(image);
  c.hot_y = le16(image + 2);
  // The image is stored bottom row first, so row 0 is taken from offset 52 + 4 * 31 = 176.
  for (u32 row = 0; row < 32; ++row) {
    std::memcpy(c.xor_mask + 4 * row, image + 52 + 4 * (31 - row), 4);
    std::memcpy(c.and_mask + 4 * row, image + 180 + 4 * (31 - row), 4);
  }
  ++g_ncursors;
  return c.handle;
}

// --- clipboard and registered messages ---------------------------------------------------------
u32 u_EmptyClipboard() {
  g_clip = 0;
  return 1;
}

u32 u_SetClipboardData(u32 format, u32 handle) {
  // Other formats are not kept, yet their handle is returned, which the guest reads as success.
  if (format == CF_TEXT) g_clip = handle;
  return handle;
}

u32 u_GetClipboardData(u32 format) { return format == CF_TEXT ? g_clip : 0; }

u32 u_RegisterWindowMessageA(u32 name) {
  if (name == 0) return 0;
  char* text = user_guest_strdup(name);
  if (!text) return 0;
  char cut[64];
  std::snprintf(cut, sizeof cut, "%s", text);
  std::free(text);
  // A name seen before gets its old number back. Names are compared after the cut, so two that
  // share their first 63 characters share a number.
  for (u32 i = 0; i < g_winmsg_n; ++i)
    if (std::strcmp(g_winmsg[i], cut) == 0) return kUserClassAtomBase + i;
  if (g_winmsg_n >= kWindowMessages) return 0;  // the table is full: no number to give
  std::memcpy(g_winmsg[g_winmsg_n], cut, sizeof cut);
  return kUserClassAtomBase + g_winmsg_n++;
}

// --- strings -----------------------------------------------------------------------------------
u32 u_CharUpperA(u32 value) {
  // A value below 0x10000 is a character itself, not an address, and the converted character is
  // the result.
  if (value < 0x10000) return convert_char(value, true);
  convert_string(value, true);
  return value;
}

u32 u_CharLowerA(u32 value) {
  if (value < 0x10000) return convert_char(value, false);
  convert_string(value, false);
  return value;
}

u32 u_CharToOemBuffA(u32 source, u32 destination, u32 length) {
  if (source == destination || source == 0 || destination == 0) return 1;
  // The bytes are copied unchanged, with no code page mapping; memmove allows the two ranges to
  // overlap.
  if (guest_span_ok(source, length) && guest_span_ok(destination, length))
    std::memmove(guest_host(destination), guest_host(source), length);
  return 1;
}

u32 u_OemToCharBuffA(u32 source, u32 destination, u32 length) {
  return u_CharToOemBuffA(source, destination, length);
}

u32 u_wsprintfA(u32 buffer, u32 format, u32 args) { return format_into(buffer, format, args); }

u32 u_wvsprintfA(u32 buffer, u32 format, u32 args) { return format_into(buffer, format, args); }

u32 u_DrawTextA(u32, u32 text, i32 count, u32 rect, u32 format) {
  if (count < 0) {
    char* copy = user_guest_strdup(text);
    count = copy ? static_cast<i32>(std::strlen(copy)) : 0;
    std::free(copy);
  }
  RECT r;
  if ((format & DT_CALCRECT) && rect_at(rect, &r)) {
    // Measures one line with 6 units per character and a height of 13: four characters at left 10,
    // top 20 give right 34, bottom 33.
    r.right = r.left + 6 * count;
    r.bottom = r.top + 13;
    put_rect(rect, r);
  }
  return 13;
}

// --- bitmaps -----------------------------------------------------------------------------------
u32 u_LoadBitmapA(u32 module, u32 name) {
  const u32 bitmap = resource_bitmap(module, name);
  return bitmap ? bitmap : kBitmapFailed;
}

u32 u_LoadImageA(u32 module, u32 name, u32 type, i32, i32, u32 flags) {
  // Type 0 is a bitmap, the only kind loaded here.
  if (type != 0) return kImageFailed;
  if (flags & LR_LOADFROMFILE) {
    const u32 bitmap = load_bitmap(name);
    // A file that is no valid bitmap answers 0 with a last error, never a partial image.
    if (bitmap == 0) hle_set_last_error(kErrorFileInvalid);
    return bitmap;
  }
  const u32 bitmap = resource_bitmap(module, name);
  return bitmap ? bitmap : kImageFailed;
}

// --- rectangles --------------------------------------------------------------------------------
u32 u_SetRect(u32 rect, i32 left, i32 top, i32 right, i32 bottom) {
  put_rect(rect, RECT{left, top, right, bottom});
  return 1;
}

u32 u_SetRectEmpty(u32 rect) {
  put_rect(rect, RECT{0, 0, 0, 0});
  return 1;
}

u32 u_CopyRect(u32 destination, u32 source) {
  RECT r;
  if (destination && rect_at(source, &r)) put_rect(destination, r);
  return 1;
}

u32 u_OffsetRect(u32 rect, i32 dx, i32 dy) {
  RECT r;
  if (rect_at(rect, &r)) put_rect(rect, RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
  return 1;
}

u32 u_InflateRect(u32 rect, i32 dx, i32 dy) {
  RECT r;
  if (rect_at(rect, &r)) put_rect(rect, RECT{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy});
  return 1;
}

u32 u_PtInRect(u32 rect, i32 x, i32 y) {
  RECT r;
  // Right and bottom are exclusive: with left 0 and right 10, x = 9 is inside and x = 10 is not.
  return rect_at(rect, &r) && r.left <= x && x < r.right && r.top <= y && y < r.bottom ? 1 : 0;
}

u32 u_EqualRect(u32 a, u32 b) {
  RECT ra, rb;
  return rect_at(a, &ra) && rect_at(b, &rb) && std::memcmp(&ra, &rb, sizeof ra) == 0 ? 1 : 0;
}

u32 u_IsRectEmpty(u32 rect) {
  RECT r;
  // An unreadable rectangle counts as empty.
  return !rect_at(rect, &r) || r.left >= r.right || r.top >= r.bottom ? 1 : 0;
}

u32 u_UnionRect(u32 destination, u32 a, u32 b) {
  // Zeroed because an unreadable source must count as empty. Both sources are read before the
  // write, so the destination may be one of them.
  RECT ra{}, rb{};
  rect_at(a, &ra);
  rect_at(b, &rb);
  // An empty source takes no part, as in Windows.
  const auto empty = [](const RECT& r) { return r.right <= r.left || r.bottom <= r.top; };
  const bool ea = empty(ra), eb = empty(rb);
  if (ea && eb) {
    put_rect(destination, RECT{0, 0, 0, 0});
    return 0;
  }
  if (ea || eb) {
    put_rect(destination, ea ? rb : ra);
    return 1;
  }
  put_rect(destination, RECT{std::min(ra.left, rb.left), std::min(ra.top, rb.top),
                             std::max(ra.right, rb.right), std::max(ra.bottom, rb.bottom)});
  return 1;
}

u32 u_IntersectRect(u32 destination, u32 a, u32 b) {
  RECT ra{}, rb{};
  rect_at(a, &ra);
  rect_at(b, &rb);
  const RECT r{std::max(ra.left, rb.left), std::max(ra.top, rb.top), std::min(ra.right, rb.right),
               std::min(ra.bottom, rb.bottom)};
  // Rectangles that only touch do not intersect: 0..10 and 10..20 give left = right = 10, so the
  // destination is zeroed and the answer is 0.
  const bool some = r.left < r.right && r.top < r.bottom;
  put_rect(destination, some ? r : RECT{0, 0, 0, 0});
  return some ? 1 : 0;
}

// --- dialog Tab order --------------------------------------------------------------------------
u32 u_GetNextDlgTabItem(u32 dialog, u32 control, u32 previous) {
  // With no dialog, or no tab stop found, the control passed in is the answer.
  const u32 next = dialog ? user_next_tab_stop(dialog, control, previous != 0, true) : 0;
  return next ? next : control;
}
