// Fonts and text with square-glyph test fonts (built with fontTools): at 10 px per em every glyph
// is a 7 x 7 square on whole pixels, 1 px from its cell's left edge and standing on the baseline.
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "fixture.h"
#include "platform/font.h"
#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "support/process.h"

namespace gdi_test {
namespace {

std::string python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

// The test font folder, TOV_FONT_DIR for the whole program: "Tahoma" regular (advance 10 px)
// and "Arial" bold (advance 12 px); no Liberation family, so lookups walk the candidate list.
// A separate file of family "Tov Square" (advance 10 px) serves AddFontResourceA.
struct font_folder : ::testing::Environment {
  std::unique_ptr<tov_test::temp_dir> dir;
  void SetUp() override {
    dir = std::make_unique<tov_test::temp_dir>();
    const std::string script = std::string(TOV_SOURCE_DIR) + "/tests/gdi/data/make_square_font.py";
    const struct {
      const char* file;
      const char* family;
      const char* style;
      const char* weight;
      const char* advance;
    } fonts[] = {{"fonts/tahoma.ttf", "Tahoma", "Regular", "400", "1000"},
                 {"fonts/arialbd.ttf", "Arial", "Bold", "700", "1200"},
                 {"game/square.ttf", "Tov Square", "Regular", "400", "1000"}};
    std::filesystem::create_directories(dir->file("fonts"));
    std::filesystem::create_directories(dir->file("game"));
    for (const auto& f : fonts)
      run({python(), script, dir->file(f.file), f.family, f.style, f.weight, f.advance});
    setenv("TOV_FONT_DIR", dir->file("fonts").c_str(), 1);
    tov_font_locate_reset();
  }
  static void run(const std::vector<std::string>& argv) {
    const tov_test::process_result r = tov_test::run_process(argv);
    ASSERT_EQ(r.status, 0) << argv[0] << ": " << r.err;
  }
};
font_folder* g_fonts = static_cast<font_folder*>(::testing::AddGlobalTestEnvironment(new font_folder));

using Text = GdiTest;

u32 text(const char* s) {
  const u32 a = hle_alloc_guest(static_cast<u32>(std::strlen(s) + 1));
  std::strcpy(guest_str_mut(a), s);
  return a;
}

u32 font(i32 height, const char* face, i32 weight = 400, u32 italic = 0, u32 quality = 0) {
  return g_CreateFontA(height, 0, 0, 0, weight, italic, 0, 0, 0, 0, 0, quality, 0, face ? text(face) : 0);
}

// '#' text colour, '.' background colour, ' ' anything else.
std::string picture(guarded_store& s, u32 fg, u32 bg) {
  std::string p;
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) p += s.at(x, y) == fg ? '#' : s.at(x, y) == bg ? '.' : ' ';
    p += '\n';
  }
  return p;
}

// Box of a 10 px line: 10 rows (ascent 8, descent 2); each glyph a 10 px cell.
TEST_F(Text, OpaqueBoxAndSquareGlyphsExactly) {
  guarded_store s(24, 12, 32);
  const u32 dc = s.dc();
  g_SelectObject(dc, font(-10, "Verdana"));
  g_SetTextColor(dc, 0x0000FF);
  g_SetBkColor(dc, 0x00FF00);
  ASSERT_EQ(g_TextOutA(dc, 1, 1, text("AB"), 2), 1);
  EXPECT_EQ(picture(s, 0xFF0000, 0x00FF00),
            "                        \n"
            " ....................   \n"
            " .#######...#######..   \n"
            " .#######...#######..   \n"
            " .#######...#######..   \n"
            " .#######...#######..   \n"
            " .#######...#######..   \n"
            " .#######...#######..   \n"
            " .#######...#######..   \n"
            " ....................   \n"
            " ....................   \n"
            "                        \n");
  EXPECT_TRUE(s.guards_intact());
}

// Where each alignment puts the ink of "A" (a 10 x 10 box) drawn at (15, 12).
TEST_F(Text, AlignmentModes) {
  struct mode {
    u32 align;
    int left, top;  // of the box
  } modes[] = {
      {0, 15, 12},        // TA_LEFT | TA_TOP
      {6, 10, 12},        // TA_CENTER: minus w / 2
      {2, 5, 12},         // TA_RIGHT
      {8, 15, 2},         // TA_BOTTOM: minus h
      {24, 15, 4},        // TA_BASELINE: minus the ascent
      {6 | 24, 10, 4},    // centred on the baseline
      {1 | 2 | 8, 5, 2},  // TA_UPDATECP is ignored
  };
  for (const mode& m : modes) {
    SCOPED_TRACE(m.align);
    guarded_store s(30, 24, 16);
    const u32 dc = s.dc();
    g_SelectObject(dc, font(-10, "Arial Narrow"));
    g_SetBkMode(dc, 1);
    g_SetTextColor(dc, 0xFFFFFF);
    g_SetTextAlign(dc, m.align);
    g_TextOutA(dc, 15, 12, text("A"), 1);
    int minx = 99, miny = 99, maxx = -1, maxy = -1;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x)
        if (s.at(x, y)) {
          EXPECT_EQ(s.at(x, y), 0xFFFFu);
          minx = std::min(minx, x), miny = std::min(miny, y), maxx = std::max(maxx, x),
          maxy = std::max(maxy, y);
        }
    EXPECT_EQ(minx, m.left + 1);
    EXPECT_EQ(maxx, m.left + 7);
    EXPECT_EQ(miny, m.top + 1);
    EXPECT_EQ(maxy, m.top + 7);
  }
}

TEST_F(Text, TransparentModeClippingAndOrigins) {
  guarded_store s(16, 8, 32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) s.set(x, y, 0x777777);
  const u32 dc = s.dc();
  g_SelectObject(dc, font(-10, "Arial"));  // regular Arial is absent: Tahoma serves
  g_SetTextColor(dc, 0x0000FF);
  g_SetBkMode(dc, 1);
  // Off the left and bottom edges, clipped to a region; origins move it.
  g_SetViewportOrgEx(dc, -3, 0, 0);
  g_SelectClipRgn(dc, g_CreateRectRgn(0, 0, 12, 6));
  g_TextOutA(dc, -2, 0, text("XYZ"), 3);
  EXPECT_EQ(picture(s, 0xFF0000, 0x777777),
            "................\n"
            "###...######....\n"
            "###...######....\n"
            "###...######....\n"
            "###...######....\n"
            "###...######....\n"
            "................\n"
            "................\n");
  // Wholly outside, on an 8-bit store, or with no count: nothing drawn, still 1.
  EXPECT_EQ(g_TextOutA(dc, 100, 100, text("A"), 1), 1);
  EXPECT_EQ(g_TextOutA(dc, 0, 0, text("A"), 0), 1);
  guarded_store grey(8, 8, 8);
  const u32 gdc = grey.dc();
  g_SelectObject(gdc, font(-10, "Arial"));
  EXPECT_EQ(g_TextOutA(gdc, 0, 0, text("A"), 1), 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(grey.at(x, y), 0u);
  EXPECT_TRUE(s.guards_intact() && grey.guards_intact());
}

// Partial coverage blends channel by channel in the store's layout: at 11 px per em the squares'
// edges fall inside pixels; the expected pixels come from the coverage mask itself.
TEST_F(Text, BlendingFollowsTheCoverageMask) {
  const char* path = hle_font_file("Verdana", 0, 0);
  ASSERT_NE(path, nullptr);
  ASSERT_TRUE(tov_font_initialize());
  tov_font_handle* h = tov_font_open(path, nullptr, 0, 11);
  ASSERT_NE(h, nullptr);
  tov_font_configure(h, 0, 0, 0);
  int w = 0, hh = 0;
  u8* mask = tov_font_coverage(h, "AB", 2, 0, 0, &w, &hh);
  ASSERT_NE(mask, nullptr);
  bool partial = false;
  for (int i = 0; i < w * hh; ++i) partial |= mask[i] > 0 && mask[i] < 255;
  EXPECT_TRUE(partial);
  const auto mix = [](u32 a, u32 b, u32 c, int bits) {
    u32 out = 0;
    for (int sh = 0; sh < 24; sh += 8) {
      const u32 x = a >> sh & 255, y = b >> sh & 255;
      out |= (c == 255 ? y : (x * (255 - c) + y * c) / 255) << sh;
    }
    (void)bits;
    return out;
  };
  for (int mode : {1, 2}) {
    guarded_store s(w + 2, hh + 2, 32);
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) s.set(x, y, 0x204060);
    const u32 dc = s.dc();
    g_SelectObject(dc, font(-11, "Verdana", 400, 0, 4));
    g_SetTextColor(dc, 0x30C0F0);  // 0x00F0C030 in the store
    g_SetBkColor(dc, 0x102030);
    g_SetBkMode(dc, mode);
    g_TextOutA(dc, 1, 1, text("AB"), 2);
    for (int y = 0; y < hh; ++y) {
      for (int x = 0; x < w; ++x) {
        const u32 c = mask[y * w + x];
        const u32 base = mode == 2 ? 0x302010u : 0x204060u;
        const u32 want = mode == 1 && c == 0 ? 0x204060u : mix(base, 0xF0C030, c, 8);
        ASSERT_EQ(s.at(x + 1, y + 1), want) << x << "," << y << " mode " << mode;
      }
    }
    EXPECT_EQ(s.at(0, 0), 0x204060u);
  }
  tov_font_free(mask);
  tov_font_close(h);
}

TEST_F(Text, SixteenBitColoursAndFiveFiveFive) {
  guarded_store s(10, 10, 16, true);
  const u32 dc = s.dib_dc(nullptr, 0, 1);
  g_SelectObject(dc, font(-10, "Verdana"));
  g_SetTextColor(dc, 0x0000FF);
  g_SetBkColor(dc, 0xFF0000);
  g_TextOutA(dc, 0, 0, text("A"), 1);
  EXPECT_EQ(s.at(1, 1), 0x7C00u);
  EXPECT_EQ(s.at(0, 0), 0x001Fu);
}

TEST_F(Text, ExtentsAndMetrics) {
  const u32 dc = g_CreateCompatibleDC(0);
  const u32 sz = hle_alloc_guest(8);
  g_SelectObject(dc, font(-10, "Verdana"));
  g_GetTextExtentPoint32A(dc, text("Hello"), 5, sz);
  EXPECT_EQ(guest_read<SIZE>(sz).cx, 50);
  EXPECT_EQ(guest_read<SIZE>(sz).cy, 10);
  g_GetTextExtentPoint32A(dc, text("Hello"), 0, sz);
  EXPECT_EQ(guest_read<SIZE>(sz).cx * 100 + guest_read<SIZE>(sz).cy, 10);
  // Point sizes: a positive height is a cell height (x 87 / 100), 0 the default 11.
  for (const auto& [height, px] :
       {std::pair{20, 17}, std::pair{0, 11}, std::pair{-13, 13}, std::pair{1, 11}}) {
    g_SelectObject(dc, font(height, "Verdana"));
    g_GetTextExtentPoint32A(dc, text("W"), 1, sz);
    EXPECT_EQ(guest_read<SIZE>(sz).cx, px) << height;
  }
  // The bold candidate of another family: Arial Bold, 12 px cells.
  g_SelectObject(dc, font(-10, "MS Sans Serif", 700));
  g_GetTextExtentPoint32A(dc, text("ab"), 2, sz);
  EXPECT_EQ(guest_read<SIZE>(sz).cx, 24);
  EXPECT_EQ(g_GetTextExtentPoint32A(dc, text("ab"), 2, sz), 1);

  const u32 tm = hle_alloc_guest(sizeof(TEXTMETRICA) + 4);
  wr32(tm + sizeof(TEXTMETRICA), 0xDEADBEEF);
  g_SelectObject(dc, font(-10, "Verdana", 0));
  ASSERT_EQ(g_GetTextMetricsA(dc, tm), 1);
  TEXTMETRICA m = guest_read<TEXTMETRICA>(tm);
  EXPECT_EQ(m.tmHeight, 10);
  EXPECT_EQ(m.tmAscent, 8);
  EXPECT_EQ(m.tmDescent, 2);
  EXPECT_EQ(m.tmInternalLeading, 0);
  EXPECT_EQ(m.tmAveCharWidth, 10);
  EXPECT_EQ(m.tmMaxCharWidth, 10);
  EXPECT_EQ(m.tmWeight, 400);
  EXPECT_EQ(m.tmItalic, 0);
  EXPECT_EQ(m.tmPitchAndFamily, 39);
  EXPECT_EQ(m.tmFirstChar * 1000 + m.tmLastChar, 32255);
  EXPECT_EQ(rd32(tm + sizeof(TEXTMETRICA)), 0xDEADBEEFu);
  // Without a font file (no italic face exists): the fixed metrics; a cell height of 20 is a
  // point size of 17, so no internal leading.
  g_SelectObject(dc, font(-20, "Verdana", 0, 1));
  g_GetTextMetricsA(dc, tm);
  m = guest_read<TEXTMETRICA>(tm);
  EXPECT_EQ(m.tmHeight * 100 + m.tmAscent * 10 + m.tmDescent, 1403);
  EXPECT_EQ(m.tmAveCharWidth * 100 + m.tmMaxCharWidth, 612);
  EXPECT_EQ(m.tmInternalLeading, 0);
  EXPECT_EQ(m.tmItalic, 1);
  g_SelectObject(dc, font(-9, "Verdana", 0, 1));
  g_GetTextMetricsA(dc, tm);
  EXPECT_EQ(guest_read<TEXTMETRICA>(tm).tmInternalLeading, 4);
  EXPECT_EQ(g_GetTextMetricsA(dc, 0), 0);
}

TEST_F(Text, FontLookupKeepsTheCandidateOrderAndStyles) {
  const std::string fonts = g_fonts->dir->file("fonts/");
  const auto file = [](const char* face, int bold, int italic) {
    const char* p = hle_font_file(face, bold, italic);
    return std::string(p ? p : "(none)");
  };
  EXPECT_EQ(file("Verdana", 1, 0), fonts + "arialbd.ttf");  // Liberation Sans, then Arial
  EXPECT_EQ(file("Courier New", 1, 0), "(none)");           // Liberation Mono, Courier New, Tahoma
  EXPECT_EQ(file("Times New Roman", 0, 0),
            fonts + "tahoma.ttf");           // Liberation Serif, Times New Roman, Tahoma
  EXPECT_EQ(file("Arial", 0, 1), "(none)");  // no italic face at all
  EXPECT_EQ(std::string(tov_font_locate("Tahoma", 0, 0)), fonts + "tahoma.ttf");
  // A font that cannot be bound draws nothing and measures with the fixed fallback.
  const u32 dc = g_CreateCompatibleDC(0);
  g_SelectObject(dc, font(-10, "Verdana", 400, 1));
  const u32 sz = hle_alloc_guest(8);
  g_GetTextExtentPoint32A(dc, text("abc"), 3, sz);
  EXPECT_EQ(guest_read<SIZE>(sz).cx * 100 + guest_read<SIZE>(sz).cy, 1813);
}

TEST_F(Text, RegisteredFontsAndResources) {
  hle_set_drive('Q', g_fonts->dir->file("game").c_str());
  EXPECT_EQ(g_AddFontResourceA(text("Q:\\NOPE.TTF")), 0);
  EXPECT_EQ(g_AddFontResourceA(0), 0);
  EXPECT_EQ(g_AddFontResourceA(text("Q:\\SQUARE.TTF")), 1);
  EXPECT_EQ(g_AddFontResourceA(text("q:\\square.ttf")), 1);  // once only
  EXPECT_EQ(std::string(hle_font_file("tov square", 1, 0)), g_fonts->dir->file("game/square.ttf"));
  // A registered font emboldens by drawing twice: one more pixel per character.
  const u32 dc = g_CreateCompatibleDC(0);
  g_SelectObject(dc, font(-10, "Tov Square", 700));
  const u32 sz = hle_alloc_guest(8);
  g_GetTextExtentPoint32A(dc, text("abc"), 3, sz);
  EXPECT_EQ(guest_read<SIZE>(sz).cx, 33);
  guarded_store s(14, 10, 32);
  const u32 sdc = s.dc();
  g_SelectObject(sdc, font(-10, "Tov Square", 700));
  g_SetBkMode(sdc, 1);
  g_SetTextColor(sdc, 0xFFFFFF);
  g_TextOutA(sdc, 0, 0, text("a"), 1);
  EXPECT_EQ(picture(s, 0xFFFFFF, 0).substr(15 * 2, 15), ".########.....\n");

  // Scalable font resources name a TrueType file for AddFontResourceA.
  EXPECT_EQ(g_CreateScalableFontResourceA(0, text("SQ.FOT"), text("SQUARE.TTF"), text("Q:\\")), 1);
  EXPECT_EQ(g_CreateScalableFontResourceA(0, text("sq.fot"), text("SQUARE.TTF"), text("Q:\\")), 0);
  EXPECT_EQ(hle_get_last_error(), 80u);
  EXPECT_EQ(g_CreateScalableFontResourceA(0, text("X.FOT"), text("MISSING.TTF"), text("Q:\\")), 0);
  EXPECT_EQ(g_CreateScalableFontResourceA(0, 0, text("A"), 0), 0);
  EXPECT_EQ(g_AddFontResourceA(text("SQ.FOT")), 1);
  EXPECT_EQ(g_RemoveFontResourceA(text("SQ.FOT")), 1);
}

TEST_F(Text, FontObjects) {
  LOGFONTA lf{};
  lf.lfHeight = 20;
  lf.lfUnderline = 1;
  std::strcpy(lf.lfFaceName, "Small Fonts");
  const u32 f = g_CreateFontIndirectA(guest_record(lf));
  EXPECT_NE(f, 0x0DF10400u);
  const u32 out = hle_alloc_guest(60);
  g_GetObjectA(f, 60, out);
  EXPECT_EQ(guest_read<LOGFONTA>(out).lfHeight, -20);
  EXPECT_EQ(g_DeleteObject(f), 1);
  g_GetObjectA(f, 60, out);  // a free slot reads the fallback font
  EXPECT_EQ(guest_read<LOGFONTA>(out).lfHeight, 11);
  EXPECT_STREQ(guest_read<LOGFONTA>(out).lfFaceName, "MS Sans Serif");
  EXPECT_EQ(g_CreateFontIndirectA(0), 0x0DF10400u);
  g_GetObjectA(font(-9, nullptr), 60, out);
  EXPECT_STREQ(guest_read<LOGFONTA>(out).lfFaceName, "Arial");
  EXPECT_EQ(g_DeleteObject(0x0DF10400), 1);
}

}  // namespace
}  // namespace gdi_test
