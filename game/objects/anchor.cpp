/*
 * Handles the touch and the drawing of a spinning anchor. A contact hands the player's attachment
 * code an anchor point and the turn direction through shared words, while drawing advances the
 * frame and so drives the spin.
 */
#include "game/objects/anchor.h"

#include "game/actors/actor.h"
#include "game/collision/fixed.h"
#include "game/movement/movement.h"  // player_anchor_x/_y
#include "game/objects/diag.h"
#include "game/player/player.h"  // player_contact_word, player_forced_attach(_enabled)
#include "game/player/tube.h"    // player_tube_entry
#include "game/render/sprites.h"
#include "runtime/recomp.h"

void anchor_spinner_contact(u32 a, u32 contact) {
  if (rd32(contact) == 0) return;
  const actor* r = actor_at(a);
  const i32 row = guest_read<i32>(a + kAnchorIndex);
  // The index selects a table row, so a value outside 0-3 is refused before any player word is
  // written.
  if (row < 0 || row >= static_cast<i32>(kAnchorRows))
    objects_refuse("anchor_spinner_contact: actor type %d: anchor index %d is none of 0-%u", r->type, row,
                   kAnchorRows - 1);
  player_contact_word = 1;
  player_forced_attach_enabled = (guest_read<u32>(a + kAnchorFlags) & kAnchorTurnsForward) == 0 ? 1 : 0;
  const u32 own = r->contact_kind;
  // The field is used as a guest address here, so its span is checked before the kind is read from
  // its low 16 bits.
  if (own != 0 && guest_span_ok(own, 4) && (rd32(own) & 0xFFFF) == kAnchorGrabKind) {
    player_forced_attach = 1;
    player_tube_entry = row;
  }
  const anchor_offset o = anchor_offset_table.get(static_cast<u32>(row));
  player_anchor_x = wadd(r->x, o.x);
  player_anchor_y = wadd(r->y, o.y);
}
RECOMP_CDECL(0x43B2E0, anchor_spinner_contact);

void anchor_spinner_draw(u32 a) {
  const u32 flags = guest_read<u32>(a + kAnchorFlags);
  if ((flags & kAnchorHidden) != 0) return;
  actor* r = actor_at(a);
  // Any step lands in 0..28: the frame is reduced after each step.
  const i64 step = (flags & kAnchorTurnsForward) != 0 ? anchor_spinner_step_forward.get()
                                                      : -static_cast<i64>(anchor_spinner_step_backward.get());
  i64 frame = (static_cast<i64>(r->frame) + step) % kAnchorFrames;
  // The remainder keeps its sign: frame 0 with a step of -1 gives -1, which becomes 28.
  if (frame < 0) frame += kAnchorFrames;
  r->frame = static_cast<i32>(frame);
  sprite_draw_actor(a);
}
RECOMP_CDECL(0x43B370, anchor_spinner_draw);
