// The HUD bank of the game's level file that holds the HUD hand: a bundle (a member count, a
// directory of {size, offset} records, the members' data) whose first member is a sprite set
// of packed references. The reader checks every size, reference and dimension before it uses
// them: the file is outside data.
#pragma once

#include <cstddef>

#include "runtime/types.h"

inline constexpr u32 kHudBlockBytes = 8192;  // a packed reference's block size
inline constexpr u32 kHudMaxMembers = 4096;  // a bundle's directory at most
inline constexpr u32 kHudMaxHandSide = 256;  // the hand picture's width and height at most

enum tov_hud_error : int {
  TOV_HUD_OK = 0,
  TOV_HUD_BAD_HEADER,      // "invalid HUD bank header"
  TOV_HUD_BAD_CHUNK,       // "invalid HUD data chunk"
  TOV_HUD_NO_MEMORY,       // "cannot allocate HUD resource memory"
  TOV_HUD_BAD_MODEL,       // "unsupported HUD model"
  TOV_HUD_MULTI_PART,      // "unsupported multi-part HUD hand"
  TOV_HUD_BAD_DIMENSIONS,  // "unsupported HUD hand dimensions"
  TOV_HUD_BAD_POINTER,     // "invalid HUD resource pointer 0x%08X"
};

// The hand, linked in guest memory: every reference of the walked records now holds its guest
// address; the palette word holds the palette's address plus 4 (the renderer's handle).
struct tov_hud_hand {
  u32 block;    // the member's copy (guest heap), 0 after a failure
  u32 size;     // its bytes
  u32 set;      // the sprite set header
  u32 frame;    // the first frame of the first animation
  u32 piece;    // the frame's one piece
  u32 picture;  // the piece's sprite graphics: u16 width, u16 height, width x height bytes
  u32 palette;  // the palette handle, 0 none
  u32 width, height;
  u32 bad_pointer;  // the reference of a TOV_HUD_BAD_POINTER failure
};

// Reads the bundle bytes (the whole file) and links the hand into a new guest heap block; on
// failure nothing stays allocated.
tov_hud_error tov_hud_bank_read(const u8* file, size_t size, tov_hud_hand* out);
