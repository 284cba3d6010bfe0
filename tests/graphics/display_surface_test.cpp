// The display-surface stand-ins: the result each gives and the game words each sets, with the
// words filled with other values first so that an unwritten word shows.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "frame_fixture.h"

namespace {

using namespace frame_test;

// Runs each display-surface call once from a known state and checks its result, four game words,
// the renderer's size and the text on stderr. The four words are filled with this value just
// before the call, and the same value is the default expectation in a case, so a row names only
// the words its call must write. The table drives one parameterized test, and each row becomes a
// test of its own, with a fresh fixture.
constexpr u32 kFill = 0x5A5A5A5A;

enum class call { format, create, destroy, resolution };

struct surface_case {
  const char* name;
  call what;
  u32 code = 0;      // resolution code
  int render_w = 0;  // render size chosen before the call, 0 none
  int render_h = 0;
  u32 result = 0;
  u32 surface = kFill;            // 0x451030
  u32 resolution = kFill;         // 0x451038
  u32 created = kFill;            // 0x49FB8C
  u32 format = kFill;             // 0x454FC8
  u32 width = 320, height = 224;  // the renderer's size afterwards
  const char* message = "";
};

// Values follow the field order of surface_case, and fields left out mean no change. A chosen
// render size overrides the renderer's size but not the word: code 0x640480 with 400x240 stores
// 0x640480 and gives a 400x240 frame. A refused code returns 0, writes none of the words and keeps
// 320x224.
const surface_case kCases[] = {
    {"format", call::format, 0, 0, 0, 0x565},
    {"create", call::create, 0, 0, 0, 1, 0, kFill, 0x565, 0x565},
    {"destroy", call::destroy, 0, 0, 0, kFill, 0},
    {"code 0", call::resolution, 0, 0, 0, 1, kFill, 0, kFill, 0x565, 320, 240},
    {"320x240", call::resolution, 0x320240, 0, 0, 1, kFill, 0x320240, kFill, 0x565, 320, 240},
    {"640x480", call::resolution, 0x640480, 0, 0, 1, kFill, 0x640480, kFill, 0x565, 640, 480},
    {"render size", call::resolution, 0x640480, 400, 240, 1, kFill, 0x640480, kFill, 0x565, 400, 240},
    {"unsupported", call::resolution, 0x800600, 0, 0, 0, kFill, kFill, kFill, kFill, 320, 224,
     "[renderer] unsupported original resolution 0x800600\n"},
};

class DisplaySurface : public FrameTest, public ::testing::WithParamInterface<surface_case> {};

TEST_P(DisplaySurface, SetsItsWordsAndNoOthers) {
  const surface_case& c = GetParam();
  if (c.render_w != 0) {
    ASSERT_EQ(tov_graphics_set_render_size(c.render_w, c.render_h), 0);
  }
  // Comes after the render size is chosen, so each call starts from 320x224 and a different size
  // afterwards is the call's own work.
  ASSERT_EQ(tov_renderer_resize(320, 224), 0);
  display_surface = kFill;
  display_resolution = kFill;
  created_pixel_format = kFill;
  display_pixel_format = kFill;
  // Capture starts after the setup, so only output of the call itself is compared; an empty
  // message demands silence.
  testing::internal::CaptureStderr();
  u32 result = kFill;
  switch (c.what) {
    case call::format:
      result = tov_graphics_format();
      break;
    case call::create:
      result = tov_graphics_create();
      break;
    case call::destroy:
      tov_graphics_destroy();
      break;
    case call::resolution:
      result = tov_graphics_resolution(c.code, 16);
      break;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  // The destroy call gives no result, so there is nothing to compare.
  if (c.what != call::destroy) {
    EXPECT_EQ(result, c.result);
  }
  EXPECT_EQ(display_surface.get(), c.surface);
  EXPECT_EQ(display_resolution.get(), c.resolution);
  EXPECT_EQ(created_pixel_format.get(), c.created);
  EXPECT_EQ(display_pixel_format.get(), c.format);
  tov_renderer_framebuffer fb{};
  ASSERT_EQ(tov_renderer_frame(&fb), 0);
  EXPECT_EQ(fb.width, c.width);
  EXPECT_EQ(fb.height, c.height);
  EXPECT_EQ(err, c.message);
}

// GoogleTest accepts only letters, digits and underscores in these names, so "code 0" becomes
// "code_0". Two case names must not become equal this way.
INSTANTIATE_TEST_SUITE_P(Calls, DisplaySurface, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<surface_case>& i) {
                           std::string n = i.param.name;
                           // The cast matters because isalnum is undefined for negative values,
                           // which a plain char can hold.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
