// BMP files of RGB565 pictures (screenshots).
#pragma once

#include "platform/types.h"

// Writes the picture through the file layer; 0, or -1 with the reason in tov_bmp_error().
int tov_bmp_save_rgb565(const char* path, const u16* pixels, int width, int height, int pitch);
const char* tov_bmp_error();
