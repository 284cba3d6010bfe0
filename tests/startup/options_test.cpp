// The command line of the built program: usage text, usage errors and their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"

namespace {

using tov_test::run_process;
using tov_test::tov_exe;

// The usage text names the program as it was started, so the expected text has to be built from
// the path the test runs. The list of built renderers is fixed here and matches only a build with
// these three.
std::string usage_text(const std::string& program) {
  return "Usage: " + program +
         " [--data VAK-directory] [--headless] [--trace] [--check]\n"
         "       [--skip-movies] [--smoke-seconds 1..3600] [--screenshot file.bmp] [--autoplay]\n"
         "       [--verify-gameplay] [--render-size WIDTHxHEIGHT] [--renderer "
         "software|opengl|pvr|opengl12|bgfx]\n"
         "       [--hardware-renderer (alias for this platform's packet GPU)]\n"
         "       Built packet renderers: software opengl opengl12 \n"
         "       Default packet renderer: software\n";
}

const std::string kRendererMsg = "[tov] --renderer requires software, opengl, pvr, opengl12 or bgfx\n";
const std::string kSizeMsg =
    "[tov] --render-size requires WIDTHxHEIGHT: 1..8192 per axis, at most 16777216 pixels\n";
const std::string kSmokeMsg = "[tov] --smoke-seconds must be between 1 and 3600\n";
const std::string kNeedsSmoke = "[tov] --screenshot and --autoplay require --smoke-seconds\n";
const std::string kNeedsSkip = "[tov] timed --autoplay requires --skip-movies\n";
const std::string kVerifyMsg =
    "[tov] --verify-gameplay requires --headless, --autoplay and a smoke deadline, without --check\n";
const std::string kUsage = "<usage>";  // stands for the whole usage text

struct usage_case {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string err;  // the whole standard error
};

// The rows also fix the order of the checks. Errors in a single option end the parse at once, an
// excluded renderer is reported only after all arguments are read, and the rules on combinations
// come last. So "--renderer pvr --smoke-seconds 0" gives the smoke message, while "--renderer pvr
// --screenshot x.bmp" with --verify-gameplay gives the one about pvr.
std::vector<usage_case> usage_cases() {
  // One character more than fits in 4,096 bytes together with the closing NUL.
  const std::string long_abs = "/" + std::string(4095, 'a');  // 4,096 characters
  // Some values sit just past a limit. 8192x2049 keeps both axes in range but has 16,785,408
  // pixels, 8,192 too many. 18446744073709551617 is 2^64 + 1, which would wrap to an acceptable 1
  // in 64-bit arithmetic if overflow went unnoticed.
  return {
      {"help", {"--help"}, 0, kUsage},
      {"help_stops_parsing", {"--help", "--bogus", "--renderer", "pvr"}, 0, kUsage},
      {"unknown", {"--bogus"}, 64, kUsage},
      {"unknown_before_help", {"--bogus", "--help"}, 64, kUsage},
      {"options_are_case_sensitive", {"--HELP"}, 64, kUsage},
      {"data_without_value", {"--data"}, 64, kUsage},
      {"smoke_without_value", {"--smoke-seconds"}, 64, kUsage},
      {"screenshot_without_value", {"--screenshot"}, 64, kUsage},
      {"renderer_without_value", {"--renderer"}, 64, kRendererMsg},
      {"renderer_unknown", {"--renderer", "vulkan"}, 64, kRendererMsg},
      {"renderer_wrong_case", {"--renderer", "Software"}, 64, kRendererMsg},
      {"renderer_value_is_next_argument", {"--renderer", "--help"}, 64, kRendererMsg},
      {"render_size_without_value", {"--render-size"}, 64, kSizeMsg},
      {"render_size_zero", {"--render-size", "0x240"}, 64, kSizeMsg},
      {"render_size_axis_too_big", {"--render-size", "8193x1"}, 64, kSizeMsg},
      {"render_size_too_many_pixels", {"--render-size", "8192x2049"}, 64, kSizeMsg},
      {"render_size_upper_x", {"--render-size", "320X240"}, 64, kSizeMsg},
      {"smoke_zero", {"--smoke-seconds", "0"}, 64, kSmokeMsg},
      {"smoke_3601", {"--smoke-seconds", "3601"}, 64, kSmokeMsg},
      {"smoke_trailing_text", {"--smoke-seconds", "12x"}, 64, kSmokeMsg},
      {"smoke_empty", {"--smoke-seconds", ""}, 64, kSmokeMsg},
      {"smoke_negative", {"--smoke-seconds", "-5"}, 64, kSmokeMsg},
      {"smoke_overflow", {"--smoke-seconds", "18446744073709551617"}, 64, kSmokeMsg},
      {"option_error_before_validation", {"--renderer", "pvr", "--smoke-seconds", "0"}, 64, kSmokeMsg},
      {"pvr_excluded", {"--renderer", "pvr"}, 64, "[tov] pvr renderer was excluded at build time\n"},
      {"bgfx_excluded", {"--renderer", "bgfx"}, 64, "[tov] bgfx renderer was excluded at build time\n"},
      {"excluded_before_combinations",
       {"--renderer", "pvr", "--screenshot", "x.bmp", "--verify-gameplay"},
       64,
       "[tov] pvr renderer was excluded at build time\n"},
      {"last_renderer_wins",
       {"--renderer", "software", "--renderer", "bgfx"},
       64,
       "[tov] bgfx renderer was excluded at build time\n"},
      {"screenshot_alone", {"--screenshot", "x.bmp"}, 64, kNeedsSmoke},
      {"screenshot_with_autoplay", {"--screenshot", "x.bmp", "--autoplay", "--skip-movies"}, 64, kNeedsSmoke},
      {"autoplay_without_smoke", {"--autoplay", "--skip-movies"}, 64, kNeedsSmoke},
      {"autoplay_without_skip_movies", {"--autoplay", "--smoke-seconds", "5"}, 64, kNeedsSkip},
      {"verify_without_autoplay",
       {"--verify-gameplay", "--headless", "--smoke-seconds", "5"},
       64,
       kVerifyMsg},
      {"verify_without_headless",
       {"--verify-gameplay", "--autoplay", "--skip-movies", "--smoke-seconds", "5"},
       64,
       kVerifyMsg},
      {"verify_with_check",
       {"--verify-gameplay", "--autoplay", "--skip-movies", "--smoke-seconds", "5", "--headless", "--check"},
       64,
       kVerifyMsg},
      {"absolute_screenshot_too_long", {"--screenshot", long_abs}, 64, "[tov] screenshot path is too long\n"},
      // A second character ':' without a separator after it is relative: the working
      // directory in front no longer fits, which ends the run without a message.
      {"relative_drive_screenshot_too_long", {"--screenshot", "C:" + std::string(4094, 'a')}, 64, ""},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// usage_case. Without it a failure would print the raw bytes of the row.
void PrintTo(const usage_case& c, std::ostream* os) { *os << c.name; }

class UsageErrors : public ::testing::TestWithParam<usage_case> {};

TEST_P(UsageErrors, StatusAndMessage) {
  const usage_case& c = GetParam();
  // The program's path comes first and is also what the usage text must show.
  std::vector<std::string> argv = {tov_exe()};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const auto r = run_process(argv);
  EXPECT_EQ(r.status, c.status);
  // The marker is replaced only here because the full text depends on the path of the executable.
  // The other messages are compared whole, so an extra line on standard error fails the case too.
  EXPECT_EQ(r.err, c.err == kUsage ? usage_text(tov_exe()) : c.err);
  // Standard output stays empty even for --help, whose text goes to standard error with status 0.
  EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Cli, UsageErrors, ::testing::ValuesIn(usage_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Accepted command lines get past the parser: the run then fails on the missing game folder
// (status 1), never with a usage error.
TEST(Cli, AcceptedCombinationsReachTheGameFolder) {
  tov_test::temp_dir dir;
  // The name is only formed, never created, so the run has to stop at the folder check.
  const std::string missing = dir.file("no-such-folder");
  // Several rows sit on the edge of what is allowed: 1 and 3600 seconds, and 8192x2048, which is
  // exactly the pixel limit. " +7" shows that a leading blank and a plus sign are taken in a
  // number of seconds. In the bgfx row the later opengl12 replaces a renderer that would be
  // refused if it were the last one named.
  const std::vector<std::vector<std::string>> accepted = {
      {},
      {"--screenshot", "x.bmp", "--smoke-seconds", "5"},
      {"--screenshot", "C:/x.bmp", "--smoke-seconds", " +7"},
      {"--autoplay", "--smoke-seconds", "3600", "--skip-movies"},
      {"--autoplay", "--smoke-seconds", "1", "--skip-movies", "--verify-gameplay", "--headless"},
      {"--renderer", "bgfx", "--renderer", "opengl12", "--render-size", "8192x2048"},
      {"--hardware-renderer", "--trace", "--check", "--headless"},
  };
  for (const auto& args : accepted) {
    // No row has its own --data, which would override this one, since the last value counts.
    std::vector<std::string> argv = {tov_exe(), "--data", missing};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = run_process(argv);
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    EXPECT_EQ(r.status, 1) << joined << "\n" << r.err;
    EXPECT_EQ(r.err.find("Usage:"), std::string::npos) << joined;
    // The messages about missing companion options all contain "require", so this catches them
    // beside the status check.
    EXPECT_EQ(r.err.find("require"), std::string::npos) << joined;
  }
}

}  // namespace
