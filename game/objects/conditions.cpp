/*
 * Answers yes-or-no questions with 1 or 0, all through one signature, a guest actor address in and
 * a word out, so that a caller can use any of them by its registered address. Most look at the
 * actor's flag words and change nothing, but those ending in once also clear the bit they find, so
 * asking has an effect. The button and voice tests ignore the actor and read input or playback
 * state.
 */
#include "game/objects/conditions.h"

#include "game/actors/actor.h"
#include "game/platform/pad.h"  // button_bytes
#include "game/platform/voice.h"
#include "graphics/game_words.h"  // level_id
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

namespace {

// The class is fixed at compile time, so each registered address needs a function of its own even
// though the test is the same.
template <u32 Class>
u32 contact_class_is(u32 a) {
  return contact_class_of(actor_at(a)->flags) == Class ? 1 : 0;
}

// Consumes the event: the bit is cleared as it is reported, so a second call gets 0 until
// something raises it again. With Bit 0x800, flags2 of 0x1800 becomes 0x1000 and the answer is 1.
// Two users of the same condition on one actor would take the event from each other.
template <u32 Bit>
u32 flag2_once(u32 a) {
  actor* r = actor_at(a);
  if ((r->flags2 & Bit) == 0) return 0;
  r->flags2 &= ~Bit;
  return 1;
}

}  // namespace

// Six entry addresses share this one body.
u32 condition_never(u32) { return 0; }
RECOMP_CDECL(0x438980, condition_never);
RECOMP_CDECL(0x438990, condition_never);
RECOMP_CDECL(0x4389A0, condition_never);
RECOMP_CDECL(0x438E20, condition_never);
RECOMP_CDECL(0x438E30, condition_never);
RECOMP_CDECL(0x439080, condition_never);

u32 condition_contact_class_2(u32 a) { return contact_class_is<2>(a); }
RECOMP_CDECL(0x4389B0, condition_contact_class_2);
u32 condition_contact_class_1(u32 a) { return contact_class_is<1>(a); }
RECOMP_CDECL(0x438A00, condition_contact_class_1);
u32 condition_contact_class_4(u32 a) { return contact_class_is<4>(a); }
RECOMP_CDECL(0x438A50, condition_contact_class_4);
u32 condition_contact_class_10(u32 a) { return contact_class_is<10>(a); }
RECOMP_CDECL(0x438AA0, condition_contact_class_10);
u32 condition_contact_class_9(u32 a) { return contact_class_is<9>(a); }
RECOMP_CDECL(0x438AF0, condition_contact_class_9);
u32 condition_contact_class_6(u32 a) { return contact_class_is<6>(a); }
RECOMP_CDECL(0x438B40, condition_contact_class_6);
u32 condition_contact_class_5(u32 a) { return contact_class_is<5>(a); }
RECOMP_CDECL(0x438B90, condition_contact_class_5);
u32 condition_contact_class_14(u32 a) { return contact_class_is<14>(a); }
RECOMP_CDECL(0x438BE0, condition_contact_class_14);
u32 condition_contact_class_13(u32 a) { return contact_class_is<13>(a); }
RECOMP_CDECL(0x438C30, condition_contact_class_13);
// Reads flags, not flags2, and leaves the bit set, so the answer repeats for as long as the bit
// stays.
u32 condition_flag_0x20000000(u32 a) { return (actor_at(a)->flags & 0x20000000u) != 0 ? 1 : 0; }
RECOMP_CDECL(0x438C80, condition_flag_0x20000000);
u32 condition_contact_class_31(u32 a) { return contact_class_is<31>(a); }
RECOMP_CDECL(0x438CD0, condition_contact_class_31);
u32 condition_contact_class_3(u32 a) { return contact_class_is<3>(a); }
RECOMP_CDECL(0x438D20, condition_contact_class_3);
// Unlike the once tests on the same word, this one does not clear its bit.
u32 condition_flag2_0x8(u32 a) { return (actor_at(a)->flags2 & 0x8u) != 0 ? 1 : 0; }
RECOMP_CDECL(0x438D70, condition_flag2_0x8);

u32 condition_path_end_once(u32 a) { return flag2_once<kActor2PathEnd>(a); }
RECOMP_CDECL(0x438DC0, condition_path_end_once);
u32 condition_flag2_0x800_once(u32 a) { return flag2_once<0x800>(a); }
RECOMP_CDECL(0x438E40, condition_flag2_0x800_once);
u32 condition_flag2_0x1000_once(u32 a) { return flag2_once<0x1000>(a); }
RECOMP_CDECL(0x438EA0, condition_flag2_0x1000_once);
u32 condition_flag2_0x8000_once(u32 a) { return flag2_once<0x8000>(a); }
RECOMP_CDECL(0x438F00, condition_flag2_0x8000_once);
u32 condition_flag2_0x800000_once(u32 a) { return flag2_once<0x800000>(a); }
RECOMP_CDECL(0x439020, condition_flag2_0x800000_once);

u32 condition_any_button(u32) {
  // On the demo level the answer is 0 whatever the button bytes hold.
  if (level_id == kDemoLevelId) return 0;
  // Any non-zero byte is enough, and nothing is remembered between calls, so a byte that stays set
  // answers 1 each time.
  for (const u32 b : kAnyButtonOrder)
    if (rd8(button_bytes + b) != 0) return 1;
  return 0;
}
RECOMP_CDECL(0x438F60, condition_any_button);

u32 condition_voice_silent(u32) { return voice_poll_playing() != 0 ? 1 : 0; }
RECOMP_CDECL(0x438FE0, condition_voice_silent);

namespace {
// The final step of the 0x800 condition, reached only by its own jump.
[[noreturn]] void condition_flag2_0x800_interior(u32 entry) {
  // The once test is a single function here and cannot be joined halfway, so a jump to its inner
  // address stops with a message that gives that address.
  hle_fatal("condition_flag2_0x800_once: interior entry 0x%08X entered from outside its routine", entry);
}
}  // namespace
RECOMP_ENTRY(0x438E83, condition_flag2_0x800_interior);
