// An X server of this test program's own, started on first use (Xvfb, 1920x1080, 24 bits).
#pragma once

#include <string>
#include <vector>

namespace tov_test {

// Starts Xvfb once and points DISPLAY at it; the display name, or "" when Xvfb cannot start.
std::string xvfb_display();

// Runs a tool (absolute path) against the server; its standard output, or "" on failure.
std::string x_tool(const std::vector<std::string>& argv, int* status = nullptr);

// The X window id of the window with the given class, or "" when none appears.
std::string x_window_of_class(const std::string& wm_class);

// A screenshot of the whole root window as 8-bit RGB rows (ImageMagick's import).
std::vector<unsigned char> x_screenshot(int width = 1920, int height = 1080);

}  // namespace tov_test
