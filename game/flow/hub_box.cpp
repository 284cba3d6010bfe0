// The message box the hub opens for its hints: a dark box sized from its text, lines split at
// backslashes, shown for a fixed time and replaced by a newer box of the same id.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/collision/fixed.h"
#include "game/flow/flow.h"
#include "game/flow/hub.h"
#include "game/render/font.h"
#include "game/render/sprite_piece.h"
#include "game/routine_addresses.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"

namespace {

// Positions and sizes here are 16.16 fixed point, so 0x10000 is one pixel and a padding of 4 *
// kOne is four pixels.
constexpr i32 kOne = 0x10000;
constexpr u32 kMaxText = 255;
constexpr i32 kLineHeight = 10 * kOne, kPadX = 4 * kOne, kPadY = 3 * kOne;
constexpr u32 kBoxColour = 0x0008;  // dark blue
constexpr u32 kGameModeAttract = 4;
// Byte offsets of two words inside the box's actor. menu_box_spawn writes them, and menu_box_draw
// reads the text address back from the second.
enum : u32 { kBoxId = 152, kBoxText = 156 };
enum : i32 { kAlignLeft = 1, kAlignRight = 2, kAlignCentre = 4 };

struct box_text {
  std::vector<std::string> lines;
  i32 align = kAlignLeft;
};

// Collects bytes up to the zero terminator, 255 characters or the first address outside guest
// memory, whichever comes first. A null address gives an empty string, and a text cut short keeps
// what was read so far.
std::string read_text(u32 text) {
  std::string s;
  for (u32 i = 0; i < kMaxText && text != 0 && guest_span_ok(text + i, 1); ++i) {
    const char c = static_cast<char>(rd8(text + i));
    if (c == 0) break;
    s += c;
  }
  return s;
}

// Lines between backslashes; one character after the last backslash picks the alignment.
box_text split(const std::string& s) {
  box_text t;
  std::string line;
  for (const char c : s) {
    if (c == '\\') {
      t.lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!t.lines.empty() && line.size() == 1) {
    t.align = line[0] == 'C' || line[0] == 'c' ? kAlignCentre : kAlignRight;
  } else if (!line.empty() || t.lines.empty()) {
    t.lines.push_back(line);
  }
  return t;
}

}  // namespace

u32 menu_box_spawn(u32 text, i32 x, i32 y, u32 id) {
  const bool empty = read_text(text).empty();
  if (empty && game_mode == kGameModeAttract) return 0;
  // A box already flagged as removed is passed over, so the search finds the one still showing
  // under this id. It goes before the spawn, which keeps one live box per id.
  if (const u32 older = hub_find_actor([&](u32 a) {
        return actor_at(a)->type == static_cast<i32>(kTypeMessageBox) &&
               (actor_at(a)->flags & kActorRemoved) == 0 && rd32(a + kBoxId) == id;
      });
      older != 0)
    actor_remove(older);
  const u32 box = actor_spawn(kTypeMessageBox, x, y, 0);
  if (box == 0) {
    std::fprintf(stderr, "[tov] hub: no free actor for message box %u\n", id);
    return 0;
  }
  actor* r = actor_at(box);
  r->notify = 0;
  r->contact = 0;
  r->update = routine_address::menu_box_update;
  r->draw = routine_address::menu_box_draw;
  wr32(box + kBoxId, id);
  // The address is stored, not the characters. menu_box_draw reads the text again on every draw,
  // so it must stay readable and unchanged in guest memory while the box lives.
  wr32(box + kBoxText, text);
  r->timer = kMenuBoxFrames;
  actor_move_to_list(box, 9);
  return box;
}

void menu_box_update(u32 box) {
  actor* r = actor_at(box);
  // The count drops before the test, so a timer of 1 removes the box in this very update.
  r->timer = r->timer - 1;
  if (r->timer <= 0) actor_remove(box);
}
RECOMP_CDECL(routine_address::menu_box_update, menu_box_update);

void menu_box_draw(u32 box) {
  const actor* r = actor_at(box);
  const box_text t = split(read_text(rd32(box + kBoxText)));
  // The format and the line copies live in scratch memory from this mark until the release at the
  // end, so the addresses in lines must not be used after that.
  const u32 mark = hle_scratch_mark();
  // Texts go through "%s": a per cent sign in them is shown, never taken as a format.
  const u32 format = hle_scratch_copy("%s", 3);
  std::vector<u32> lines;
  i32 width = 0;
  for (const std::string& l : t.lines) {
    const u32 at = hle_scratch_copy(l.c_str(), static_cast<u32>(l.size() + 1));
    lines.push_back(at);
    width = std::max(width, static_cast<i32>(text_width(at)));
  }
  // The box is centred on the actor. With a widest line of 100 pixels and two lines it is 108 by
  // 26; at x = 160 its left edge is 106. A 60 pixel line then starts at 110 left aligned, 130
  // centred and 150 right aligned.
  const i32 box_w = wadd(width, 2 * kPadX);
  const i32 box_h = wadd(static_cast<i32>(lines.size()) * kLineHeight, 2 * kPadY);
  const i32 left = wsub(r->x, box_w / 2), top = wsub(r->y, box_h / 2);
  packet_fill_rect(0, static_cast<u32>(left), static_cast<u32>(top), static_cast<u32>(box_w),
                   static_cast<u32>(box_h), kBoxColour, 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    const i32 w = static_cast<i32>(text_width(lines[i]));
    const i32 lx = t.align == kAlignCentre  ? wsub(r->x, w / 2)
                   : t.align == kAlignRight ? wsub(wsub(wadd(left, box_w), kPadX), w)
                                            : wadd(left, kPadX);
    const i32 ly = wadd(wadd(top, kPadY), static_cast<i32>(i) * kLineHeight);
    text_print(static_cast<u32>(lx), static_cast<u32>(ly), format, {lines[i]});
  }
  hle_scratch_release(mark);
}
RECOMP_CDECL(routine_address::menu_box_draw, menu_box_draw);
