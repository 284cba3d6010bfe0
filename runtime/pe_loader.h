// Mapping of 32-bit PE images into guest memory and binding of their imports to shims.
#pragma once

#include "runtime/types.h"

struct tov_pe_image {
  u32 base;            // where the image lies in guest memory
  u32 preferred_base;  // the header's ImageBase
  u32 span;            // SizeOfImage rounded up to 4 KB
  u32 entry;           // base + AddressOfEntryPoint
  u32 import_rva;
  u32 rsrc_rva;
  u32 rsrc_size;
  u32 timestamp;  // the file header's TimeDateStamp
  // [code_begin, code_end): from the first to the end of the last section holding code (0, 0:
  // none).
  u32 code_begin;
  u32 code_end;
};

// The booted executable.
extern tov_pe_image g_img;
// True when [va, va + bytes) lies inside the booted executable's image (wide, so an address
// worked out past 4 GB is outside too).
inline bool pe_image_holds(u64 va, u64 bytes = 1) {
  return va >= g_img.base && va + bytes <= static_cast<u64>(g_img.base) + g_img.span;
}

// True when va lies in the booted executable's code.
inline bool pe_image_code_holds(u32 va) { return va >= g_img.code_begin && va < g_img.code_end; }

// Pseudo address of an import by name (0: unknown). By-name imports pass guest text; ordinals
// pass "library.dll#N" in a heap copy the resolver may keep.
using tov_pe_resolver = u32 (*)(const char* name);

// Preferred base only; 0 or 1 after one "[pe]" line.
[[nodiscard]] int recomp_pe_map(const char* path, tov_pe_image* out);
// Any free guest address, relocated when that is not the preferred base; 0 or 1.
[[nodiscard]] int recomp_pe_map_any(const char* path, tov_pe_image* out);
// The same from an image already in host memory; `label` names it in messages.
[[nodiscard]] int recomp_pe_map_buffer(const char* label, const u8* data, u64 size, int anywhere,
                                       tov_pe_image* out);
// Adds delta to the HIGHLOW relocations of the image mapped at base; blocks and words outside
// [base, base + span) are not touched.
void recomp_pe_relocate(u32 base, u32 span, u32 reloc_rva, u32 reloc_size, u32 delta);
// Fills every import address slot; the result is the number of imports left unresolved.
int recomp_pe_bind(const tov_pe_image* img, tov_pe_resolver resolver);
