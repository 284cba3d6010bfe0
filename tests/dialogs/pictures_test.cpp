// The dialog pictures against the emulated GDI (palettes, device-dependent bitmaps, the
// transparent paint) and the two information dialog boxes against recorder doubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/dialogs/dialogs.h"
#include "game/platform/app_words.h"
#include "game/platform/settings.h"
#include "hle/shims/platform_shims.h"
#include "runtime/recomp.h"
#include "runtime/win32_records.h"
#include "support/game_kit.h"

namespace {

using tov_test::game_image;
using tov_test::shim_doubles;

constexpr u32 kDialog = 0x20020, kControl = 0x20030, kOldProc = 0x0E000010;

// A packed bitmap: header, `colours` table entries and the pixel rows (bottom-up).
std::vector<u8> packed_dib(i32 w, i32 h, u16 bits, u32 colours, u32 clr_used, const std::vector<u8>& rows,
                           const std::vector<u32>& table = {}) {
  BITMAPINFOHEADER hd{};
  hd.biSize = 40;
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biPlanes = 1;
  hd.biBitCount = bits;
  hd.biClrUsed = clr_used;
  // Sized whole up front: a growing insert makes GCC 12 warn falsely about the header copy.
  std::vector<u8> out(40 + 4 * colours + rows.size());
  std::memcpy(out.data(), &hd, 40);
  for (u32 i = 0; i < colours; ++i) {
    // Without a given table each entry gets distinct byte values: entry 1 is blue 3, green 2, red
    // 1. The palette test recomputes the same formula.
    const u32 c = i < table.size() ? table[i] : 0x00010203u * i;  // 0x00RRGGBB as RGBQUAD bytes
    std::memcpy(out.data() + 40 + 4 * i, &c, 4);
  }
  std::copy(rows.begin(), rows.end(), out.begin() + 40 + 4 * colours);
  return out;
}

// Gives each test an emulated GDI and a program image of its own. Tests add the resources they
// need and call install() themselves.
class Pictures : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Registered before any test body runs, because the bodies reach GDI through win32_call and
    // the doubles replace these same entries.
    tov_register_platform_shims();
    img_ = std::make_unique<game_image>();
  }
  std::unique_ptr<game_image> img_;
};

TEST_F(Pictures, PaletteTakesTheFullTableOfSmallDepthsAndNoneAboveEightBits) {
  // The 4-bit row claims 3 used colours and still expects 16: the count follows from the depth, 2
  // to the power of the bits, and not from biClrUsed.
  struct row {
    u16 bits;
    u32 clr_used;
    u32 count;
  } const rows[] = {{1, 0, 2}, {4, 3, 16}, {8, 0, 256}, {16, 0, 0}, {24, 0, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.bits);
    const std::vector<u8> dib = packed_dib(1, 1, r.bits, r.count, r.clr_used, {0, 0, 0, 0});
    const u32 at = scratch(static_cast<u32>(dib.size()));
    guest_copy_in(at, dib.data(), dib.size());
    const u32 count_out = scratch(4);
    const u32 palette = dialog_palette_from_dib(at, count_out);
    EXPECT_EQ(rd32(count_out), r.count);
    if (r.count == 0) {
      EXPECT_EQ(palette, 0u);
      continue;
    }
    ASSERT_NE(palette, 0u);
    const u32 entries = scratch(4 * r.count);
    ASSERT_EQ(win32_call<"GetPaletteEntries">(palette, 0, r.count, entries), r.count);
    for (u32 i = 0; i < r.count; ++i) {
      // The byte order changes on the way: the bitmap's table stores blue first, a palette entry
      // red first. Comparing by field name catches a plain copy.
      const PALETTEENTRY e = guest_read<PALETTEENTRY>(entries + 4 * i);
      const u32 c = 0x00010203u * i;  // blue, green, red bytes in the table
      EXPECT_EQ(e.peBlue, static_cast<u8>(c)) << i;
      EXPECT_EQ(e.peGreen, static_cast<u8>(c >> 8)) << i;
      EXPECT_EQ(e.peRed, static_cast<u8>(c >> 16)) << i;
    }
    win32_call<"DeleteObject">(palette);
  }
}

TEST_F(Pictures, MissingResourceGivesNoBitmapAndLeavesThePaletteWord) {
  img_->install();
  // A marker, to tell a word left alone from one set to 0.
  dialog_palette = 0x1234;
  EXPECT_EQ(dialog_draw_bitmap(app_instance.get(), 99, dialog_palette.addr), 0u);
  EXPECT_EQ(dialog_palette.get(), 0x1234u);
}

// The transparent paint: the key colour is the picture's top-left pixel, the masks are made
// and combined in the one order that lets the background show through the key pixels, and every
// work object is given back.
TEST_F(Pictures, KeyColourPaintMasksAndReleasesEverything) {
  // 24-bit rows (blue, green, red), bottom-up: bottom (green, key), top (key, red).
  img_->resource(2, 123,
                 packed_dib(2, 2, 24, 0, 0,
                            {0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, /* top */ 0xFF, 0, 0xFF, 0, 0, 0xFF, 0, 0}))
      .install();
  // Nonzero beforehand, so the 0 expected below must have been written by the call.
  dialog_palette = 0x99;
  dialog_bitmap = dialog_draw_bitmap(app_instance.get(), 123, dialog_palette.addr);
  ASSERT_NE(dialog_bitmap.get(), 0u);
  EXPECT_EQ(dialog_palette.get(), 0u);  // above 8 bits: none

  // A DC from the emulated GDI rather than an invented number, because the paint makes compatible
  // DCs and bitmaps from it.
  const u32 screen = win32_call<"GetDC">(0);
  shim_doubles d;
  // The number after each name is its count of arguments. BitBlt is answered and not carried out,
  // since the test looks at the order and operands of the blits and not at pixels.
  d.answer("BeginPaint", 2, screen).answer("EndPaint", 2, 1);
  // Answers 7 as the mode in force before the call, which the paint must put back at its end.
  d.replace("DcMode", 2, [](const std::vector<u32>&) { return 7u; });
  d.watch("CreateCompatibleDC", 1).watch("CreateCompatibleBitmap", 3).watch("CreateBitmap", 5);
  d.watch("SetBkColor", 2).answer("BitBlt", 9, 1).watch("DeleteObject", 1).watch("DeleteDC", 1);
  d.answer("SelectPalette", 3, 0).answer("RealizePalette", 1, 0);
  // The paint calls this routine through a pointer held in guest memory, so the slot needs the
  // address before the message is sent.
  wr32(dialog_dc_mode_slot, hle_resolve_required("DcMode"));

  // Message 15 is WM_PAINT.
  EXPECT_EQ(dialog_subclass_proc(kControl, 15, 0, 0), 0u);
  ASSERT_EQ(d.calls_of("SetBkColor").size(), 1u);
  // The rows are stored bottom-up, so the top-left pixel is the first one of the last row: FF, 00,
  // FF.
  EXPECT_EQ(d.calls_of("SetBkColor")[0].args[1] & 0xFFFFFF, 0xFF00FFu);  // the key, magenta
  const auto dcs = d.calls_of("CreateCompatibleDC");
  ASSERT_EQ(dcs.size(), 5u);
  ASSERT_EQ(d.calls_of("CreateBitmap").size(), 2u);
  // Width, height, one plane, one bit per pixel and no initial bits: a monochrome mask.
  EXPECT_EQ(d.calls_of("CreateBitmap")[0].args, (std::vector<u32>{2, 2, 1, 1, 0}));
  // The DCs in order of making: image, A, B, C (mono), D (mono).
  // The work DCs are read from the blits' operands.
  const auto blits = d.calls_of("BitBlt");
  ASSERT_EQ(blits.size(), 8u);
  // The first four blits each fill a different work DC, so their destinations name A to D. In
  // BitBlt's arguments 0 is the destination, 5 the source and 8 the raster operation.
  const u32 a = blits[0].args[0], b = blits[1].args[0], c = blits[2].args[0], dd = blits[3].args[0];
  const u32 image = blits[1].args[5];
  // C is 1 on key pixels and D is its inverse. ANDing C into A (the screen) keeps the background
  // there, ANDing D into B (the image) keeps the picture elsewhere, and the OR joins them. On a
  // key pixel B turns black, so A's background comes through. Only the last blit touches the
  // screen.
  struct want {
    u32 dst, src, rop;
  } const order[] = {{a, screen, 0xCC0020}, {b, image, 0xCC0020}, {c, image, 0xCC0020},
                     {dd, image, 0x330008}, {a, c, 0x8800C6},     {b, dd, 0x8800C6},
                     {a, b, 0xEE0086},      {screen, a, 0xCC0020}};
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(blits[i].args[0], order[i].dst);
    EXPECT_EQ(blits[i].args[5], order[i].src);
    EXPECT_EQ(blits[i].args[8], order[i].rop);
    EXPECT_EQ(blits[i].args[3], 2u);
    EXPECT_EQ(blits[i].args[4], 2u);
  }
  EXPECT_EQ(d.calls_of("DeleteObject").size(), 4u);
  // As many as were created above. The picture outlives the paint, and the dialogs delete it on
  // WM_DESTROY.
  EXPECT_EQ(d.calls_of("DeleteDC").size(), 5u);
  const auto modes = d.calls_of("DcMode");
  ASSERT_EQ(modes.size(), 2u);
  // The first call sets mode 1, the second restores the 7 answered by the double.
  EXPECT_EQ(modes[0].args, (std::vector<u32>{screen, 1}));
  EXPECT_EQ(modes[1].args, (std::vector<u32>{screen, 7}));
}

TEST_F(Pictures, NoBitmapPaintsNothingButBeginAndEnd) {
  img_->install();
  dialog_bitmap = 0;
  shim_doubles d;
  d.answer("BeginPaint", 2, 0x3000).answer("EndPaint", 2, 1).watch("GetObjectA", 3).answer("BitBlt", 9, 1);
  EXPECT_EQ(dialog_subclass_proc(kControl, 15, 0, 0), 0u);
  // The sequence has no BitBlt. EndPaint must still follow, because every BeginPaint needs its
  // match.
  EXPECT_EQ(d.sequence(), (std::vector<std::string>{"BeginPaint", "GetObjectA", "EndPaint"}));
}

TEST_F(Pictures, PaletteMessagesOfTheControlAndTheRest) {
  img_->install();
  // The messages are WM_ACTIVATE, WM_ERASEBKGND, WM_QUERYNEWPALETTE, WM_PALETTECHANGED twice, and
  // WM_MOUSEMOVE. For WM_PALETTECHANGED wparam is the window that caused it: the control ignores
  // its own change, as repainting for it could go on without end.
  struct row {
    u32 message, wparam, result;
    bool invalidates;
  } const rows[] = {{6, 0, 0, true},           {20, 0, 0, true},
                    {0x30F, 0, 1, true},       {0x311, kControl, 0, false},
                    {0x311, 0x99999, 1, true}, {0x200, 0, 0x55, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.message);
    // New doubles for each row, so the call counts start at zero.
    shim_doubles d;
    d.answer("InvalidateRect", 3, 1).answer("CallWindowProcA", 5, 0x55);
    dialog_saved_proc = kOldProc;
    EXPECT_EQ(dialog_subclass_proc(kControl, r.message, r.wparam, 0), r.result);
    EXPECT_EQ(d.calls_of("InvalidateRect").size(), r.invalidates ? 1u : 0u);
    // A message the procedure does not handle goes to the saved one with its arguments unchanged,
    // and that answer, 0x55, is returned.
    if (r.message == 0x200) {
      ASSERT_EQ(d.calls_of("CallWindowProcA").size(), 1u);
      EXPECT_EQ(d.calls_of("CallWindowProcA")[0].args, (std::vector<u32>{kOldProc, kControl, 0x200, 0, 0}));
    }
  }
}

class InfoDialogs : public Pictures {
 protected:
  void SetUp() override {
    // Must come first, since it creates img_, which the next lines use.
    Pictures::SetUp();
    img_->str(about_dialog_text, "About text");
    img_->install();
    app_instance = 0x400000;
    img_->str(dialog_info_text, "REG-42");
    // Only control 1047, the picture, exists; any other id gives no window.
    d_.replace("GetDlgItem", 2, [](const std::vector<u32>& a) { return a[1] == 1047 ? kControl : 0; });
    // SetWindowLongA returns the previous value, here the procedure that the dialog has to keep
    // for forwarding.
    d_.replace("SetWindowLongA", 3, [](const std::vector<u32>&) { return kOldProc; });
    // The item's text serves as a format string, into which the dialog puts dialog_info_text.
    d_.replace("GetDlgItemTextA", 4, [](const std::vector<u32>& a) {
      const char* s = "Serial %s";
      guest_copy_in(a[2], s, std::strlen(s) + 1);
      return static_cast<u32>(std::strlen(s));
    });
    d_.replace("SetDlgItemTextA", 3, [this](const std::vector<u32>& a) {
      texts_.push_back(std::to_string(a[1]) + "=" + guest_str(a[2]));
      return 1u;
    });
    // The formatter: %s only, enough for the texts here.
    d_.replace("wvsprintfA", 3, [](const std::vector<u32>& a) {
      std::string out;
      // The argument list is a guest address: each %s takes the next 32-bit word there as a string
      // pointer.
      u32 arg = a[2];
      for (const char* f = guest_str(a[1]); *f; ++f) {
        if (f[0] == '%' && f[1] == 's') {
          out += guest_str(rd32(arg));
          arg += 4;
          ++f;
        } else {
          out += *f;
        }
      }
      // The terminator is copied too, but the returned length leaves it out, as wvsprintfA does.
      guest_copy_in(a[0], out.c_str(), out.size() + 1);
      return static_cast<u32>(out.size());
    });
    d_.answer("EndDialog", 2, 1).answer("DeleteObject", 1, 1);
  }
  // Lives as long as the fixture, so its doubles stay in place while a test adds more of its own.
  shim_doubles d_;
  std::vector<std::string> texts_;
};

TEST_F(InfoDialogs, AboutInitSubclassesThePictureAndFillsItsTexts) {
  dialog_palette = 0x77;
  // Message 272 is WM_INITDIALOG.
  EXPECT_EQ(about_dialog_proc(kDialog, 272, 0, 0), 1u);
  EXPECT_EQ(dialog_bitmap.get(), 0u);  // no picture 123 in this image
  EXPECT_EQ(dialog_saved_proc.get(), kOldProc);
  const auto sub = d_.calls_of("SetWindowLongA");
  ASSERT_EQ(sub.size(), 1u);
  // 0xFFFFFFFC is -4, GWL_WNDPROC: the control's window procedure is replaced.
  EXPECT_EQ(sub[0].args, (std::vector<u32>{kControl, 0xFFFFFFFCu, kDialogSubclassProc}));
  EXPECT_EQ(texts_, (std::vector<std::string>{"1040=About text", "1041=Serial REG-42"}));
}

TEST_F(InfoDialogs, CommandsEndTheDialogsWithTheirValues) {
  // Message 273 is WM_COMMAND, with the button's id in wparam. Id 3 ends only the about box, with
  // 1, and id 4 ends neither, yet both procedures answer 1 in every row.
  struct row {
    u32 id;
    int about_end;  // -1: not ended
    int picture_end;
  } const rows[] = {{1, 0, 0}, {2, 0, 0}, {3, 1, -1}, {4, -1, -1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.id);
    d_.clear();
    EXPECT_EQ(about_dialog_proc(kDialog, 273, r.id, 0), 1u);
    EXPECT_EQ(picture_dialog_proc(kDialog, 273, r.id, 0), 1u);
    std::vector<std::vector<u32>> want;
    // The order matters: the about box was called first, so its EndDialog is expected first.
    if (r.about_end >= 0) want.push_back({kDialog, static_cast<u32>(r.about_end)});
    if (r.picture_end >= 0) want.push_back({kDialog, static_cast<u32>(r.picture_end)});
    std::vector<std::vector<u32>> got;
    for (const auto& c : d_.calls_of("EndDialog")) got.push_back(c.args);
    EXPECT_EQ(got, want);
  }
}

TEST_F(InfoDialogs, DestroyDeletesThePicturesOnce) {
  // Invented handles are enough, as the DeleteObject double only records them.
  dialog_bitmap = 0x501;
  dialog_palette = 0x502;
  EXPECT_EQ(picture_dialog_proc(kDialog, 2, 0, 0), 0u);
  EXPECT_EQ(dialog_bitmap.get(), 0u);
  EXPECT_EQ(dialog_palette.get(), 0u);
  // Message 2 is WM_DESTROY. Both dialogs share the two words; the first call cleared them, so the
  // second finds nothing to delete and the total stays at 2.
  EXPECT_EQ(about_dialog_proc(kDialog, 2, 0, 0), 0u);
  EXPECT_EQ(d_.calls_of("DeleteObject").size(), 2u);
}

TEST_F(InfoDialogs, PictureDialogStretchesOverItsClientArea) {
  // Two 3-byte pixels make 6 bytes, and the row is padded to 8 because bitmap rows end on a 32-bit
  // boundary.
  img_->resource(2, 125, packed_dib(2, 1, 24, 0, 0, {1, 2, 3, 4, 5, 6, 0, 0})).install();
  EXPECT_EQ(picture_dialog_proc(kDialog, 272, 0, 0), 1u);
  ASSERT_NE(dialog_bitmap.get(), 0u);
  EXPECT_EQ(dialog_palette.get(), 0u);  // 24 bits: no palette
  shim_doubles p;
  p.replace("GetClientRect", 2, [](const std::vector<u32>& a) {
    guest_write(a[1], RECT{0, 0, 320, 200});
    return 1u;
  });
  // The paint DC (0x3000) and the memory DC (0x3001) get different numbers, so the operands
  // checked below show which one was used where.
  p.answer("BeginPaint", 2, 0x3000).answer("EndPaint", 2, 1).answer("StretchBlt", 11, 1);
  p.answer("SelectPalette", 3, 0x600).answer("RealizePalette", 1, 0).answer("CreateCompatibleDC", 1, 0x3001);
  p.answer("SelectObject", 2, 0x700).answer("DeleteDC", 1, 1).answer("DcMode", 2, 3);
  wr32(dialog_dc_mode_slot, hle_resolve_required("DcMode"));
  EXPECT_EQ(picture_dialog_proc(kDialog, 15, 0, 0), 0u);
  const auto s = p.calls_of("StretchBlt");
  ASSERT_EQ(s.size(), 1u);
  // The 2 by 1 picture is stretched over the whole client area of 320 by 200, with a plain copy as
  // the raster operation.
  EXPECT_EQ(s[0].args, (std::vector<u32>{0x3000, 0, 0, 320, 200, 0x3001, 0, 0, 2, 1, 0xCC0020}));
  const auto sel = p.calls_of("SelectObject");
  ASSERT_EQ(sel.size(), 3u);
  EXPECT_EQ(sel[2].args, (std::vector<u32>{0x3000, 0x600}));  // the kept palette back
  // Palette messages of the dialog box itself: WM_ERASEBKGND answers 1 here.
  d_.answer("InvalidateRect", 3, 1);
  // The subclassed control answers 0 to this same message.
  EXPECT_EQ(picture_dialog_proc(kDialog, 20, 0, 0), 1u);
  EXPECT_EQ(picture_dialog_proc(kDialog, 0x311, kDialog, 0), 0u);
  EXPECT_EQ(picture_dialog_proc(kDialog, 0x311, 0x99, 0), 1u);
  // Two of the three messages invalidate: the erase and the palette change of another window. The
  // dialog's own change does not.
  EXPECT_EQ(d_.calls_of("InvalidateRect").size(), 2u);
  win32_call<"DeleteObject">(dialog_bitmap.get());
  dialog_bitmap = 0;
}

}  // namespace
