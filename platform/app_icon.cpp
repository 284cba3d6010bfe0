// The application icon, embedded as its BMP file.
#include "platform/screen.h"

namespace {
constexpr u8 kIcon[] = {
#include "app_icon_bmp.inc"
};
static_assert(sizeof kIcon == 65658, "the icon is a 128 x 128 32-bit BMP with a version-4 header");
}  // namespace

const u8* tov_app_icon_bmp(size_t* size) {
  *size = sizeof kIcon;
  return kIcon;
}
