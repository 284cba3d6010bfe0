// The renderer core: framebuffer life, frame counting, device mode and the BGR555 upload,
// against a recording backend.
#include "graphics/renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/reset.h"

namespace {

// Drives the renderer through a backend of plain functions that tally their calls in g_rec, whose
// switches choose whether each call succeeds. The fixture resets the runtime, the tallies and the
// observed frames around each of its tests. A test then opens a backend, sets a size, commits or
// uploads, and reads the result back through tov_renderer_frame. The size and fit tests need no
// open renderer.
struct recorder {
  int opens = 0, configures = 0, presents = 0, pumps = 0, shutdowns = 0;
  int fail_open = 0, fail_configure = 0, fail_present = 0, quiet = 0;
  int upload_answer = 1, uploads = 0;
  void* adopted = nullptr;
  std::vector<tov_renderer_framebuffer> configured;
} g_rec;

// The switch value is returned as it stands, so nonzero means failure. With quiet set the error
// buffer stays untouched, which lets a test see the renderer's own fallback message.
int rec_open(int, char* e, size_t n) {
  ++g_rec.opens;
  if (g_rec.fail_open && !g_rec.quiet) std::snprintf(e, n, "no display");
  return g_rec.fail_open;
}
// Refused calls are counted too, but only accepted descriptors are stored. The copy holds the
// pixels pointer, not the pixels.
int rec_configure(const tov_renderer_framebuffer* fb, char* e, size_t n) {
  ++g_rec.configures;
  if (g_rec.fail_configure) {
    if (!g_rec.quiet) std::snprintf(e, n, "configure refused");
    return -1;
  }
  g_rec.configured.push_back(*fb);
  return 0;
}
int rec_present(const tov_renderer_framebuffer*, char* /*e*/, size_t /*n*/) {
  ++g_rec.presents;
  return g_rec.fail_present ? -1 : 0;
}
int rec_pump(char*, size_t) {
  ++g_rec.pumps;
  return 0;
}
void rec_shutdown() { ++g_rec.shutdowns; }
// The answer picks the path: 0 means the backend took the picture, 1 leaves it to the CPU
// conversion, and -1 is a failure. No pixel is written here.
int rec_upload(const tov_renderer_framebuffer*, const u16*, u32, u32, u32, char*, size_t) {
  ++g_rec.uploads;
  return g_rec.upload_answer;
}
void rec_window(void* w) { g_rec.adopted = w; }

// The null entry is the upload, so pictures always take the CPU path. Unlike pump, it may be
// missing; kUploading below likewise leaves out the window entry.
constexpr tov_renderer_backend kBackend = {rec_open,     rec_configure, rec_present, rec_pump,
                                           rec_shutdown, nullptr,       rec_window};
constexpr tov_renderer_backend kUploading = {rec_open,     rec_configure, rec_present, rec_pump,
                                             rec_shutdown, rec_upload,    nullptr};

std::vector<u32> g_observed;
void observer(const tov_renderer_framebuffer* fb) { g_observed.push_back(fb->frame); }

class Renderer : public ::testing::Test {
 protected:
  // The tallies are cleared after the reset, so backend calls made while resetting cannot leak
  // into a test's counts.
  void SetUp() override {
    tov_reset_all();
    g_rec = {};
    g_observed.clear();
  }
  void TearDown() override { tov_reset_all(); }
  // A failed ASSERT leaves only this helper; the test body carries on after it.
  void open(const tov_renderer_backend& b = kBackend) { ASSERT_EQ(tov_renderer_init(&b, 1), 0); }
  // The pitch is in bytes, so rows are stepped on a byte pointer: with pitch 644, (320, 239) lies
  // at 239 x 644 + 640 = 154556. The framebuffer must have CPU pixels, which device mode does not,
  // and x and y are not checked.
  static u16 px(u32 x, u32 y) {
    tov_renderer_framebuffer fb{};
    EXPECT_EQ(tov_renderer_frame(&fb), 0);
    return *reinterpret_cast<const u16*>(reinterpret_cast<const u8*>(fb.pixels) + y * fb.pitch + 2 * x);
  }
};

TEST(RendererSize, ValidSizes) {
  EXPECT_TRUE(tov_renderer_valid_size(1, 1));
  // 8192 x 2048 is exactly the limit of 16777216 pixels; one more row exceeds it with both sides
  // still in range.
  EXPECT_TRUE(tov_renderer_valid_size(8192, 2048));
  EXPECT_FALSE(tov_renderer_valid_size(8192, 2049));
  EXPECT_FALSE(tov_renderer_valid_size(0, 240));
  EXPECT_FALSE(tov_renderer_valid_size(8193, 1));
  EXPECT_FALSE(tov_renderer_valid_size(0xFFFFFFFFu, 0xFFFFFFFFu));  // the product is 64-bit
}

// The picture keeps its shape, fills the tighter side and is centred, fractions dropped. For
// 1920x1080 the height decides: 1080 x 320 / 224 = 1542, and (1920 - 1542) / 2 = 189. For 1x1000
// the height 1 x 224 / 320 comes to 0 and is raised to 1.
TEST(RendererFit, Table) {
  struct row {
    u32 tw, th, rw, rh;
    tov_renderer_rect want;
  } rows[] = {
      {1920, 1080, 320, 224, {189, 0, 1542, 1080}},
      {320, 240, 320, 224, {0, 8, 320, 224}},
      {640, 480, 320, 224, {0, 16, 640, 448}},
      {1, 1000, 320, 224, {0, 499, 1, 1}},  // each side at least 1
  };
  for (const row& r : rows) {
    tov_renderer_rect out{};
    EXPECT_EQ(tov_renderer_fit(&out, r.tw, r.th, r.rw, r.rh), &out);
    EXPECT_EQ(out.x, r.want.x) << r.tw << "x" << r.th;
    EXPECT_EQ(out.y, r.want.y) << r.tw << "x" << r.th;
    EXPECT_EQ(out.width, r.want.width) << r.tw << "x" << r.th;
    EXPECT_EQ(out.height, r.want.height) << r.tw << "x" << r.th;
  }
}

TEST_F(Renderer, InitRefusesIncompleteSecondAndFailingBackends) {
  tov_renderer_backend partial = kBackend;
  partial.pump = nullptr;
  EXPECT_EQ(tov_renderer_init(&partial, 0), -1);
  EXPECT_STREQ(tov_renderer_error(), "incomplete renderer backend");

  g_rec.fail_open = 1;
  g_rec.quiet = 1;
  EXPECT_EQ(tov_renderer_init(&kBackend, 0), -1);
  EXPECT_STREQ(tov_renderer_error(), "renderer backend initialization failed");
  EXPECT_EQ(g_rec.shutdowns, 1);  // a failed open is cleaned up
  EXPECT_EQ(tov_renderer_resize(320, 240), -1);
  EXPECT_STREQ(tov_renderer_error(), "renderer not initialized");

  // Clearing the recorder also clears fail_open, so the next init succeeds and the one after it
  // meets an open renderer.
  g_rec = {};
  open();
  EXPECT_EQ(tov_renderer_init(&kBackend, 0), -1);
  EXPECT_STREQ(tov_renderer_error(), "renderer already initialized");
}

TEST_F(Renderer, ResizeCountsFramesAndSkipsTheSameSize) {
  open();
  // An odd width makes the pitch rounding visible, and the first resize already counts as frame 1.
  ASSERT_EQ(tov_renderer_resize(321, 240), 0);
  tov_renderer_framebuffer fb{};
  ASSERT_EQ(tov_renderer_frame(&fb), 0);
  EXPECT_EQ(fb.width, 321u);
  EXPECT_EQ(fb.pitch, 644u);  // 642 rounded up to 4
  EXPECT_EQ(fb.frame, 1u);
  EXPECT_EQ(px(320, 239), 0);  // zero-filled
  ASSERT_EQ(tov_renderer_resize(321, 240), 0);
  EXPECT_EQ(g_rec.configures, 1);  // the same size calls nothing
  ASSERT_EQ(tov_renderer_commit(), 0);
  ASSERT_EQ(tov_renderer_resize(640, 480), 0);
  ASSERT_EQ(tov_renderer_frame(&fb), 0);
  EXPECT_EQ(fb.frame, 3u);  // 1, a commit, then the resize's own
  EXPECT_EQ(tov_renderer_resize(8192, 2049), -1);
  EXPECT_STREQ(tov_renderer_error(), "renderer dimensions must be within 1..8192, at most 16777216 pixels");
}

TEST_F(Renderer, AFailedConfigurationKeepsTheOldFramebuffer) {
  open();
  ASSERT_EQ(tov_renderer_resize(320, 240), 0);
  // The failure is switched on only after a good resize, so there is an old framebuffer to keep.
  g_rec.fail_configure = 1;
  g_rec.quiet = 1;
  EXPECT_EQ(tov_renderer_resize(640, 480), -1);
  EXPECT_STREQ(tov_renderer_error(), "renderer backend configuration failed");
  tov_renderer_framebuffer fb{};
  ASSERT_EQ(tov_renderer_frame(&fb), 0);
  EXPECT_EQ(fb.width, 320u);
  EXPECT_NE(fb.pixels, nullptr);
  g_rec.quiet = 0;
  // Changing the device mode configures the backend as well, so it can fail the same way.
  EXPECT_EQ(tov_renderer_device_mode(1), -1);
  EXPECT_STREQ(tov_renderer_error(), "configure refused");  // the backend's own message stays
}

TEST_F(Renderer, CommitPresentsCountsAndObserves) {
  open();
  EXPECT_EQ(tov_renderer_commit(), -1);
  EXPECT_STREQ(tov_renderer_error(), "renderer has no framebuffer");
  ASSERT_EQ(tov_renderer_resize(320, 240), 0);
  tov_renderer_observe(observer);
  ASSERT_EQ(tov_renderer_commit(), 0);
  g_rec.fail_present = 1;
  EXPECT_EQ(tov_renderer_commit(), -1);
  EXPECT_STREQ(tov_renderer_error(), "renderer backend presentation failed");
  tov_renderer_framebuffer fb{};
  ASSERT_EQ(tov_renderer_frame(&fb), 0);
  EXPECT_EQ(fb.frame, 3u);  // the failed frame stays counted
  // The resize was frame 1, the good commit 2 and the failed one 3. The observer hears only of
  // frames that were presented.
  EXPECT_EQ(g_observed, (std::vector<u32>{2}));
  EXPECT_EQ(tov_renderer_pump(), 0);
  EXPECT_EQ(g_rec.pumps, 1);
}

TEST_F(Renderer, DeviceModeHasNoPixelsAndRefusesCpuPresentation) {
  open();
  ASSERT_EQ(tov_renderer_resize(320, 240), 0);
  EXPECT_EQ(tov_renderer_device_commit(), -1);
  EXPECT_STREQ(tov_renderer_error(), "renderer is not GPU-owned");
  ASSERT_EQ(tov_renderer_device_mode(1), 0);
  // The backend is configured again with the same size and a null pixel pointer.
  EXPECT_EQ(g_rec.configured.back().pixels, nullptr);
  tov_renderer_framebuffer fb{};
  ASSERT_EQ(tov_renderer_frame(&fb), 0);
  EXPECT_EQ(fb.pixels, nullptr);
  EXPECT_EQ(fb.width, 320u);
  EXPECT_EQ(tov_renderer_commit(), -1);
  EXPECT_STREQ(tov_renderer_error(), "GPU-owned output forbids CPU framebuffer presentation");
  // The picture itself is valid, so the refusal can only come from the mode.
  const u16 pic[4] = {};
  EXPECT_EQ(tov_renderer_upload_bgr555(pic, 2, 2, 4), -1);
  EXPECT_STREQ(tov_renderer_error(), "GPU-owned output forbids CPU framebuffer conversion");
  const int before = g_rec.configures;
  ASSERT_EQ(tov_renderer_resize(320, 240), 0);  // unchanged size: nothing, even without pixels
  EXPECT_EQ(g_rec.configures, before);
  tov_renderer_observe(observer);
  ASSERT_EQ(tov_renderer_device_commit(), 0);
  EXPECT_EQ(g_observed.size(), 1u);
  ASSERT_EQ(tov_renderer_device_mode(0), 0);
  EXPECT_EQ(px(0, 0), 0);  // zeroed pixels again
  tov_renderer_device_window(&g_rec);
  EXPECT_EQ(g_rec.adopted, &g_rec);
}

// Scaling picks the nearest lower source pixel: (639, 479) reads column 639 x 320 / 640 = 319 and
// row 479 x 224 / 480 = 223. Red moves from the low bits to the high ones, and five-bit green is
// doubled to six, so white becomes 31, 62, 31, or 0xFFDF.
TEST_F(Renderer, UploadConvertsScalesShadesAndCopiesRepeatedRows) {
  open();
  ASSERT_EQ(tov_renderer_resize(640, 480), 0);
  std::vector<u16> src(320 * 224, 0);
  src[0] = 0x7FFF;                 // white
  src[1] = 0x001F;                 // red
  src[320 * 223 + 319] = 0x7C00;   // blue, last pixel
  src[320 * 1] = 0x03E0 | 0x8000;  // green, bit 15 ignored
  ASSERT_EQ(tov_renderer_upload_bgr555(src.data(), 320, 224, 640), 0);
  EXPECT_EQ(px(0, 0), 0xFFDF);
  EXPECT_EQ(px(1, 0), 0xFFDF);  // 1 x 320 / 640 = source pixel 0
  EXPECT_EQ(px(2, 0), 0xF800);
  EXPECT_EQ(px(639, 479), 0x001F);
  // Source row r x 224 / 480: framebuffer rows 0..2 take row 0, row 3 takes row 1.
  EXPECT_EQ(px(0, 2), 0xFFDF);
  EXPECT_EQ(px(0, 3), 0x07C0);
  EXPECT_EQ(g_rec.presents, 1);

  // At the source's own size no scaling takes part, so the check shows the shade alone: 31 falls
  // to 15 and 62 to 31.
  ASSERT_EQ(tov_renderer_resize(320, 224), 0);
  ASSERT_EQ(tov_renderer_upload_bgr555_shaded(src.data(), 320, 224, 640, 128), 0);
  EXPECT_EQ(px(0, 0), 0x7BEF);  // red 15, green 31, blue 15
}

TEST_F(Renderer, UploadRefusesBadPictures) {
  open();
  const u16 pic[8] = {};
  EXPECT_EQ(tov_renderer_upload_bgr555(pic, 2, 2, 4), -1);  // no framebuffer yet
  ASSERT_EQ(tov_renderer_resize(4, 4), 0);
  // Each row breaks one rule: null source, zero width, height above 8192, a pitch below the 4
  // bytes two pixels take, and a shade above 255. The 8193-row case must be refused before the
  // source is read, as pic holds only 8 words.
  struct bad {
    const u16* p;
    u32 w, h, pitch, shade;
  } cases[] = {{nullptr, 2, 2, 4, 255},
               {pic, 0, 2, 4, 255},
               {pic, 2, 8193, 4, 255},
               {pic, 2, 2, 3, 255},
               {pic, 2, 2, 4, 256}};
  for (const bad& b : cases) {
    EXPECT_EQ(tov_renderer_upload_bgr555_shaded(b.p, b.w, b.h, b.pitch, b.shade), -1);
    EXPECT_STREQ(tov_renderer_error(), "invalid renderer upload");
  }
}

TEST_F(Renderer, ABackendUploadCountsTheFrameItself) {
  open(kUploading);
  ASSERT_EQ(tov_renderer_resize(2, 2), 0);
  tov_renderer_observe(observer);
  const u16 pic[4] = {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF};
  g_rec.upload_answer = 0;
  ASSERT_EQ(tov_renderer_upload_bgr555(pic, 2, 2, 4), 0);
  EXPECT_EQ(g_rec.presents, 0);
  EXPECT_EQ(px(0, 0), 0);  // the backend converted it, not the CPU
  // The resize was frame 1 and the upload is frame 2, observed although present was never called.
  EXPECT_EQ(g_observed, (std::vector<u32>{2}));
  g_rec.upload_answer = 1;  // not handled: converted here and committed
  ASSERT_EQ(tov_renderer_upload_bgr555(pic, 2, 2, 4), 0);
  EXPECT_EQ(px(0, 0), 0xFFDF);
  EXPECT_EQ(g_rec.presents, 1);
  ASSERT_EQ(tov_renderer_upload_bgr555_shaded(pic, 2, 2, 4, 200), 0);
  EXPECT_EQ(g_rec.uploads, 2);  // a shaded upload never goes to the backend
  // A negative answer fails the upload instead of falling back to the CPU; rec_upload writes no
  // message, so the renderer supplies one.
  g_rec.upload_answer = -1;
  EXPECT_EQ(tov_renderer_upload_bgr555(pic, 2, 2, 4), -1);
  EXPECT_STREQ(tov_renderer_error(), "renderer backend upload failed");
}

// Shutting down from device mode must close the backend once and leave no frame to read.
TEST_F(Renderer, ShutdownReleasesEverything) {
  open();
  ASSERT_EQ(tov_renderer_resize(320, 240), 0);
  ASSERT_EQ(tov_renderer_device_mode(1), 0);
  tov_renderer_shutdown();
  EXPECT_EQ(g_rec.shutdowns, 1);
  tov_renderer_framebuffer fb{};
  EXPECT_EQ(tov_renderer_frame(&fb), -1);
  EXPECT_EQ(tov_renderer_init(&kBackend, 0), 0);  // can be opened again
}

}  // namespace
