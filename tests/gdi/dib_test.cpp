// DIB sections read from BMP files that ImageMagick wrote, at every depth, bottom-up as written
// and top-down (rows reversed, height negated); ImageMagick's own decoding is the judge.
// StretchDIBits with pictures of every layout, and the creation errors.
#include <array>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "fixture.h"
#include "runtime/hle.h"
#include "support/process.h"

namespace gdi_test {
namespace {

// Builds seven BMPs of one picture with convert, then checks the GDI calls against convert's raw
// RGB decoding of the same files. bmp_files makes the files once before the tests run.
// picture_file loads one, splits it into header and rows and keeps the expected pixels, and its
// guest_info and guest_bits copies feed g_CreateDIBSection or g_StretchDIBits. The results land in
// a guarded_store, where same compares them pixel by pixel. The later tests use a small computed
// picture or bare headers instead, so that edge cases can be checked by hand.
const char* kConvert = "/usr/bin/convert";

// Holds the temporary folder for the whole run, since picture_file reads from it in each test. A
// fatal failure in SetUp makes gtest skip the tests.
struct bmp_files : ::testing::Environment {
  std::unique_ptr<tov_test::temp_dir> dir;
  void SetUp() override {
    dir = std::make_unique<tov_test::temp_dir>();
    const std::string src = dir->file("src.png");
    // The seed fixes the picture. A width of 23 leaves padding in the rows at every depth below
    // 32: 24 bits need 69 bytes, stored as 72, and 1 bit needs 3 bytes, stored as 4.
    run({kConvert, "-seed", "7", "-size", "23x9", "plasma:", src});
    const std::vector<std::vector<std::string>> variants = {
        {"-type", "bilevel", "BMP3:" + dir->file("d1.bmp")},
        {"-colors", "16", "-type", "palette", "-compress", "none", "BMP3:" + dir->file("d4.bmp")},
        {"-colors", "200", "-type", "palette", "-compress", "none", "BMP3:" + dir->file("d8.bmp")},
        {"-type", "truecolor", "-define", "bmp:subtype=RGB565", "BMP:" + dir->file("d16.bmp")},
        {"-type", "truecolor", "-define", "bmp:subtype=RGB555", "BMP:" + dir->file("d15.bmp")},
        {"-type", "truecolor", "BMP3:" + dir->file("d24.bmp")},
        {"-alpha", "set", "-channel", "A", "-evaluate", "set", "100%", "+channel", "-define",
         "bmp:subtype=ARGB8888", "BMP:" + dir->file("d32.bmp")},
    };
    for (const auto& v : variants) {
      std::vector<std::string> argv{kConvert, src};
      argv.insert(argv.end(), v.begin(), v.end());
      run(argv);
      // The output argument comes last in each variant, and its path follows the first colon,
      // whichever prefix (BMP or BMP3) stands before it.
      const std::string bmp = v.back().substr(v.back().find(':') + 1);
      // Raw output has no header or padding: three bytes per pixel, 23 x 9 x 3 = 621 in all.
      run({kConvert, bmp, "-depth", "8", "rgb:" + bmp + ".rgb"});
    }
  }
  // Returns void because ASSERT_EQ needs that; a failure reports the tool's own error text.
  static void run(const std::vector<std::string>& argv) {
    const tov_test::process_result r = tov_test::run_process(argv);
    ASSERT_EQ(r.status, 0) << argv[0] << ": " << r.err;
  }
};
// Registered during static initialisation, before the tests start. gtest owns the object and
// deletes it, so nothing here may.
bmp_files* g_bmps = static_cast<bmp_files*>(::testing::AddGlobalTestEnvironment(new bmp_files));

// A file that cannot be opened gives an empty vector, not an error.
std::vector<u8> slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(f), {});
}

// A BMP file as a BITMAPINFO and rows, optionally turned top-down.
struct picture_file {
  std::vector<u8> info;  // header, masks and colour table
  std::vector<u8> bits;
  // height stays positive for top-down pictures too; only the header inside info carries the sign.
  int width = 0, height = 0, bpp = 0, stride = 0;
  std::vector<u32> reference;  // 0x00RRGGBB, top row first
  picture_file(const std::string& name, bool top_down) {
    const std::vector<u8> file = slurp(g_bmps->dir->file(name));
    const std::vector<u8> rgb = slurp(g_bmps->dir->file(name + ".rgb"));
    u32 off;
    // The file header is 14 bytes long and holds the offset of the pixels at byte 10. Whatever
    // lies between the two is the info block, so longer headers and colour tables of any size come
    // along whole.
    std::memcpy(&off, file.data() + 10, 4);
    info.assign(file.begin() + 14, file.begin() + off);
    BITMAPINFOHEADER h;
    std::memcpy(&h, info.data(), sizeof h);
    width = h.biWidth;
    height = h.biHeight;
    bpp = h.biBitCount;
    // Rows are rounded up to 32 bits: at 4 bits, (23 x 4 + 31) / 32 = 3 words, or 12 bytes.
    stride = (width * bpp + 31) / 32 * 4;
    bits.assign(file.begin() + off, file.begin() + off + static_cast<long>(stride) * height);
    if (top_down) {
      h.biHeight = -height;
      std::memcpy(info.data(), &h, sizeof h);
      std::vector<u8> flipped(bits.size());
      // Moves whole strides, padding included. Row 0 of 9 takes row 8, so the picture itself stays
      // the same and reference serves both orientations.
      for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * stride],
                    &bits[static_cast<size_t>(height - 1 - y) * stride], static_cast<size_t>(stride));
      bits = flipped;
    }
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
      reference.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  }
  u32 guest_info() const {
    const u32 a = hle_alloc_guest(static_cast<u32>(info.size()));
    guest_copy_in(a, info.data(), info.size());
    return a;
  }
  u32 guest_bits() const {
    const u32 a = hle_alloc_guest(static_cast<u32>(bits.size()));
    guest_copy_in(a, bits.data(), bits.size());
    return a;
  }
};

using Dib = GdiTest;

// Pixels agree exactly, except that a 5-5-5 green field is widened through 6 bits (g << 1 |
// g >> 4, then 6 to 8), which may differ by up to 2 from a direct widening.
// 32-bit values move unchanged, the file's opaque alpha byte included.
bool same(u32 got, u32 want, const char* name) {
  // The file name selects the rule, so the names here must match those in kFiles.
  if (std::strcmp(name, "d32.bmp") == 0) return got == (want | 0xFF000000u);
  if (std::strcmp(name, "d15.bmp") != 0) return got == want;
  // The casts to int matter: an unsigned difference of -1 would wrap to a huge value and fail the
  // range check.
  const int dg = static_cast<int>(got >> 8 & 255) - static_cast<int>(want >> 8 & 255);
  return (got & 0xFF00FF) == (want & 0xFF00FF) && dg >= -2 && dg <= 2;
}

const char* kFiles[] = {"d1.bmp", "d4.bmp", "d8.bmp", "d16.bmp", "d15.bmp", "d24.bmp", "d32.bmp"};

TEST_F(Dib, SectionsOfEveryDepthAndOrientationMatchTheFiles) {
  for (const char* name : kFiles) {
    for (bool top_down : {false, true}) {
      SCOPED_TRACE(std::string(name) + (top_down ? " top-down" : " bottom-up"));
      const picture_file pic(name, top_down);
      // Must hold before the pixel loop, which indexes reference by y * width + x.
      ASSERT_EQ(pic.reference.size(), static_cast<size_t>(pic.width * pic.height));
      const u32 ppv = hle_alloc_guest(4);
      const u32 dib = g_CreateDIBSection(0, pic.guest_info(), 0, ppv, 0, 0);
      ASSERT_NE(dib, 0u);
      // The pixels are written only after the section exists, through the address it returned. The
      // blit below can therefore match only if that address is the section's live storage.
      guest_copy_in(rd32(ppv), pic.bits.data(), pic.bits.size());
      const u32 out = hle_alloc_guest(84);
      // 84 bytes is the full 32-bit DIBSECTION: BITMAP 24, header 40, masks 12, section handle 4
      // and offset 4.
      ASSERT_EQ(g_GetObjectA(dib, 84, out), 84);
      const DIBSECTION ds = guest_read<DIBSECTION>(out);
      EXPECT_EQ(ds.dsBm.bmBits, rd32(ppv));
      EXPECT_EQ(ds.dsBmih.biHeight, top_down ? -pic.height : pic.height);
      EXPECT_EQ(ds.dsBmih.biBitCount, pic.bpp);
      EXPECT_EQ(ds.dsBm.bmWidthBytes, pic.stride);

      const u32 mem = g_CreateCompatibleDC(0);
      g_SelectObject(mem, dib);
      // This store keeps sentinels around every row, so a blit that runs one pixel too far shows
      // up in guards_intact.
      guarded_store dst(pic.width, pic.height, 32);
      g_BitBlt(dst.dc(), 0, 0, pic.width, pic.height, mem, 0, 0, 0xCC0020);
      for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
          ASSERT_TRUE(same(dst.at(x, y), pic.reference[static_cast<size_t>(y * pic.width + x)], name))
              << x << "," << y << ": " << std::hex << dst.at(x, y);
      EXPECT_TRUE(dst.guards_intact());
      // Deletion is refused while a DC holds the bitmap; once the DC is gone, the same call
      // succeeds.
      EXPECT_EQ(g_DeleteObject(dib), 0);  // still selected
      g_DeleteDC(mem);
      EXPECT_EQ(g_DeleteObject(dib), 1);
    }
  }
}

TEST_F(Dib, StretchDIBitsTakesTheLayoutFromTheHeader) {
  for (const char* name : kFiles) {
    for (bool top_down : {false, true}) {
      SCOPED_TRACE(std::string(name) + (top_down ? " top-down" : " bottom-up"));
      const picture_file pic(name, top_down);
      // For the 23-pixel picture the store is 49 wide, and the doubled image fills columns 3 to
      // 48.
      guarded_store dst(2 * pic.width + 3, 2 * pic.height, 32);
      const int h = top_down ? -pic.height : pic.height;
      // Doubled both ways, 3 pixels in, the right edge cut by the store.
      ASSERT_EQ(g_StretchDIBits(dst.dc(), 3, 0, 2 * pic.width, 2 * pic.height, 0, 0, pic.width, h,
                                pic.guest_bits(), pic.guest_info(), 0, 0xCC0020),
                pic.height);
      for (int y = 0; y < dst.h; ++y)
        for (int x = 0; x < dst.w; ++x) {
          if (x < 3) {
            // The store starts out zeroed, so a nonzero pixel here means drawing began left of
            // column 3.
            ASSERT_EQ(dst.at(x, y), 0u) << x << "," << y;
            continue;
          }
          // Each source pixel covers a 2 x 2 block: columns 3 and 4 read source column 0, column
          // 48 reads 22.
          const u32 want = pic.reference[static_cast<size_t>((y / 2) * pic.width + (x - 3) / 2)];
          ASSERT_TRUE(same(dst.at(x, y), want, name)) << x << "," << y << ": " << std::hex << dst.at(x, y);
        }
      EXPECT_TRUE(dst.guards_intact());
    }
  }
}

// A 4 x 4 picture of distinct 32-bit pixels: value = 16 x row from the top + column.
struct small_picture {
  u32 bmi, bits;
  // bitcount and compression change only the header; the pixels are written as 32-bit values
  // regardless.
  small_picture(bool top_down, u32 bitcount = 32, u32 compression = 0) {
    const BITMAPINFOHEADER h{40, 4, top_down ? -4 : 4, 1, static_cast<u16>(bitcount), compression, 0, 0, 0,
                             0,  0};
    bmi = guest_record(h);
    bits = hle_alloc_guest(64);
    for (u32 r = 0; r < 4; ++r)
      for (u32 c = 0; c < 4; ++c) wr32(bits + 4 * ((top_down ? r : 3 - r) * 4 + c), 16 * r + c + 1);
  }
};

TEST_F(Dib, StretchDIBitsSourceRectangleClipsAndResults) {
  guarded_store dst(2, 2, 32);
  const u32 dc = dst.dc();
  // The source origin is the lower-left corner of a bottom-up picture, the upper-left of a
  // top-down one.
  small_picture up(false), down(true);
  // From the lower left, source (1, 0) sized 2 x 2 covers rows 2 and 3 from the top, so the
  // corners are 34 and 51. The top-down call below covers rows 0 and 1 and gives 2 and 19.
  EXPECT_EQ(g_StretchDIBits(dc, 0, 0, 2, 2, 1, 0, 2, 2, up.bits, up.bmi, 0, 0xCC0020), 2);
  EXPECT_EQ(dst.at(0, 0), 16u * 2 + 2);
  EXPECT_EQ(dst.at(1, 1), 16u * 3 + 3);
  EXPECT_EQ(g_StretchDIBits(dc, 0, 0, 2, 2, 1, 0, 2, 2, down.bits, down.bmi, 0, 0xCC0020), 2);
  EXPECT_EQ(dst.at(0, 0), 2u);
  EXPECT_EQ(dst.at(1, 1), 16u + 3);
  // A source rectangle partly outside the picture draws only what exists.
  dst.set(0, 0, 0xEEEEEE);
  // Destination column 0 maps to source column -1 and keeps its marker; column 1 maps to source
  // column 0, whose first pixel is 1.
  EXPECT_EQ(g_StretchDIBits(dc, 0, 0, 2, 2, -1, 0, 2, 2, down.bits, down.bmi, 0, 0xCC0020), 2);
  EXPECT_EQ(dst.at(0, 0), 0xEEEEEEu);
  EXPECT_EQ(dst.at(1, 0), 1u);
  // Nothing drawn answers 0: outside the store, empty sizes, unknown layouts, missing pointers.
  const struct {
    // INT_MIN is listed as a source height because it has no positive counterpart. The bmi of a
    // temporary small_picture stays usable, as the struct has no destructor and holds only guest
    // addresses.
    i32 xd, wd, hd, ws, hs;
    u32 bits, bmi;
  } none[] = {
      {5, 2, 2, 2, 2, down.bits, down.bmi},
      {0, 0, 2, 2, 2, down.bits, down.bmi},
      {0, 2, 2, 0, 2, down.bits, down.bmi},
      {0, 2, 2, 2, 0, down.bits, down.bmi},
      {0, 2, 2, 2, INT_MIN, down.bits, down.bmi},
      {0, 2, 2, 2, 2, 0, down.bmi},
      {0, 2, 2, 2, 2, down.bits, 0},
      {0, 2, 2, 2, 2, down.bits, small_picture(true, 8, 1).bmi},
      {0, 2, 2, 2, 2, down.bits, small_picture(true, 2).bmi},
  };
  for (const auto& n : none)
    EXPECT_EQ(g_StretchDIBits(dc, n.xd, 0, n.wd, n.hd, 0, 0, n.ws, n.hs, n.bits, n.bmi, 0, 0xCC0020), 0);
  EXPECT_TRUE(dst.guards_intact());

  // A DC without pixels draws into the host target, whose size the device reports.
  EXPECT_EQ(g_GetDeviceCaps(0, 8) * 1000 + g_GetDeviceCaps(0, 10), 640480);
  EXPECT_EQ(g_StretchDIBits(0, 0, 0, 2, 2, 0, 0, 4, 4, down.bits, down.bmi, 0, 0xCC0020), 0);
  std::array<u32, 6> target{};
  hle_gdi_set_target(target.data(), 3, 2);
  EXPECT_EQ(g_GetDeviceCaps(0, 8) * 1000 + g_GetDeviceCaps(0, 10), 3002);
  EXPECT_EQ(g_GetDeviceCaps(0, 12) * 100 + g_GetDeviceCaps(0, 14) * 10 + g_GetDeviceCaps(0, 24), 3210);
  // Halves the 4 x 4 picture, placed at x = 1. Entry 5 of the 3-wide target is (2, 1), one pixel
  // right and down from the placement, so it reads source (2, 2): 16 x 2 + 2 + 1 = 35.
  EXPECT_EQ(g_StretchDIBits(g_CreateCompatibleDC(0), 1, 0, 2, 2, 0, 0, 4, 4, down.bits, down.bmi, 0, 0), 4);
  EXPECT_EQ(target[1], 1u);
  EXPECT_EQ(target[5], 16u * 2 + 3);
  // The target is a local array, so it must be detached before the test returns.
  hle_gdi_set_target(nullptr, 0, 0);
}

TEST_F(Dib, CreationErrors) {
  // The last two sizes exceed 32-bit arithmetic: 0x10000 pixels of 4 bytes times 0x10000 rows is
  // 2^34, which would truncate to 0.
  struct bad {
    i32 width, height;
    u16 bits;
    u32 error;
  } cases[] = {
      {4, 4, 2, 87},
      {4, 0, 8, 87},
      {4, INT_MIN, 8, 87},
      {0, 4, 8, 87},
      {-4, 4, 8, 87},
      {4, 4, 0, 87},
      {4, 4, 33, 87},
      {0x7FFFFFFF, 0x7FFFFFFF, 32, 8},
      {0x10000, 0x10000, 32, 8},
  };
  const u32 ppv = hle_alloc_guest(4);
  for (const bad& b : cases) {
    SCOPED_TRACE(std::to_string(b.width) + "x" + std::to_string(b.height) + "x" + std::to_string(b.bits));
    const BITMAPINFOHEADER h{40, b.width, b.height, 1, b.bits, 0, 0, 0, 0, 0, 0};
    // The filler proves that a failed call itself clears the pointer, and the reset error code
    // keeps the previous case's code from passing for this one.
    wr32(ppv, 0xCCCCCCCC);
    hle_set_last_error(0);
    EXPECT_EQ(g_CreateDIBSection(0, guest_record(h), 0, ppv, 0, 0), 0u);
    EXPECT_EQ(hle_get_last_error(), b.error);
    EXPECT_EQ(rd32(ppv), 0u);
  }
  hle_set_last_error(0);
  // A null header reports 8, unlike the malformed headers above, which report 87.
  EXPECT_EQ(g_CreateDIBSection(0, 0, 0, ppv, 0, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 8u);
  // The host form gives the store's host pointer.
  const BITMAPINFOHEADER ok{40, 3, 3, 1, 24, 0, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const u32 h = hle_gdi_dib_section(guest_record(ok), &bits);
  EXPECT_NE(h, 0u);
  EXPECT_NE(bits, nullptr);
  EXPECT_EQ(hle_gdi_dib_delete(h), 0);  // its object owns it: deleted through DeleteObject
  EXPECT_EQ(g_DeleteObject(h), 1);
  EXPECT_EQ(hle_gdi_dib_delete(h), 0);
}

}  // namespace
}  // namespace gdi_test
