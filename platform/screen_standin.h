// Stand-in until the installed-font lookup of the font module lands: remove with it.
#pragma once

// Path of an installed TrueType file of the family, or null (one static buffer).
const char* tov_font_locate(const char* family, int bold, int italic);
