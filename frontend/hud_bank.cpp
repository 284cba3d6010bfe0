// The HUD bank reader.
#include "frontend/hud_bank.h"

#include <cstring>

#include "runtime/guest_mem.h"
#include "runtime/memory.h"

namespace {

u32 le32(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}

// The member's copy and its bounds.
struct member_view {
  u32 base, size;
  u32 word(u32 offset) const { return rd32(base + offset); }
  void put(u32 offset, u32 v) const { wr32(base + offset, v); }
};

// The member offset a packed reference names, when it is a reference and `room` bytes fit there.
bool resolve(const member_view& m, u32 ref, u32 room, u32* offset) {
  if (!(ref & 1)) return false;
  const u64 at = u64{(ref >> 20) & 0x7FF} * kHudBlockBytes + (ref & 0xFFFFE);
  if (at + room > m.size) return false;
  *offset = static_cast<u32>(at);
  return true;
}

}  // namespace

tov_hud_error tov_hud_bank_read(const u8* file, size_t size, tov_hud_hand* out) {
  *out = {};
  if (size < 32) return TOV_HUD_BAD_HEADER;
  const u32 count = le32(file);
  if (count == 0 || count > kHudMaxMembers || 16 + 16 * u64{count} + 4 > size) return TOV_HUD_BAD_HEADER;
  // Directory record n lies 16 x n bytes into the file: its size at byte 8, its offset at 12.
  const u32 member_size = le32(file + 16 + 8), member_at = le32(file + 16 + 12);
  if (member_size < 20 || member_size > 0x7FFFFFF || u64{member_at} + member_size > size)
    return TOV_HUD_BAD_CHUNK;

  const member_view m{hle_alloc_guest(member_size), member_size};
  if (!m.base) return TOV_HUD_NO_MEMORY;
  std::memcpy(guest_host(m.base), file + member_at, member_size);
  out->block = m.base;
  out->size = member_size;

  tov_hud_error error = TOV_HUD_OK;
  u32 bad = 0;
  // Resolves the reference in a field in place. A word that is no reference means the record
  // is missing: the model is not one the menu can draw.
  auto link = [&](u32 field, u32 room, u32* offset) {
    if (error) return false;
    const u32 ref = m.word(field);
    if (!(ref & 1)) {
      error = TOV_HUD_BAD_MODEL;
      return false;
    }
    if (!resolve(m, ref, room, offset)) {
      error = TOV_HUD_BAD_POINTER;
      bad = ref;
      return false;
    }
    m.put(field, m.base + *offset);
    return true;
  };

  u32 animations = 0, animation = 0, frame = 0, pieces = 0, piece = 0, picture = 0, palette = 0;
  // Set header -> animation list -> first animation -> its first frame -> the piece list.
  if (link(0, 4, &animations) && link(animations, 4, &animation) && link(animation, 36, &frame) &&
      link(frame + 24, 8, &pieces)) {
    if (!(m.word(pieces) & 1)) {
      error = TOV_HUD_BAD_MODEL;
    } else if (m.word(pieces + 4) != 0) {
      error = TOV_HUD_MULTI_PART;
    } else if (link(pieces, 16, &piece) && link(piece + 8, 4, &picture)) {
      const u32 w = m.word(picture) & 0xFFFF, h = m.word(picture) >> 16;
      if (w == 0 || h == 0 || w > kHudMaxHandSide || h > kHudMaxHandSide ||
          u64{picture} + 4 + u64{w} * h > m.size) {
        error = TOV_HUD_BAD_DIMENSIONS;
      } else {
        out->width = w;
        out->height = h;
        const u32 palette_ref = m.word(piece + 12);
        if (palette_ref != 0 && link(piece + 12, 4, &palette)) {
          // The pool byte says how many 16-bit colours follow the 4-byte head: all lie in the member.
          const u32 colours = rd8(m.base + palette) == 0 ? 16 : 256;
          if (u64{palette} + 4 + 2 * colours > m.size) {
            error = TOV_HUD_BAD_POINTER;
            bad = palette_ref;
          } else {
            m.put(piece + 12, m.base + palette + 4);
          }
        }
      }
    }
  }
  if (error) {
    hle_free_guest(m.base);
    const u32 bad_ref = bad;
    *out = {};
    out->bad_pointer = bad_ref;
    return error;
  }
  out->set = m.base;
  out->frame = m.base + frame;
  out->piece = m.base + piece;
  out->picture = m.base + picture;
  out->palette = palette ? m.base + palette + 4 : 0;
  return TOV_HUD_OK;
}
