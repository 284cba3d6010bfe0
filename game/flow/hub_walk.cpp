// The player as the hub's walker: it walks between path nodes in eight facings, enters the
// level behind an open entrance or teleports to another entrance; and the signs that show
// which level an entrance leads to.
#include <cmath>
#include <cstdio>

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/actors/sfx.h"
#include "game/collision/fixed.h"
#include "game/flow/flow.h"
#include "game/flow/hub.h"
#include "game/flow/level_start.h"
#include "game/objects/progress.h"
#include "game/objects/static_noise.h"
#include "game/platform/input.h"
#include "game/platform/pad.h"
#include "game/player/player.h"
#include "game/render/sprites.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"

namespace {

// Positions are 16.16 fixed point. Facings count clockwise from 0 for up: 2 is right, 4 down and 6
// left, with the odd numbers as diagonals.
constexpr i32 kOne = 0x10000;
constexpr u32 kSfxLevel = 255;
constexpr u32 kEffectEnter = 153, kEffectArrive = 160;
constexpr i32 kAnimStand = 25, kAnimSparkle = 30;
constexpr i32 kDelayStand = 8, kDelayTurn = 10;
constexpr i32 kFacingDown = 4;
constexpr i32 kCommandEnter = -2;
constexpr u8 kKeyEnter = 13;
constexpr u32 kSlotLeft = 0, kSlotRight = 1, kSlotUp = 2, kSlotDown = 3, kSlotConfirm = 5, kSlotPause = 10;
constexpr u32 kAttrNeedsGathered = 0x02;  // attribute byte 1: the entrance needs flag bit 1
constexpr u32 kTeleportEntrance = 1;      // low byte of the entrance flags
constexpr i32 kWalkAnims[5] = {26, 23, 28, 22, 27};

// Player words of the walker.
enum : u32 {
  // Frames left in the current segment. Above zero, walk moves the player and reads no input; at
  // zero the player stands.
  kSteps = 152,
  kEntranceId = 156,  // low half the entrance stood on, high half a single exit node
  kDelay = 160,
  kCommand = 164,
  kFacing = 172,
  kWanted = 176,
  kSense = 180,  // bits 24-31 the turning sense
};
// Path node words: the entrance it belongs to, four neighbour node ids.
constexpr u32 kNodeEntrance = 156, kNodeLinks = 168;
constexpr u32 kIdWord = 152;

i32 word(u32 a, u32 off) { return static_cast<i32>(rd32(a + off)); }
void set_word(u32 a, u32 off, i32 v) { wr32(a + off, static_cast<u32>(v)); }
bool pressed(u32 slot) { return rd8(button_bytes + kButtonPressed + slot) != 0; }
bool held(u32 slot) { return rd8(button_bytes + kButtonHeld + slot) != 0; }

bool is_level(i32 level) { return level >= 0 && level < static_cast<i32>(kHubLevels); }
// A number outside the level table reads as no progress, so callers may pass a level taken
// straight from an actor word.
u8 level_flags(i32 level) { return is_level(level) ? level_progress.get(static_cast<u32>(level)) : 0; }

u32 find_of_type(u32 type, u32 id) {
  // Id 0 stands for no link, so an unused neighbour slot ends here and cannot match an actor whose
  // id word is 0.
  if (id == 0) return 0;
  return hub_find_actor(
      [&](u32 a) { return actor_at(a)->type == static_cast<i32>(type) && rd32(a + kIdWord) == id; });
}
u32 entrance_by_id(u32 id) { return find_of_type(kTypeEntrance, id); }
u32 node_by_id(u32 id) { return find_of_type(kTypePathNode, id); }
u32 stood_entrance(u32 player) { return rd32(player + kEntranceId) & 0xFFFF; }

// The node the player stands on: the one of its entrance, else the nearest one.
u32 current_node(u32 player) {
  if (g_hub_walk.node != 0 && node_by_id(g_hub_walk.node) != 0) return g_hub_walk.node;
  const u32 entrance = stood_entrance(player);
  u32 best = 0;
  u64 best_distance = ~u64{0};
  const i32 px = actor_at(player)->x, py = actor_at(player)->y;
  hub_find_actor([&](u32 a) {
    if (actor_at(a)->type != static_cast<i32>(kTypePathNode)) return false;
    // A node of the entrance the player stands at ends the search at once, whatever the distances
    // seen so far. The other nodes compete by horizontal plus vertical distance, in 64 bits so
    // that far apart positions do not overflow.
    if (entrance != 0 && rd32(a + kNodeEntrance) == entrance) {
      best = a;
      return true;
    }
    const u64 d = static_cast<u64>(std::llabs(i64{actor_at(a)->x} - px)) +
                  static_cast<u64>(std::llabs(i64{actor_at(a)->y} - py));
    if (d < best_distance) best_distance = d, best = a;
    return false;
  });
  g_hub_walk.node = best != 0 ? rd32(best + kIdWord) : 0;
  return g_hub_walk.node;
}

// The linked node that lies closest to the held direction (within 67.5 degrees), 0 none.
u32 node_toward(u32 player, u32 node_id, i32 ix, i32 iy) {
  const u32 node = node_by_id(node_id);
  if (node == 0) return 0;
  const double in = std::sqrt(double(ix * ix + iy * iy));
  u32 best = 0;
  double best_cos = 0.38;
  for (u32 i = 0; i < 4; ++i) {
    const u32 next = node_by_id(rd32(node + kNodeLinks + 4 * i));
    if (next == 0) continue;
    const double dx = double(actor_at(next)->x) - actor_at(player)->x;
    const double dy = double(actor_at(next)->y) - actor_at(player)->y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len == 0) continue;
    // The cosine of the angle between the held direction and the way to the neighbour. With right
    // held, a neighbour 30 right and 40 down scores 30 / 50 = 0.6 and qualifies, while one
    // straight down scores 0 and does not. On equal scores the earlier link stays.
    const double c = (dx * ix + dy * iy) / (len * in);
    if (c > best_cos) best_cos = c, best = next;
  }
  return best;
}

void start_segment(u32 player, u32 node) {
  const i32 dx = wsub(actor_at(node)->x, actor_at(player)->x);
  const i32 dy = wsub(actor_at(node)->y, actor_at(player)->y);
  // This comes before the step count because it also sets g_hub_walk_step, the speed used below.
  hub_face_toward(player, dx, dy);
  const i64 longest = std::max(std::llabs(i64{dx}), std::llabs(i64{dy}));
  const i64 per_frame = i64{g_hub_walk_step > 0 ? g_hub_walk_step : 1} * kOne;
  // Rounded up, and at least 1 so that walk still reaches end_segment for a zero distance. 50
  // pixels straight at 4 a frame take 13 steps; 30 by 30 at 2 a frame take 15. Dividing the
  // distance by the steps can drop a fraction, which end_segment makes good by setting the node's
  // exact position.
  const i64 steps = std::max<i64>(1, (longest + per_frame - 1) / per_frame);
  // From here on the remembered node is the destination, and end_segment looks it up when the
  // steps run out.
  g_hub_walk.node = rd32(node + kIdWord);
  g_hub_walk.dx = static_cast<i32>(i64{dx} / steps);
  g_hub_walk.dy = static_cast<i32>(i64{dy} / steps);
  set_word(player, kSteps, static_cast<i32>(std::min<i64>(steps, 0x7FFFFFFF)));
  sequence_hold = 1;  // the game walks the player: no return to the title meanwhile
}

// Puts the player into the standing pose, facing down. Facing and wanted facing are made equal so
// that no turn is pending. The entrance word is left alone, so the player still counts as standing
// at the last entrance.
void reset_path_words(u32 player) {
  sequence_hold = 0;  // standing again
  set_word(player, kSteps, 0);
  set_word(player, kCommand, 0);
  actor_at(player)->anim = kAnimStand;
  set_word(player, kDelay, kDelayStand);
  set_word(player, kFacing, kFacingDown);
  set_word(player, kWanted, kFacingDown);
  actor_at(player)->scale_x = kOne;
}

void enter_level(u32 entrance) {
  sfx_play(kEffectEnter, kSfxLevel);
  const i32 level = word(entrance, kEntranceLevel);
  exit_level = level;
  // Here the entrance's target word is a checkpoint number; for a teleport entrance
  // confirm_at_entrance uses the same word as the id of the entrance to go to.
  checkpoint_number = word(entrance, kEntranceTarget);
  play_substate = 2;
  level_change_kind = 1;
  level_id = static_cast<u32>(level);
}

// A segment ends: on a node with an entrance the player stands there; a corridor node with a
// single way on keeps it walking.
void end_segment(u32 player) {
  const u32 node = node_by_id(g_hub_walk.node);
  // The destination node may have gone during the walk. The player then stops where it is.
  if (node == 0) {
    reset_path_words(player);
    return;
  }
  actor_at(player)->x = actor_at(node)->x;
  actor_at(player)->y = actor_at(node)->y;
  const u32 entrance_id = rd32(node + kNodeEntrance) & 0xFFFF;
  if (entrance_id != 0) {
    // Replaces the low half with the new entrance and keeps the exit in the high half.
    set_word(player, kEntranceId, static_cast<i32>((rd32(player + kEntranceId) & 0xFFFF0000) | entrance_id));
    if (const u32 e = entrance_by_id(entrance_id); e != 0) {
      const i32 level = word(e, kEntranceLevel);
      if (is_level(level) && hub_icon_group(level) == 2 && (level_flags(level) & 1) != 0)
        sfx_play(kEffectArrive, kSfxLevel);
    }
    reset_path_words(player);
    hub_single_exit(player, node);
    return;
  }
  // At a corridor node the way back to the entrance last stood at is not counted. Coming from
  // entrance 3 with an open entrance 7 ahead there is one exit and the walk goes on; with 7 closed
  // there is none and the player stops here.
  const u32 exit = hub_single_exit(player, node);
  const u32 next = exit != 0 ? node_by_id(exit) : 0;
  if (next == 0) {
    reset_path_words(player);
    return;
  }
  // Drops the exit from the high half now that it is being taken. The low half keeps the entrance
  // left behind, which the next corridor node needs to rule out the way back.
  set_word(player, kEntranceId, static_cast<i32>(rd32(player + kEntranceId) & 0xFFFF));
  start_segment(player, next);
}

void confirm_at_entrance(u32 player) {
  const u32 e = entrance_by_id(stood_entrance(player));
  if (e == 0) return;
  const i32 level = word(e, kEntranceLevel);
  if (!is_level(level) || hub_entrance_closed(e)) return;
  const u32 attr2 = rd8(level_attr + kLevelAttrBytes * static_cast<u32>(level) + kAttrFlags2);
  if ((attr2 & kAttrNeedsGathered) != 0 && (level_flags(level) & kProgressGathered) == 0) return;
  // An entrance that leads to the level already running is not entered. It starts a teleport when
  // its low flag byte is 1, and otherwise the press does nothing.
  if (level == static_cast<i32>(level_id.get())) {
    if ((rd32(e + kEntranceFlags) & 0xFF) == kTeleportEntrance) {
      g_hub_teleport_target = rd32(e + kEntranceTarget);
      g_hub_mode = 1;
      g_hub_transition_counter = 0;
    }
    return;
  }
  set_word(player, kCommand, kCommandEnter);
  enter_level(e);
}

// A segment under way is finished before any button is looked at, so direction and confirm have no
// effect between nodes. When standing, pause comes before confirm and confirm before a direction.
void walk(u32 player) {
  if (word(player, kSteps) > 0) {
    actor* p = actor_at(player);
    p->x = wadd(p->x, g_hub_walk.dx);
    p->y = wadd(p->y, g_hub_walk.dy);
    // The facing turns one eighth per frame while the player is already moving. The sense must be
    // worked out first, because hub_walk_direction reads it.
    if (word(player, kFacing) != word(player, kWanted)) {
      hub_turn_sense(player);
      hub_walk_direction(player);
    }
    set_word(player, kSteps, word(player, kSteps) - 1);
    if (word(player, kSteps) == 0) end_segment(player);
    return;
  }
  if (g_hub_menu_active != 0 || pressed(kSlotPause)) return;
  if (pressed(kSlotConfirm) || menu_key == kKeyEnter) {
    confirm_at_entrance(player);
    return;
  }
  // Opposite buttons held together cancel out to 0.
  const i32 ix = (held(kSlotRight) ? 1 : 0) - (held(kSlotLeft) ? 1 : 0);
  const i32 iy = (held(kSlotDown) ? 1 : 0) - (held(kSlotUp) ? 1 : 0);
  if (ix == 0 && iy == 0) return;
  const u32 from = current_node(player);
  if (from == 0) return;
  if (const u32 next = node_toward(player, from, ix, iy); next != 0) start_segment(player, next);
}

// One frame of the teleport's sparkle; true when the transition's frames are done.
bool transition_frame(u32 player) {
  hub_transition_draw(player);
  g_hub_transition_counter = g_hub_transition_counter + 1;
  return g_hub_transition_counter >= hub_transition_frames;
}

}  // namespace

u32 hub_icon_group(i32 level) {
  if (!is_level(level)) return 0;
  // The group is the low four bits of the level's first attribute byte.
  return rd8(level_attr + kLevelAttrBytes * static_cast<u32>(level)) & 15;
}

// Mode 1 plays the sparkle where the player stands, then moves it; mode 2 plays it again at the
// new entrance; after that walking resumes. The counter restarts between the two so that both run
// for the full number of frames.
void hub_mode_step(u32 player) {
  if (g_hub_mode == 1) {
    if (!transition_frame(player)) return;
    hub_place_at_entrance(player, g_hub_teleport_target);
    g_hub_mode = 2;
    g_hub_transition_counter = 0;
  } else if (g_hub_mode == 2) {
    if (transition_frame(player)) g_hub_mode = 0;
  } else {
    walk(player);
  }
}
RECOMP_CDECL(routine_address::hub_mode_step, hub_mode_step);

void hub_turn_sense(u32 player) {
  const i32 facing = word(player, kFacing) & 7, wanted = word(player, kWanted) & 7;
  if (facing == wanted) return;
  // From facing 0 to wanted 6 the clockwise way is 6 steps, more than half a turn, so the sense
  // becomes 0xFF and the player turns 0, 7, 6. At exactly 4 steps it turns clockwise.
  const i32 ahead = (wanted - facing + 8) & 7;  // steps turning clockwise
  const u32 sense = ahead > 4 ? 0xFFu : 1u;
  wr32(player + kSense, (rd32(player + kSense) & 0x00FFFFFF) | sense << 24);
}

void hub_walk_direction(u32 player) {
  const i32 facing = word(player, kFacing) & 7;
  if (facing == (word(player, kWanted) & 7)) return;
  // The cast to a signed byte turns 0xFF into -1. Adding 8 before the mask keeps the sum from
  // going negative.
  const i32 sense = static_cast<i8>(rd32(player + kSense) >> 24);
  const i32 next = (facing + sense + 8) & 7;
  set_word(player, kFacing, next);
  const u32 body = hub_case(switch_cases::case_switch::hub_walk_cases, static_cast<u32>(next));
  // The new facing is already stored at this point; without a matching walk animation the old pose
  // is kept.
  if (body >= 5) return;
  actor* p = actor_at(player);
  p->anim = kWalkAnims[body];
  p->scale_x = next >= 1 && next <= 3 ? -kOne : kOne;  // the right-hand facings mirror
  set_word(player, kDelay, kDelayTurn);
}

// A direction is straight when the smaller distance is less than half the larger. 10 right and 30
// up is straight up, facing 0; 20 right and 30 up is diagonal, facing 1. The distances are negated
// as unsigned values, which also holds for the most negative number.
void hub_face_toward(u32 player, i32 dx, i32 dy) {
  const u32 ax = dx < 0 ? 0u - static_cast<u32>(dx) : static_cast<u32>(dx);
  const u32 ay = dy < 0 ? 0u - static_cast<u32>(dy) : static_cast<u32>(dy);
  i32 anim, facing;
  bool straight = true;
  if (ay >= ax && ax < (ay >> 1)) {
    anim = dy < 1 ? 26 : 27;
    facing = dy < 1 ? 0 : 4;
  } else if (ay < ax && ay < (ax >> 1)) {
    anim = 28;
    facing = dx < 1 ? 6 : 2;
  } else {
    straight = false;
    const bool up = dy < 1, right = dx >= 1;
    anim = up ? 23 : 22;
    facing = up ? (right ? 1 : 7) : (right ? 3 : 5);
  }
  actor* p = actor_at(player);
  p->anim = anim;
  p->scale_x = facing >= 1 && facing <= 3 ? -kOne : kOne;
  // Sets the wanted facing only. The actual facing follows in walk, one step per frame.
  set_word(player, kWanted, facing);
  set_word(player, kDelay, kDelayTurn);
  // Pixels per frame along the longer axis, picked up by start_segment: diagonals use half the
  // straight speed.
  g_hub_walk_step = straight ? 4 : 2;
}

u32 hub_single_exit(u32 player, u32 node) {
  const u32 mine = stood_entrance(player);
  // At the node of the entrance the player stands at, the stored exit is returned without counting
  // the links again.
  if ((rd32(node + kNodeEntrance) & 0xFFFF) == mine && mine != 0) return rd32(player + kEntranceId) >> 16;
  u32 found = 0, count = 0;
  for (u32 i = 0; i < 4; ++i) {
    const u32 id = rd32(node + kNodeLinks + 4 * i);
    const u32 next = node_by_id(id);
    if (next == 0) continue;
    const u32 e_id = rd32(next + kNodeEntrance) & 0xFFFF;
    if (e_id != 0 && e_id == mine) continue;
    if (const u32 e = entrance_by_id(e_id); e != 0 && hub_entrance_closed(e)) continue;
    found = id;
    ++count;
  }
  // Two or more ways on count as none, so the player has to choose. The result is also kept in the
  // high half of the entrance word, so a node id must fit in 16 bits.
  const u32 exit = count == 1 ? found : 0;
  wr32(player + kEntranceId, (rd32(player + kEntranceId) & 0xFFFF) | exit << 16);
  return exit;
}

void hub_place_at_entrance(u32 player, u32 target) {
  u32 e = entrance_by_id(target);
  if (e == 0) {
    hub_debug("no entrance with id", static_cast<i32>(target));
    // Fallbacks in falling order of fit: the entrance of the current level, that of the hub level,
    // a marked one, then any entrance. With none at all the player's position and path words stay
    // untouched.
    e = hub_find_entrance(level_id);
    if (e == 0) e = hub_find_entrance(kHubLevel);
    if (e == 0) e = hub_find_marked_entrance();
    if (e == 0) e = hub_find_type(kTypeEntrance);
    if (e == 0) {
      hub_debug("no entrance at all; the player stays, id", static_cast<i32>(target));
      return;
    }
  }
  actor_at(player)->x = actor_at(e)->x;
  actor_at(player)->y = actor_at(e)->y;
  const u32 id = rd32(e + kIdWord) & 0xFFFF;
  // Writing the whole word also clears the exit kept in the high half.
  set_word(player, kEntranceId, static_cast<i32>(id));
  // Forgets the old node, so current_node searches again from the new place.
  g_hub_walk = {};
  reset_path_words(player);
}

// Borrows the player's actor to draw the sparkle, with the teleport counter as its frame, and then
// restores its own animation and frame.
void hub_transition_draw(u32 player) {
  actor* p = actor_at(player);
  const i32 anim = p->anim, frame = p->frame;
  p->anim = kAnimSparkle;
  p->frame = g_hub_transition_counter;
  sprite_draw_actor(player);
  p->anim = anim;
  p->frame = frame;
}

// --- signs
namespace {
constexpr u32 kSignShut = 0x1, kSignRefresh = 0x2, kSignWatch = 0x1000000;
}  // namespace

// Leaves a mark that the next hub_sign_update acts on and clears, so several requests before that
// update count as one.
void hub_sign_request(u32 sign) { wr32(sign + kSignMarks, rd32(sign + kSignMarks) | kSignRefresh); }
RECOMP_CDECL(routine_address::hub_sign_request, hub_sign_request);

void hub_sign_update(u32 sign) {
  actor* s = actor_at(sign);
  u32 marks = rd32(sign + kSignMarks);
  const u32 look = rd32(sign + kSignLook);
  if ((marks & kSignRefresh) != 0) {
    // The entrance id sits in bits 8 to 15 of the marks. If no such entrance exists the sign keeps
    // its level and frame, and the request is still used up.
    if (const u32 e = entrance_by_id((marks >> 8) & 0xFF); e != 0) {
      const i32 level = word(e, kEntranceLevel);
      wr32(sign + kSignLevel, (rd32(sign + kSignLevel) & 0xFFFF) | static_cast<u32>(level) << 16);
      const u32 flags = rd32(e + kEntranceFlags);
      // The sign is shut when its entrance can close, is shown closed, and the level lacks at
      // least one of its two lowest progress bits.
      if ((flags & kEntranceClosable) != 0 && (flags & kEntranceShownClosed) != 0 &&
          (level_flags(level) & 3) != 3) {
        marks |= kSignShut;
        s->frame = (look & 2) != 0 ? 0 : -1;
      }
    }
    marks &= ~kSignRefresh;
  }
  const i32 level = static_cast<i32>(rd32(sign + kSignLevel) >> 16);
  // Checked after the refresh, so a level whose lowest progress bit is set overrides the frame
  // just chosen. Bit 1 of the look word reverses both cases: without it a shut sign has frame -1
  // and an open one 0, with it the other way round.
  if ((marks & kSignWatch) != 0 && (level_flags(level) & 1) != 0) {
    if ((look & 2) == 0) {
      s->frame = 0;
      if ((look & 1) == 0) actor_start_static_draw(sign);
    } else {
      s->frame = -1;
    }
    marks &= ~kSignShut;
  }
  wr32(sign + kSignMarks, marks);
}
RECOMP_CDECL(routine_address::hub_sign_update, hub_sign_update);

void hub_sign_draw(u32 sign) {
  sprite_draw_actor_simple(sign);
  actor* s = actor_at(sign);
  // Frame -1 marks a sign that does not animate.
  if (s->frame == -1) return;
  const i32 accum = wadd(word(sign, kSignAccum), word(sign, kSignStep));
  // A 16.16 accumulator: a step of 0x4000 moves the frame on at every fourth draw. It restarts
  // from 0, so a step of 0x6000 reaches 0x12000 at the third draw, advances one frame and drops
  // the remaining 0x2000.
  if (accum >= kOne) {
    s->frame = wadd(s->frame, accum >> 16);
    set_word(sign, kSignAccum, 0);
  } else {
    set_word(sign, kSignAccum, accum);
  }
}
RECOMP_CDECL(routine_address::hub_sign_draw, hub_sign_draw);

void hub_sign_init(u32 sign) {
  actor* s = actor_at(sign);
  s->frame = -1;
  // This compares the whole word, so it has to run before hub_sign_update packs the level into the
  // upper half.
  s->anim = word(sign, kSignLevel) == 1 ? 1 : 0;
  wr32(sign + kSignBits, (rd32(sign + kSignBits) & ~0xFFu) | 0x20);
}
RECOMP_CDECL(routine_address::hub_sign_init, hub_sign_init);
