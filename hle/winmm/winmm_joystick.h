// The joystick functions of winmm: this host has no joystick, so every call reports none.
#pragma once

#include "runtime/types.h"

inline constexpr u32 kJoyErrUnplugged = 167;

u32 m_joyGetNumDevs();
u32 m_joyGetDevCapsA(u32 id, u32 caps, u32 size);
u32 m_joyGetPos(u32 id, u32 info);
u32 m_joyGetPosEx(u32 id, u32 info);
