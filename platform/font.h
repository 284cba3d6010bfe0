// TrueType fonts for the emulated GDI text and the host menus: a thin wrapper over SDL2_ttf, and
// the lookup of installed font files (fontconfig; TOV_FONT_DIR names a folder that replaces the
// installed fonts, for tests).
#pragma once

#include <cstddef>

#include "platform/types.h"

struct tov_font_handle;

// 1 when SDL2_ttf is (or could be) initialised.
int tov_font_initialize();
// The last SDL error text.
const char* tov_font_error();

// Opens from memory when data is given (the caller keeps it alive), else from the path; null on
// failure (message printed).
tov_font_handle* tov_font_open(const char* path, const void* data, size_t size, int point_size);
void tov_font_close(tov_font_handle* font);
const char* tov_font_family(tov_font_handle* font);
// SDL2_ttf text size of a zero-terminated string; its result (0 on success).
int tov_font_measure(tov_font_handle* font, const char* text, int* w, int* h);
int tov_font_height(tov_font_handle* font);
int tov_font_ascent(tov_font_handle* font);
int tov_font_descent(tov_font_handle* font);  // zero or negative
// Hinting mono or normal, kerning off, italic and underline styles (never bold).
void tov_font_configure(tov_font_handle* font, int mono, int italic, int underline);
// Coverage mask of `length` bytes of text: *w x *h bytes 0-255, row-major, with one spare byte;
// free it with tov_font_free. Null on failure (message printed).
u8* tov_font_coverage(tov_font_handle* font, const char* text, int length, int mono, int bold, int* w,
                      int* h);
void tov_font_free(u8* mask);

// Path of an installed TrueType file of a family and style, or null. The result lives in one
// static buffer that the next call overwrites.
const char* tov_font_locate(const char* family, int bold, int italic);
// Forget the cached font set (tests that change TOV_FONT_DIR).
void tov_font_locate_reset();

// A whole font file read into host memory (free with tov_font_file_free); null when unreadable.
void* tov_font_read_file(const char* path, size_t* size);
void tov_font_file_free(void* data);
