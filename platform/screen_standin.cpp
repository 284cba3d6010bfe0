// Stand-in until the installed-font lookup of the font module lands (weak: the real one wins).
#include "platform/screen_standin.h"

#include <unistd.h>

__attribute__((weak)) const char* tov_font_locate(const char* /*family*/, int /*bold*/, int /*italic*/) {
  static const char* const kSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
  return access(kSans, R_OK) == 0 ? kSans : nullptr;
}
