// Parsing of a level-viewport size given as "WIDTHxHEIGHT".
#pragma once

inline constexpr int kRenderSizeMaxAxis = 8192;
inline constexpr long kRenderSizeMaxPixels = 16777216;

// 0 and both values for decimal "WIDTHxHEIGHT" with 1 to 8,192 per axis and at most
// 16,777,216 pixels; -1 for null or any other text (outputs untouched).
int tov_renderer_parse_size(const char* text, int* out_width, int* out_height);
