// The conditions the link slots of an actor's script wait on: contact classes, flag bits, a
// pressed button, a quiet voice channel. The game's condition table names them by address.
#pragma once

#include "runtime/types.h"

// Contact class of the actor's flags (bits 24-28), written by the collision contacts.
inline u32 contact_class_of(u32 flags) { return (flags >> 24) & 31; }

inline constexpr u32 kDemoLevelId = 68;  // the attract mode's demonstration: no button counts
// The pad's button bytes in the order the any-button condition tests them.
inline constexpr u32 kAnyButtonOrder[] = {2, 3, 0, 1, 6, 5, 4};

u32 condition_never(u32 actor);
u32 condition_contact_class_2(u32 actor);
u32 condition_contact_class_1(u32 actor);
u32 condition_contact_class_4(u32 actor);
u32 condition_contact_class_10(u32 actor);
u32 condition_contact_class_9(u32 actor);
u32 condition_contact_class_6(u32 actor);
u32 condition_contact_class_5(u32 actor);
u32 condition_contact_class_14(u32 actor);
u32 condition_contact_class_13(u32 actor);
u32 condition_flag_0x20000000(u32 actor);
u32 condition_contact_class_31(u32 actor);
u32 condition_contact_class_3(u32 actor);
u32 condition_flag2_0x8(u32 actor);
// The one-shot conditions clear their flags2 bit when they fire.
u32 condition_path_end_once(u32 actor);
u32 condition_flag2_0x800_once(u32 actor);
u32 condition_flag2_0x1000_once(u32 actor);
u32 condition_flag2_0x8000_once(u32 actor);
u32 condition_flag2_0x800000_once(u32 actor);
u32 condition_any_button(u32 actor);
u32 condition_voice_silent(u32 actor);
