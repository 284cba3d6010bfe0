// Pictures judged by ImageMagick: a BGR555 picture saved as a BMP, `convert` run on arguments,
// and `compare`'s count of differing pixels.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/pe_build.h"
#include "graphics/renderer.h"
#include "runtime/services.h"
#include "support/process.h"

namespace tov_test {

// Saves w x h pixels of the game's BGR555 as a BMP at path (through the host's screenshot).
inline std::string save_bgr555(const std::string& path, const std::vector<u16>& bgr, u32 w, u32 h) {
  std::vector<u16> c(bgr.size());
  for (size_t i = 0; i < c.size(); ++i) c[i] = tov_renderer_bgr555_to_rgb565(bgr[i]);
  EXPECT_EQ(tov_host_screenshot(path.c_str(), c.data(), static_cast<int>(w), static_cast<int>(h),
                                static_cast<int>(2 * w)),
            0);
  return path;
}

// ImageMagick's convert on the arguments (the last one its output).
inline void magick(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {find_tool("convert")};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto r = run_process(argv);
  EXPECT_EQ(r.status, 0) << r.err;
}

// ImageMagick's count of the pixels two pictures differ in, as it prints it.
inline std::string differing(const std::string& a, const std::string& b) {
  return run_process({find_tool("compare"), "-metric", "AE", a, b, "null:"}).err;
}

}  // namespace tov_test
