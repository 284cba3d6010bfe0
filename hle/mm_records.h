// Windows records of winmm, DirectSound and storage as the guest lays them out.
// (Moves into runtime/win32_records.h once that header exists.)
#pragma once

#include <cstddef>

#include "runtime/types.h"

// Declares packed multimedia records whose pointers are 32-bit guest addresses, with
// static_asserts that pin each size and some offsets.
struct __attribute__((packed)) TIMECAPS {
  u32 wPeriodMin;
  u32 wPeriodMax;
};
static_assert(sizeof(TIMECAPS) == 8);

// lpData and lpNext are u32 so that the record stays 32 bytes on a 64-bit host, where real
// pointers would widen it.
struct __attribute__((packed)) WAVEHDR {
  u32 lpData;
  u32 dwBufferLength;
  u32 dwBytesRecorded;
  u32 dwUser;
  u32 dwFlags;
  u32 dwLoops;
  u32 lpNext;
  u32 reserved;
};
static_assert(sizeof(WAVEHDR) == 32 && offsetof(WAVEHDR, dwFlags) == 16);

// Packing matters here: natural alignment would round the 18 bytes up to 20. For 16-bit stereo
// PCM, nBlockAlign is 4.
struct __attribute__((packed)) WAVEFORMATEX {
  u16 wFormatTag;
  u16 nChannels;
  u32 nSamplesPerSec;
  u32 nAvgBytesPerSec;
  u16 nBlockAlign;
  u16 wBitsPerSample;
  u16 cbSize;
};
static_assert(sizeof(WAVEFORMATEX) == 18 && offsetof(WAVEFORMATEX, nBlockAlign) == 12);

struct __attribute__((packed)) DSBUFFERDESC {
  u32 dwSize;
  u32 dwFlags;
  u32 dwBufferBytes;
  u32 dwReserved;
  u32 lpwfxFormat;
};
static_assert(sizeof(DSBUFFERDESC) == 20);

// The 11 named fields take 44 bytes and rest takes 52, which together give the 96 that is
// asserted.
struct __attribute__((packed)) DSCAPS {
  u32 dwSize;
  u32 dwFlags;
  u32 dwMinSecondarySampleRate;
  u32 dwMaxSecondarySampleRate;
  u32 dwPrimaryBuffers;
  u32 dwMaxHwMixingAllBuffers;
  u32 dwMaxHwMixingStaticBuffers;
  u32 dwMaxHwMixingStreamingBuffers;
  u32 dwFreeHwMixingAllBuffers;
  u32 dwFreeHwMixingStaticBuffers;
  u32 dwFreeHwMixingStreamingBuffers;
  u32 rest[13];
};
static_assert(sizeof(DSCAPS) == 96 && offsetof(DSCAPS, dwFreeHwMixingStreamingBuffers) == 40);

struct __attribute__((packed)) DSBCAPS {
  u32 dwSize;
  u32 dwFlags;
  u32 dwBufferBytes;
  u32 dwUnlockTransferRate;
  u32 dwPlayCpuOverhead;
};
static_assert(sizeof(DSBCAPS) == 20);
