// Device contexts, objects, GetObjectA layouts, palettes, clipping and the window surface.
#include <array>

#include "fixture.h"
#include "runtime/hle.h"

namespace gdi_test {
namespace {

using Dc = GdiTest;

// Outlives a single test, so the test that uses it sets it to zero before installing count_hook.
int g_hook_calls;
void count_hook() { ++g_hook_calls; }

TEST_F(Dc, WindowDcsFollowTheSurface) {
  const u32 early = g_GetDC(0);  // made before any surface: no pixels yet
  ASSERT_NE(early, 0u);
  EXPECT_EQ(g_GetPixel(early, 0, 0), 0xFFFFFFFFu);

  guarded_store fb(8, 4, 16);
  hle_gdi_window_surface(fb.pixels(), 8, 4, fb.pitch, 16);
  // The two calls name different windows and get different handles, yet both DCs, and the one made
  // before the surface, must reach the same store.
  const u32 a = g_GetDC(0x1234), b = g_GetDC(0);
  EXPECT_NE(a, b);
  for (u32 dc : {early, a, b}) {
    g_SetPixel(dc, 1, 1, 0x0000FF);
    // A colour argument carries red in its low byte, while g_GetPixel answers the stored word:
    // 0x0000FF becomes red in the top five bits of 5-6-5, 0xF800.
    EXPECT_EQ(g_GetPixel(dc, 1, 1), 0xF800u);
  }
  void* px;
  int w, h, pitch, bpp;
  u32 seq0 = 0, seq1 = 0;
  ASSERT_EQ(hle_gdi_window_frame(&px, &w, &h, &pitch, &bpp, &seq0), 1);
  EXPECT_EQ(px, fb.pixels());
  // Folds both sizes into one number: 8 * 1000 + 4 = 8004.
  EXPECT_EQ(w * 1000 + h, 8004);
  EXPECT_EQ(pitch, fb.pitch);
  EXPECT_EQ(bpp, 16);

  // The touched report bumps the sequence and presents through the hook.
  g_hook_calls = 0;
  hle_gdi_window_hook = &count_hook;
  hle_gdi_window_touched();
  hle_gdi_window_frame(&px, &w, &h, &pitch, &bpp, &seq1);
  EXPECT_EQ(seq1, seq0 + 1);
  EXPECT_EQ(g_hook_calls, 1);
  // Drawing moves the sequence on; a blit onto the window also presents.
  const u32 mem = g_CreateCompatibleDC(0);
  g_SelectObject(mem, g_CreateCompatibleBitmap(0, 2, 2));
  g_BitBlt(a, 0, 0, 2, 2, mem, 0, 0, 0xCC0020);
  hle_gdi_window_frame(&px, &w, &h, &pitch, &bpp, &seq0);
  // seq0 is reused here as the newer reading. Creating and selecting the bitmap must not count as
  // drawing, so the blit alone accounts for the step of one.
  EXPECT_EQ(seq0, seq1 + 1);
  EXPECT_EQ(g_hook_calls, 2);

  // A new surface moves every window DC; removing it leaves them without pixels.
  guarded_store fb2(4, 4, 16);
  hle_gdi_window_surface(fb2.pixels(), 4, 4, fb2.pitch, 16);
  g_SetPixel(a, 3, 3, 0xFFFFFF);
  // The DC was fetched while the first surface was in place and is not fetched again; white packs
  // to 0xFFFF at 16 bits.
  EXPECT_EQ(fb2.at(3, 3), 0xFFFFu);
  hle_gdi_window_surface(nullptr, 0, 0, 0, 0);
  EXPECT_EQ(hle_gdi_window_frame(&px, &w, &h, &pitch, &bpp, nullptr), 0);
  EXPECT_EQ(g_GetPixel(a, 0, 0), 0xFFFFFFFFu);
  EXPECT_TRUE(fb.guards_intact() && fb2.guards_intact());

  EXPECT_EQ(g_ReleaseDC(0, a), 1);
  EXPECT_EQ(g_ReleaseDC(0, a), 1);  // already released
  // White is both the starting background and the answer for a bad handle, so this holds however a
  // released handle is treated.
  EXPECT_EQ(g_GetBkColor(a), 0xFFFFFFu);
}

TEST_F(Dc, StateCallsAnswerOldValuesAndNeutralOnesForBadHandles) {
  const u32 dc = g_CreateCompatibleDC(0);
  // Each setter answers the value it replaces, so the first call on a new DC shows the starting
  // state: black text, white background, mode 2 (opaque), alignment 0.
  EXPECT_EQ(g_SetTextColor(dc, 0x123456), 0u);
  EXPECT_EQ(g_GetTextColor(dc), 0x123456u);
  EXPECT_EQ(g_SetBkColor(dc, 1), 0xFFFFFFu);
  EXPECT_EQ(g_SetBkMode(dc, 1), 2);
  EXPECT_EQ(g_SetTextAlign(dc, 24), 0u);
  EXPECT_EQ(g_SetTextAlign(dc, 0), 24u);
  const u32 pt = hle_alloc_guest(8);
  g_SetViewportOrgEx(dc, 5, 6, 0);
  EXPECT_EQ(g_SetViewportOrgEx(dc, 1, 2, pt), 1);
  // Packs x and y into one decimal number: the replaced origin 5,6 reads as 56.
  EXPECT_EQ(rd32(pt) * 10 + rd32(pt + 4), 56u);
  g_SetWindowOrgEx(dc, 10, 20, 0);
  const u32 pts = guest_record(std::array<POINT, 2>{POINT{0, 0}, POINT{3, 4}});
  g_DPtoLP(dc, pts, 2);
  // Logical is device minus viewport origin plus window origin: x of the first point is 0 - 1 + 10
  // = 9. Points take 8 bytes, so offset 12 is the second point's y, 4 - 2 + 20 = 22.
  EXPECT_EQ(static_cast<i32>(rd32(pts)), 9);
  EXPECT_EQ(static_cast<i32>(rd32(pts + 12)), 22);

  const u32 bad = 0x0DC10000 + 4095;
  EXPECT_EQ(g_SetTextColor(bad, 5), 0u);
  EXPECT_EQ(g_GetBkColor(bad), 0xFFFFFFu);
  EXPECT_EQ(g_GetBkMode(bad), 2);
  // A non-zero value is planted so that the 0 read back proves the call wrote the old position
  // even for a bad handle.
  wr32(pt, 7);
  g_MoveToEx(bad, 1, 1, pt);
  EXPECT_EQ(rd32(pt), 0u);
  EXPECT_EQ(g_SaveDC(bad), 0);
  EXPECT_EQ(g_RestoreDC(bad, -1), 0);
  // The neutral answer for a font is the stock font's handle, the same one g_GetStockObject(13)
  // gives.
  EXPECT_EQ(g_SelectObject(bad, 0x0DF10003), 0x0DF10400u);
}

TEST_F(Dc, StockObjectsAreCachedAndNeverDeleted) {
  const u32 white = g_GetStockObject(0);
  EXPECT_EQ(g_GetStockObject(0), white);
  EXPECT_EQ(g_GetStockObject(13), 0x0DF10400u);
  EXPECT_EQ(g_GetStockObject(20), 0u);
  // Deleting a stock object reports success but leaves it alive, as the unchanged handle and the
  // record read below show.
  EXPECT_EQ(g_DeleteObject(white), 1);
  EXPECT_EQ(g_GetStockObject(0), white);
  const u32 lb = hle_alloc_guest(sizeof(LOGBRUSH));
  EXPECT_EQ(g_GetObjectA(white, 12, lb), 12);
  EXPECT_EQ(guest_read<LOGBRUSH>(lb).lbColor, 0xFFFFFFu);
  EXPECT_EQ(g_GetObjectA(g_GetStockObject(5), 12, lb), 12);
  EXPECT_EQ(guest_read<LOGBRUSH>(lb).lbStyle, 1u);  // hollow

  const u32 sys = g_GetSysColorBrush(5);
  EXPECT_EQ(g_GetSysColorBrush(5), sys);
  EXPECT_EQ(g_DeleteObject(sys), 1);
  EXPECT_EQ(g_GetObjectA(sys, 12, lb), 12);
}

TEST_F(Dc, SelectObjectAnswersThePreviousObjectOfItsKind) {
  const u32 dc = g_CreateCompatibleDC(0);
  const u32 white = g_GetStockObject(0), black_pen = g_GetStockObject(7);
  const u32 br = g_CreateSolidBrush(0x11), br2 = g_CreateSolidBrush(0x22);
  EXPECT_EQ(g_SelectObject(dc, br), white);
  EXPECT_EQ(g_SelectObject(dc, br2), br);
  EXPECT_EQ(g_SelectObject(dc, g_CreatePen(0, 1, 0)), black_pen);
  const u32 bm = g_CreateCompatibleBitmap(dc, 2, 2);
  const u32 first = g_SelectObject(dc, bm);  // the DC's own 1x1 bitmap, never a brush
  const u32 bitmap_record = hle_alloc_guest(sizeof(BITMAP));
  ASSERT_EQ(g_GetObjectA(first, sizeof(BITMAP), bitmap_record), static_cast<i32>(sizeof(BITMAP)));
  EXPECT_EQ(guest_rec<BITMAP>(bitmap_record)->bmWidth, 1);
  EXPECT_EQ(guest_rec<BITMAP>(bitmap_record)->bmHeight, 1);
  // A fresh memory DC hands back the same handle, so the default bitmap is shared between DCs and
  // not made for each one.
  EXPECT_EQ(g_SelectObject(g_CreateCompatibleDC(0), g_CreateCompatibleBitmap(dc, 1, 1)), first);
  EXPECT_EQ(g_SelectObject(dc, g_CreateCompatibleBitmap(dc, 1, 1)), bm);
  // Palettes and regions are not selected this way.
  const u32 pal = g_CreatePalette(0);
  // The DC holds br2 at this point, so white is a fixed neutral answer and not the brush selected.
  // The 0 from g_RealizePalette then shows that the palette was not taken.
  EXPECT_EQ(g_SelectObject(dc, pal), white);
  EXPECT_EQ(g_RealizePalette(dc), 0u);
  EXPECT_EQ(g_SelectObject(dc, 0x0DF10005), 0x0DF10400u);
  EXPECT_EQ(g_SelectObject(dc, 0x0DF10400), 0x0DF10005u);
}

TEST_F(Dc, TheUsualSelectAndRestoreRoundFreesEveryBitmap) {
  const u32 dc = g_CreateCompatibleDC(0);
  for (int round = 0; round < 10000; ++round) {
    const u32 bm = g_CreateCompatibleBitmap(dc, 4, 4);
    ASSERT_NE(bm, 0u) << "round " << round;
    const u32 old = g_SelectObject(dc, bm);
    g_SetPixel(dc, 1, 1, 0x123456);
    // The old bitmap must go back first: g_DeleteObject refuses a bitmap that is still selected,
    // and the next line would fail.
    ASSERT_EQ(g_SelectObject(dc, old), bm);
    ASSERT_EQ(g_DeleteObject(bm), 1) << "round " << round;
  }
  // The default bitmap itself outlives a DeleteObject.
  const u32 old = g_SelectObject(dc, g_CreateCompatibleBitmap(dc, 1, 1));
  EXPECT_EQ(g_DeleteObject(old), 1);
  EXPECT_EQ(g_SelectObject(g_CreateCompatibleDC(0), g_CreateCompatibleBitmap(dc, 1, 1)), old);
}

TEST_F(Dc, DeletingASelectedBitmapIsRefused) {
  const u32 dc = g_CreateCompatibleDC(0);
  const u32 bm = g_CreateBitmap(2, 2, 1, 32, 0);
  g_SelectObject(dc, bm);
  EXPECT_EQ(g_DeleteObject(bm), 0);
  g_SetPixel(dc, 0, 0, 0x0000FF);  // still drawable
  EXPECT_EQ(g_GetPixel(dc, 0, 0), 0xFF0000u);
  g_SelectObject(dc, g_CreateBitmap(1, 1, 1, 32, 0));
  EXPECT_EQ(g_DeleteObject(bm), 1);
  // With a null buffer the call answers the record size, 24 for a live bitmap, so 0 means the
  // handle is gone.
  EXPECT_EQ(g_GetObjectA(bm, 24, 0), 0);
}

TEST_F(Dc, RestoreDcNeverBringsBackAGoneStore) {
  guarded_store fb(4, 4, 16), fb2(4, 4, 16);
  hle_gdi_window_surface(fb.pixels(), 4, 4, fb.pitch, 16);
  const u32 win = g_GetDC(0);
  EXPECT_EQ(g_RestoreDC(win, -1), 1);  // nothing saved: nothing changes
  g_SetTextColor(win, 7);
  ASSERT_EQ(g_SaveDC(win), 1);
  g_SetTextColor(win, 9);
  // Swapping the surface between save and restore makes the snapshot stale: its text colour must
  // return, its pixel store must not.
  hle_gdi_window_surface(fb2.pixels(), 4, 4, fb2.pitch, 16);
  EXPECT_EQ(g_RestoreDC(win, -1), 1);
  EXPECT_EQ(g_GetTextColor(win), 7u);
  g_SetPixel(win, 0, 0, 0xFFFFFF);
  EXPECT_EQ(fb2.at(0, 0), 0xFFFFu);  // the current surface, not the saved one
  EXPECT_EQ(fb.at(0, 0), 0u);

  // A snapshot naming a deleted bitmap is dropped.
  const u32 mem = g_CreateCompatibleDC(0);
  const u32 bm = g_CreateCompatibleBitmap(0, 2, 2), other = g_CreateCompatibleBitmap(0, 2, 2);
  g_SelectObject(mem, bm);
  g_SetTextColor(mem, 3);
  g_SaveDC(mem);
  g_SelectObject(mem, other);
  g_SetTextColor(mem, 4);
  // Allowed because bm is no longer selected; being named in a saved state does not keep it alive.
  g_DeleteObject(bm);
  g_CreateCompatibleBitmap(0, 2, 2);  // may take the freed slot
  EXPECT_EQ(g_RestoreDC(mem, -1), 1);
  // The restore reports 1 but changes nothing: colour 4 stays instead of the saved 3, and the
  // pixel set below lands in the bitmap still selected.
  EXPECT_EQ(g_GetTextColor(mem), 4u);
  g_SetPixel(mem, 1, 1, 0xFF);
  EXPECT_EQ(g_GetPixel(mem, 1, 1), 0xFF0000u);
  EXPECT_TRUE(fb.guards_intact() && fb2.guards_intact());
}

TEST_F(Dc, GetObjectRecordsByteForByte) {
  const u32 out = hle_alloc_guest(96);
  // LOGFONTA: the height's sign inverted, the face, everything else 0.
  LOGFONTA lf{};
  lf.lfHeight = -11;
  lf.lfWeight = 700;
  lf.lfItalic = 1;
  lf.lfWidth = 5;
  std::strcpy(lf.lfFaceName, "Courier New");
  const u32 font = g_CreateFontIndirectA(guest_record(lf));
  EXPECT_EQ(g_GetObjectA(font, 0, 0), 60);
  // The filler exposes bytes the call fails to write, and byte 60 must still hold it afterwards.
  guest_fill(out, 0xEE, 96);
  ASSERT_EQ(g_GetObjectA(font, 60, out), 60);
  std::array<u8, 60> want{};
  // Height -11 comes back as 11. Weight 700 is 0x2BC, so bytes 16 and 17 hold 0xBC and 0x02.
  // Italic and the face survive too, while the width of 5 set above is expected as 0.
  want[0] = 11;
  want[16] = 700 & 255;
  want[17] = 700 >> 8;
  want[20] = 1;
  std::memcpy(want.data() + 28, "Courier New", 11);
  std::array<u8, 60> got;
  guest_copy_out(got.data(), out, 60);
  EXPECT_EQ(got, want);
  EXPECT_EQ(rd8(out + 60), 0xEE);
  EXPECT_EQ(g_GetObjectA(font, 10, out), 10);  // cut to the buffer

  // LOGPEN.
  ASSERT_EQ(g_GetObjectA(g_CreatePen(2, 3, 0xABCDEF), 16, out), 16);
  // Style, width as a point whose y is 0, then the colour.
  const std::array<u32, 4> pen{2, 3, 0, 0xABCDEF};
  std::array<u32, 4> got_pen;
  guest_copy_out(got_pen.data(), out, 16);
  EXPECT_EQ(got_pen, pen);

  // BITMAP of an owned store: no bits address, never a DIBSECTION.
  const u32 bm = g_CreateBitmap(4, 4, 1, 24, 0);
  EXPECT_EQ(g_GetObjectA(bm, 84, 0), 24);
  ASSERT_EQ(g_GetObjectA(bm, 84, out), 24);
  // The 24-bit request is stored at 32 bits, so the pitch is 4 * 4 = 16. The fifth word packs two
  // 16-bit fields: planes 1 in the low half, 32 bits per pixel in the high half.
  const std::array<u32, 6> want_bm{0, 4, 4, 16, 1 | 32 << 16, 0};
  std::array<u32, 6> got_bm;
  guest_copy_out(got_bm.data(), out, 24);
  EXPECT_EQ(got_bm, want_bm);

  // DIBSECTION of a bottom-up 16-bit section in 5-6-5.
  struct {
    BITMAPINFOHEADER h;
    u32 masks[3];
  } bi{{40, 3, 10, 1, 16, 3, 0, 0, 0, 0, 0}, {0xF800, 0x07E0, 0x001F}};
  const u32 ppv = hle_alloc_guest(4);
  const u32 dib = g_CreateDIBSection(0, guest_record(bi), 0, ppv, 0, 0);
  ASSERT_NE(dib, 0u);
  ASSERT_EQ(g_GetObjectA(dib, 84, out), 84);
  const DIBSECTION ds = guest_read<DIBSECTION>(out);
  EXPECT_EQ(ds.dsBm.bmBits, rd32(ppv));
  // Three 16-bit pixels take 6 bytes, rounded up to a multiple of four: 8. Ten such rows give the
  // image size of 80 below, although the header passed in said 0.
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 8);
  EXPECT_EQ(ds.dsBmih.biHeight, 10);
  EXPECT_EQ(ds.dsBmih.biSizeImage, 80u);
  EXPECT_EQ(ds.dsBmih.biCompression, 3u);
  EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
  EXPECT_EQ(ds.dsBitfields[1], 0x07E0u);
  EXPECT_EQ(ds.dshSection + ds.dsOffset, 0u);
  bi.h.biHeight = -2;
  // Without the bit-field compression the masks still lying in the record are ignored, and 16 bits
  // means 5-5-5, whose red mask is 0x7C00.
  bi.h.biCompression = 0;
  const u32 td = g_CreateDIBSection(0, guest_record(bi), 0, ppv, 0, 0);
  ASSERT_EQ(g_GetObjectA(td, 84, out), 84);
  EXPECT_EQ(guest_read<DIBSECTION>(out).dsBmih.biHeight, -2);
  EXPECT_EQ(guest_read<DIBSECTION>(out).dsBitfields[0], 0x7C00u);
  // A buffer of 24 bytes gets just the BITMAP part, even for a DIB section.
  EXPECT_EQ(g_GetObjectA(td, 24, out), 24);

  EXPECT_EQ(g_GetObjectA(g_CreateRectRgn(0, 0, 1, 1), 16, out), 0);
  EXPECT_EQ(g_GetObjectA(0x0DB10000 + 8000, 16, out), 0);
}

TEST_F(Dc, Palettes) {
  struct {
    LOGPALETTE h;
    PALETTEENTRY e[3];
  } lp{{0x300, 3}, {{10, 0, 0, 4}, {0, 20, 0, 0}, {12, 0, 0, 0}}};
  const u32 pal = g_CreatePalette(guest_record(lp));
  u16 count = 0;
  const u32 out = hle_alloc_guest(1024);
  ASSERT_EQ(g_GetObjectA(pal, 2, out), 2);
  count = rd16(out);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(g_GetPaletteEntries(pal, 0, 3, out), 3u);
  EXPECT_EQ(rd32(out), 10u);  // flags dropped
  // Equally near entries: the lower index wins.
  EXPECT_EQ(g_GetNearestPaletteIndex(pal, 11), 0u);
  EXPECT_EQ(g_GetNearestPaletteIndex(pal, 0x001400), 1u);
  // Storing past the end keeps to the table and grows the count.
  EXPECT_EQ(g_SetPaletteEntries(pal, 250, 10, out), 6u);
  g_GetObjectA(pal, 2, out);
  EXPECT_EQ(rd16(out), 256);
  EXPECT_EQ(g_SetPaletteEntries(pal, 0, 0, out), 0u);
  EXPECT_EQ(g_GetPaletteEntries(pal, 255, 5, 0), 1u);
  EXPECT_EQ(g_ResizePalette(pal, 300), 1);
  const u32 dc = g_CreateCompatibleDC(0);
  EXPECT_EQ(g_SelectPalette(dc, pal, 0), 0u);
  // The resize to 300 answered 1, yet the palette still has 256 entries.
  EXPECT_EQ(g_RealizePalette(dc), 256u);
  EXPECT_EQ(g_GetNearestPaletteIndex(0x0DB10000 + 77, 0), 0u);
}

TEST_F(Dc, ClipRegions) {
  guarded_store s(4, 4, 32);
  const u32 dc = s.dc();
  // The answers are region kinds: 1 for an empty region, 2 for a single rectangle, and 0 for a bad
  // DC at the end.
  EXPECT_EQ(g_SelectClipRgn(dc, g_CreateRectRgn(2, 2, 2, 4)), 1);  // empty: clips everything
  g_SetPixel(dc, 2, 2, 0xFFFFFF);
  EXPECT_EQ(s.at(2, 2), 0u);
  EXPECT_EQ(g_SelectClipRgn(dc, 0), 2);
  g_SetPixel(dc, 2, 2, 0xFFFFFF);
  EXPECT_EQ(s.at(2, 2), 0xFFFFFFu);
  RECT r{1, 1, 3, 2};
  EXPECT_EQ(g_SelectClipRgn(dc, g_CreateRectRgnIndirect(guest_record(r))), 2);
  g_PatBlt(dc, 0, 0, 4, 4, 0x00FF0062);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(s.at(x, y) != 0, (y == 1 && x >= 1 && x < 3) || (x == 2 && y == 2));
  EXPECT_EQ(g_SelectClipRgn(0x0DC10000 + 999, 0), 0);
  EXPECT_TRUE(s.guards_intact());
}

// A reset ends every device context and object taken since the last one, however far up the
// tables they lie, and slots are handed out from the first again.
TEST_F(Dc, AResetEndsEverySlotTaken) {
  std::array<u32, 40> dcs{}, brushes{};
  for (u32& d : dcs) d = g_CreateCompatibleDC(0);
  for (u32& b : brushes) b = g_CreateSolidBrush(0x0000FF);
  // Leaves a free slot below used ones, so the reset must also cope with a gap in the table.
  ASSERT_EQ(g_DeleteDC(dcs[0]), 1);
  ASSERT_EQ(g_SetTextColor(dcs.back(), 0x123456), 0u);
  // Doubles as a test of life: a live DC answers 1, a dead one 0. The loops after the reset rely
  // on this, and on the record size for brushes.
  ASSERT_EQ(g_SaveDC(dcs.back()), 1);
  ASSERT_NE(g_GetObjectA(brushes.back(), 0, 0), 0);
  tov_reset_all();
  for (const u32 d : dcs) EXPECT_EQ(g_SaveDC(d), 0) << d;
  for (const u32 b : brushes) EXPECT_EQ(g_GetObjectA(b, 0, 0), 0) << b;
  std::array<u32, 40> again{};
  for (u32& d : again) d = g_CreateCompatibleDC(0);
  // Equal arrays mean the same handles in the same order, starting from the first slot. The text
  // colour below shows that a reused slot keeps nothing of its former state.
  EXPECT_EQ(again, dcs);
  EXPECT_EQ(g_GetTextColor(again.back()), 0u);
  EXPECT_EQ(g_CreateSolidBrush(0x00FF00), brushes[0]);
}

}  // namespace
}  // namespace gdi_test
