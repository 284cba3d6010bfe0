// Emulated DirectSound: IDirectSound and IDirectSoundBuffer as COM objects in guest memory.
// Every secondary buffer keeps its samples in guest memory, where the game writes them, and is
// backed by one mixer voice; Unlock pushes the written range to the voice.
#pragma once

#include "runtime/types.h"

inline constexpr u32 kDSERR_INVALIDCALL = 0x88780032u;
inline constexpr u32 kDSERR_PRIOLEVELNEEDED = 0x88780046u;
inline constexpr u32 kDSERR_NODRIVER = 0x88780078u;
inline constexpr u32 kDsoundBufferSlots = 256;

// Registers CLSID_DirectSound with the COM class registry (once per run).
void hle_dsound_register_com();

u32 s_DirectSoundCreate(u32 guid, u32 out, u32 outer);
u32 s_DirectSoundEnumerateA(u32 callback, u32 context);

u32 d_CreateSoundBuffer(u32 self, u32 desc, u32 out, u32 outer);
u32 d_GetCaps(u32 self, u32 caps);
u32 d_DuplicateSoundBuffer(u32 self, u32 source, u32 out);
u32 d_SetCooperativeLevel(u32 self, u32 window, u32 level);
u32 d_Compact(u32 self);
u32 d_GetSpeakerConfig(u32 self, u32 out);
u32 d_SetSpeakerConfig(u32 self, u32 config);
u32 d_Initialize(u32 self, u32 guid);

u32 b_Release(u32 self);
u32 b_GetCaps(u32 self, u32 caps);
u32 b_GetCurrentPosition(u32 self, u32 play, u32 write);
u32 b_GetFormat(u32 self, u32 wfx, u32 size, u32 written);
u32 b_GetVolume(u32 self, u32 out);
u32 b_GetPan(u32 self, u32 out);
u32 b_GetFrequency(u32 self, u32 out);
u32 b_GetStatus(u32 self, u32 out);
u32 b_Initialize(u32 self, u32 ds, u32 desc);
u32 b_Lock(u32 self, u32 offset, u32 bytes, u32 ptr1, u32 bytes1, u32 ptr2, u32 bytes2, u32 flags);
u32 b_Play(u32 self, u32 reserved, u32 priority, u32 flags);
u32 b_SetCurrentPosition(u32 self, u32 position);
u32 b_SetFormat(u32 self, u32 wfx);
u32 b_SetVolume(u32 self, i32 volume);
u32 b_SetPan(u32 self, i32 pan);
u32 b_SetFrequency(u32 self, u32 hz);
u32 b_Stop(u32 self);
u32 b_Unlock(u32 self, u32 ptr1, u32 bytes1, u32 ptr2, u32 bytes2);
u32 b_Restore(u32 self);
