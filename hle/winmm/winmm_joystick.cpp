#include "hle/winmm/winmm_joystick.h"

// The caller's records are left as they are: nothing is written for an unplugged joystick.
u32 m_joyGetNumDevs() { return 0; }
u32 m_joyGetDevCapsA(u32, u32, u32) { return kJoyErrUnplugged; }
u32 m_joyGetPos(u32, u32) { return kJoyErrUnplugged; }
u32 m_joyGetPosEx(u32, u32) { return kJoyErrUnplugged; }
