// What the option parser stores, and the render-size rule.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "graphics/render_size.h"

namespace {

// Parses a command line; the arguments stay alive with the result (the settings point
// into them).
struct parsed {
  // The parser expects the program name in argv[0], so "tov" goes in front of the caller's
  // arguments.
  explicit parsed(std::vector<std::string> a) : args(std::move(a)) {
    args.insert(args.begin(), "tov");
    // The pointers are collected only after the insert, which moves the strings and would leave
    // earlier pointers dangling. From here on args must not change.
    std::vector<char*> argv;
    for (auto& x : args) argv.push_back(x.data());
    argv.push_back(nullptr);
    status = tov_startup_parse(static_cast<int>(args.size()), argv.data(), &s);
  }
  // A copy would have its own args while its settings still pointed into those of the source.
  parsed(const parsed&) = delete;
  std::vector<std::string> args;
  int status = 0;
  tov_startup_settings s;
};

// Only the number outlives the temporary. Use a named parsed object where the settings are needed
// as well.
int parse_status(std::vector<std::string> args) { return parsed(std::move(args)).status; }

std::string cwd() {
  char buf[PATH_MAX];
  EXPECT_NE(getcwd(buf, sizeof buf), nullptr);
  return buf;
}

TEST(Parse, NoArgumentsKeepTheDefaults) {
  const parsed p({});
  EXPECT_EQ(p.status, kStartupContinue);
  EXPECT_EQ(p.s.data_dir, nullptr);
  EXPECT_EQ(p.s.renderer_kind, TOV_RENDERER_SOFTWARE);
  EXPECT_EQ(p.s.renderer_chosen, 0);
  EXPECT_EQ(p.s.render_size_chosen, 0);
  EXPECT_EQ(p.s.smoke_seconds, 0u);
  EXPECT_EQ(p.s.screenshot[0], '\0');
  // The OR is 0 only when each of the six flags is 0.
  EXPECT_EQ(p.s.headless | p.s.trace | p.s.check | p.s.skip_movies | p.s.autoplay | p.s.verify_gameplay, 0);
}

TEST(Parse, FlagsAndValues) {
  // --data is given twice to show that the later value replaces the earlier one.
  const parsed p({"--data", "first", "--headless", "--trace", "--check", "--skip-movies", "--data", "second",
                  "--render-size", "640x480", "--smoke-seconds", " +12"});
  ASSERT_EQ(p.status, kStartupContinue);
  EXPECT_STREQ(p.s.data_dir, "second");
  EXPECT_EQ(p.s.headless, 1);
  EXPECT_EQ(p.s.trace, 1);
  EXPECT_EQ(p.s.check, 1);
  EXPECT_EQ(p.s.skip_movies, 1);
  EXPECT_EQ(p.s.render_width, 640);
  EXPECT_EQ(p.s.render_height, 480);
  EXPECT_EQ(p.s.render_size_chosen, 1);
  EXPECT_EQ(p.s.smoke_seconds, 12u);
}

// The last renderer option wins, whichever of the two spellings it uses. --hardware-renderer
// counts as a choice as well, so it sets renderer_chosen.
TEST(Parse, RendererChoice) {
  EXPECT_EQ(parsed({"--renderer", "opengl12", "--renderer", "software"}).s.renderer_kind,
            TOV_RENDERER_SOFTWARE);
  const parsed hw({"--hardware-renderer"});
  EXPECT_EQ(hw.s.renderer_kind, TOV_RENDERER_OPENGL);
  EXPECT_EQ(hw.s.renderer_chosen, 1);
  const parsed named({"--hardware-renderer", "--renderer", "opengl12"});
  EXPECT_EQ(named.s.renderer_kind, TOV_RENDERER_OPENGL12);
  EXPECT_EQ(named.s.renderer_chosen, 1);
}

TEST(Parse, ScreenshotPaths) {
  const std::string here = cwd();
  struct row {
    std::string value, stored;
  };
  // A value is stored unchanged when it starts with a slash or backslash, or with a letter, a
  // colon and a separator. "C:foo.bmp" has no separator after the colon, so it is treated as
  // relative and gets the working directory in front. An empty value leaves just the directory and
  // its slash.
  const std::vector<row> rows = {
      {"/tmp/a.bmp", "/tmp/a.bmp"},
      {"\\a.bmp", "\\a.bmp"},
      {"C:/foo.bmp", "C:/foo.bmp"},
      {"C:\\foo.bmp", "C:\\foo.bmp"},
      {"C:foo.bmp", here + "/C:foo.bmp"},
      {"shots/x.bmp", here + "/shots/x.bmp"},
      {"", here + "/"},
  };
  for (const row& r : rows) {
    // The smoke deadline is there because a screenshot without one is refused with status 64.
    const parsed p({"--screenshot", r.value, "--smoke-seconds", "5"});
    EXPECT_EQ(p.status, kStartupContinue) << r.value;
    EXPECT_EQ(std::string(p.s.screenshot), r.stored) << r.value;
  }
}

TEST(Parse, ScreenshotLengthLimits) {
  const std::string abs_max = "/" + std::string(4094, 'a');  // 4,095 characters: fits with its NUL
  const parsed fits({"--screenshot", abs_max, "--smoke-seconds", "5"});
  EXPECT_EQ(fits.status, kStartupContinue);
  EXPECT_EQ(std::string(fits.s.screenshot), abs_max);
  EXPECT_EQ(parse_status({"--screenshot", abs_max + "a", "--smoke-seconds", "5"}), 64);

  // A relative value that makes exactly 4,095 characters with the directory fits.
  const size_t room = 4095 - cwd().size() - 1;
  const std::string rel(room, 'r');
  const parsed rel_fits({"--screenshot", rel, "--smoke-seconds", "5"});
  EXPECT_EQ(rel_fits.status, kStartupContinue);
  EXPECT_EQ(std::string(rel_fits.s.screenshot), cwd() + "/" + rel);
  EXPECT_EQ(parse_status({"--screenshot", rel + "r", "--smoke-seconds", "5"}), 64);
}

TEST(RenderSize, Rule) {
  struct row {
    const char* text;
    int w, h;  // 0: refused
  };
  // The size of the number counts, not its digits, so "000000000000000000008192x1" is accepted.
  // Unlike the number of seconds, a size takes no sign and no blanks.
  const row rows[] = {
      {"1x1", 1, 1},
      {"320x240", 320, 240},
      {"8192x2048", 8192, 2048},  // exactly 16,777,216 pixels
      {"2048x8192", 2048, 8192},
      {"0008x00016", 8, 16},
      {"000000000000000000008192x1", 8192, 1},
      {"8192x2049", 0, 0},
      {"8193x1", 0, 0},
      {"1x8193", 0, 0},
      {"99999999999999999999999x1", 0, 0},
      {"0x240", 0, 0},
      {"320x0", 0, 0},
      {"320X240", 0, 0},
      {"320x240 ", 0, 0},
      {" 320x240", 0, 0},
      {"+320x240", 0, 0},
      {"320x+240", 0, 0},
      {"-320x240", 0, 0},
      {"320x", 0, 0},
      {"x240", 0, 0},
      {"320", 0, 0},
      {"320x240x1", 0, 0},
      {"", 0, 0},
  };
  for (const row& r : rows) {
    // -7 can't come from a parsed size, so finding it afterwards proves that a refused text left
    // both outputs alone.
    int w = -7, h = -7;
    const int rc = tov_renderer_parse_size(r.text, &w, &h);
    // An accepted width is at least 1, so 0 can mark the refused rows.
    if (r.w) {
      EXPECT_EQ(rc, 0) << r.text;
      EXPECT_EQ(w, r.w) << r.text;
      EXPECT_EQ(h, r.h) << r.text;
    } else {
      EXPECT_EQ(rc, -1) << r.text;
      EXPECT_EQ(w, -7) << r.text;  // untouched
      EXPECT_EQ(h, -7) << r.text;
    }
  }
  int w = 0, h = 0;
  EXPECT_EQ(tov_renderer_parse_size(nullptr, &w, &h), -1);
}

}  // namespace

namespace {

TEST(StoredChoices, ApplyUnlessTheCommandLineChose) {
  const struct {
    std::vector<std::string> args;
    int stored_kind, stored_w, stored_h;
    int kind, w, h;
  } rows[] = {
      {{}, -1, 0, 0, TOV_RENDERER_SOFTWARE, 0, 0},
      {{}, TOV_RENDERER_OPENGL12, 1024, 768, TOV_RENDERER_OPENGL12, 1024, 768},
      {{}, TOV_RENDERER_OPENGL, 0, 768, TOV_RENDERER_OPENGL, 0, 0},  // width 0: no stored size
      {{}, TOV_RENDERER_BGFX, 0, 0, TOV_RENDERER_SOFTWARE, 0, 0},    // not in this build
      {{}, TOV_RENDERER_PVR, 0, 0, TOV_RENDERER_SOFTWARE, 0, 0},
      {{}, 9, 0, 0, TOV_RENDERER_SOFTWARE, 0, 0},
      {{"--renderer", "software"}, TOV_RENDERER_OPENGL12, 0, 0, TOV_RENDERER_SOFTWARE, 0, 0},
      {{"--hardware-renderer"}, TOV_RENDERER_SOFTWARE, 0, 0, TOV_RENDERER_OPENGL, 0, 0},
      {{"--render-size", "640x480"}, -1, 1024, 768, TOV_RENDERER_SOFTWARE, 640, 480},
  };
  for (const auto& r : rows) {
    // Not const, because the stored choices are written into its settings.
    parsed p(r.args);
    ASSERT_EQ(p.status, kStartupContinue);
    // This has to follow the parse, since what the command line chose decides which stored values
    // may still apply.
    tov_startup_apply_stored(&p.s, r.stored_kind, r.stored_w, r.stored_h);
    EXPECT_EQ(p.s.renderer_kind, r.kind) << r.stored_kind;
    EXPECT_EQ(p.s.render_width, r.w) << r.stored_w;
    EXPECT_EQ(p.s.render_height, r.h) << r.stored_h;
  }
}

}  // namespace
