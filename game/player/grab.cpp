// Taking hold: of a wall, of a solid actor's side, of a tube. Fixed short animations that align
// the player with what it grabbed and hand over to the state that moves there.
#include "game/actors/actor.h"
#include "game/movement/movement.h"
#include "game/movement/surface.h"
#include "game/platform/ui_strings.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

constexpr i32 kAnimGrab = 89, kAnimTubeEntry = 91;
constexpr i32 kGrabLastFrame = 4, kTubeEntryLastFrame = 3;
constexpr i32 kTileSize = px(32);
constexpr u32 kTileColumnBits = 0x1F0000, kTileMask = 0xFFE00000;

// The case a computed jump of the game takes for a pose: its byte table names an entry of its
// jump table; an entry past the jump table is not code of the game and stops the program.
u32 grab_case(const char* table, u32 bytes, u32 jumps, u32 entries, u32 pose) {
  const u32 c = guest_read<u8>(bytes + pose);
  if (c >= entries) hle_fatal("player %s case %u of pose %u is past its %u jumps", table, c, pose, entries);
  return rd32(jumps + 4 * c);
}

// Counts one step per update; true when the last frame was shown and the next state is due.
bool grab_step(actor* p, i32 last) {
  p->local0 += 1;
  if (p->local0 < 1) return false;
  if (p->frame == last) return true;
  p->local0 = 0;
  p->frame += 1;
  return false;
}

}  // namespace

// --- state 55, the wall grab
void player_enter_state55(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->state = 55;
  p->anim = kAnimGrab;
  const u32 o = orientation_index(a);
  const u32 target =
      o > 14 ? kWallGrabNone : grab_case("wall grab", wall_grab_case_bytes, wall_grab_case_jumps, 4, o);
  const bool carried = player_carrier != 0;
  switch (target) {
    case kWallGrabNone:
      app_debug_stub();
      break;
    case kWallGrabLeftWall:  // the wall is to the left: the tile's rightmost column
      p->y -= kTileSize;
      if (!carried) p->x = static_cast<i32>(static_cast<u32>(p->probe_x) | kTileColumnBits);
      break;
    case kWallGrabCeiling:  // the tile's bottom row
      if (!carried) p->y = static_cast<i32>(static_cast<u32>(p->probe_y) | kTileColumnBits);
      break;
    case kWallGrabRightWall:  // the tile's leftmost column
      p->y -= kTileSize;
      if (!carried) p->x = static_cast<i32>(static_cast<u32>(p->probe_x) & kTileMask);
      break;
    default:
      recomp_icall(target, {a});
      break;
  }
  player_update_state55(a);
}
RECOMP_CDECL(0x414130, player_enter_state55);

void player_update_state55(u32 a) {
  if (grab_step(actor_at(a), kGrabLastFrame)) player_enter_state61(a);
}
RECOMP_CDECL(0x4140F0, player_update_state55);

// --- state 56, the tube entry
void player_enter_state56(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->y -= kTileSize;
  p->state = 56;
  p->anim = kAnimTubeEntry;
  player_update_state56(a);
}
RECOMP_CDECL(0x414370, player_enter_state56);

void player_update_state56(u32 a) {
  if (grab_step(actor_at(a), kTubeEntryLastFrame)) player_enter_state46(a);
}
RECOMP_CDECL(0x414330, player_update_state56);

// --- state 78, the solid-side grab
void player_enter_state78(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->state = 78;
  p->anim = kAnimGrab;
  const u32 o = orientation_index(a);
  if (o < 13) {
    const u32 target = grab_case("solid grab", solid_grab_case_bytes, solid_grab_case_jumps, 3, o);
    switch (target) {
      case kSolidGrabLowerA:
      case kSolidGrabLowerB:
        p->y -= kTileSize;
        break;
      case kSolidGrabNone:
        break;
      default:
        recomp_icall(target, {a});
        break;
    }
  }
  player_update_state78(a);
}
RECOMP_CDECL(0x414290, player_enter_state78);

void player_update_state78(u32 a) {
  player_ride_platform(a);
  if (grab_step(actor_at(a), kGrabLastFrame)) player_enter_state80(a);
}
RECOMP_CDECL(0x414240, player_update_state78);
