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
    // The system's configuration (its cache folders) without the system's fonts.
    FcConfig* c = FcInitLoadConfig();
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

int weight_of(FcPattern* p) {
  int w = 0;
  if (FcPatternGetInteger(p, FC_WEIGHT, 0, &w) == FcResultMatch) return w;
  double d = 0;
  return FcPatternGetDouble(p, FC_WEIGHT, 0, &d) == FcResultMatch ? static_cast<int>(d) : FC_WEIGHT_REGULAR;
}

// The installed file of exactly this family and style (the font's own weight and slant, not a
// synthesised one), into g_font_path; false when there is none. Of several, the weight nearest
// regular or bold wins, then the first path in byte order.
bool find_face(FcConfig* config, const char* family, int bold, int italic) {
  FcPattern* want = FcPatternCreate();
  FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcObjectSet* fields = FcObjectSetBuild(FC_FILE, FC_WEIGHT, FC_SLANT, FC_FONTFORMAT, nullptr);
  FcFontSet* set = FcFontList(config, want, fields);
  FcObjectSetDestroy(fields);
  FcPatternDestroy(want);
  if (!set) return false;
  const int target = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  int best_distance = -1;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    const int weight = weight_of(p);
    if ((weight >= FC_WEIGHT_DEMIBOLD) != (bold != 0) || (slant != FC_SLANT_ROMAN) != (italic != 0)) continue;
    if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0)
      continue;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
    const char* path = reinterpret_cast<const char*>(file);
    if (std::strlen(path) >= sizeof g_font_path || access(path, R_OK) != 0) continue;
    const int distance = weight > target ? weight - target : target - weight;
    if (best_distance < 0 || distance < best_distance ||
        (distance == best_distance && std::strcmp(path, g_font_path) < 0)) {
      best_distance = distance;
      std::snprintf(g_font_path, sizeof g_font_path, "%s", path);
    }
  }
  FcFontSetDestroy(set);
  return best_distance >= 0;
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
