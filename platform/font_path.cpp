// Installed TrueType files through fontconfig, in place of a system font registry. The candidate
// order and style suffixes of a registry lookup are kept: a candidate counts only when a file of
// exactly that family and style exists. TOV_FONT_DIR names a folder whose fonts replace the
// installed ones.
#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/font.h"

namespace {

FcConfig* g_fc_config;
char g_font_path[1024];

FcConfig* font_config() {
  if (g_fc_config) return g_fc_config;
  const char* dir = std::getenv("TOV_FONT_DIR");
  if (dir && *dir) {
    FcConfig* c = FcConfigCreate();
    if (c && FcConfigAppFontAddDir(c, reinterpret_cast<const FcChar8*>(dir))) {
      g_fc_config = c;
    } else if (c) {
      FcConfigDestroy(c);
    }
  } else {
    g_fc_config = FcInitLoadConfigAndFonts();
  }
  return g_fc_config;
}

bool family_is(FcPattern* p, const char* family) {
  FcChar8* f = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &f) == FcResultMatch; ++i) {
    if (strcasecmp(reinterpret_cast<const char*>(f), family) == 0) return true;
  }
  return false;
}

// The file of exactly this family and style, into g_font_path; false when there is none.
bool find_face(FcConfig* config, const char* family, int bold, int italic) {
  FcPattern* want = FcPatternCreate();
  FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(want, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(want, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result = FcResultNoMatch;
  FcPattern* got = FcFontMatch(config, want, &result);
  FcPatternDestroy(want);
  bool found = false;
  if (got) {
    int weight = 0, slant = 0;
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    FcPatternGetInteger(got, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(got, FC_SLANT, 0, &slant);
    const bool style_ok =
        (weight >= FC_WEIGHT_DEMIBOLD) == (bold != 0) && (slant != FC_SLANT_ROMAN) == (italic != 0);
    const bool truetype = FcPatternGetString(got, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
                          std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0;
    if (family_is(got, family) && style_ok && truetype &&
        FcPatternGetString(got, FC_FILE, 0, &file) == FcResultMatch &&
        std::strlen(reinterpret_cast<const char*>(file)) < sizeof g_font_path &&
        access(reinterpret_cast<const char*>(file), R_OK) == 0) {
      std::snprintf(g_font_path, sizeof g_font_path, "%s", reinterpret_cast<const char*>(file));
      found = true;
    }
    FcPatternDestroy(got);
  }
  return found;
}

}  // namespace

const char* tov_font_locate(const char* family, int bold, int italic) {
  FcConfig* config = font_config();
  if (config && family) {
    const char* second = std::strstr(family, "Serif")  ? "Times New Roman"
                         : std::strstr(family, "Mono") ? "Courier New"
                                                       : "Arial";
    const char* candidates[3] = {family, second, "Tahoma"};
    for (const char* c : candidates) {
      if (find_face(config, c, bold, italic)) return g_font_path;
    }
  }
  std::fprintf(stderr, "[font] cannot find an installed TrueType font for %s\n", family ? family : "(null)");
  return nullptr;
}

void tov_font_locate_reset() {
  if (g_fc_config) FcConfigDestroy(g_fc_config);
  g_fc_config = nullptr;
}
