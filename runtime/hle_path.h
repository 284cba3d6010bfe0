// Guest path mapping: DOS names (drive letters, backslashes, any letter case) to host paths and
// back. Every component is resolved case-insensitively against the real folder listing, through
// a small cache of listings that hle_path_changed invalidates.
#pragma once

#include <cstddef>

#include "runtime/types.h"

// Size of the output buffers callers pass.
inline constexpr size_t kHlePathMax = 1024;

// Host path for reading: 1 when it exists, else 0; `out` holds the mapped path either way
// (empty for a null guest path). With the write overlay on, an overlay copy takes precedence.
int hle_host_path(const char* guest, char* out, size_t size);
// The plain mapping, never the overlay.
int hle_host_path_base(const char* guest, char* out, size_t size);
// Host path for creating or writing; with the overlay off exactly the plain mapping.
int hle_host_path_for_write(const char* guest, char* out, size_t size, int copy);
// Guest DOS form of a host path (always terminated, cut to `size`).
void hle_guest_path(const char* host, char* out, size_t size);
// The file system changed: cached listings are read again on their next use.
void hle_path_changed();
// Root folder of a guest drive letter (null or a path that does not exist: unset).
void hle_set_drive(char letter, const char* root);
// Write overlay: a folder that receives the writes meant for a read-only base folder.
void hle_set_overlay(const char* base, const char* overlay);
// Overlay counterpart of a host path: -1 when not applicable, 1 when it exists, else 0.
int hle_overlay_of(const char* host, char* out, size_t size);
