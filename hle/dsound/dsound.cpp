/*
 * Implements the guest's DirectSound objects on top of platform audio voices. Creating or
 * duplicating a buffer fills a host record, gives it a voice unless it is the primary, and stores
 * it in g_buf; the guest object carries the slot number, which buffer_of turns back into the
 * record. Duplicates share one block of guest samples through a counter, and Unlock hands written
 * data to the voices of that whole group. g_mix guards slot changes, and a reset drops the records
 * along with the cached guest addresses.
 */
#include "hle/dsound/dsound.h"

#include <cstdio>
#include <cstdlib>

#include "hle/ole32/com.h"
#include "platform/audio.h"
#include "platform/runtime.h"
#include "runtime/guest_string.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "runtime/win32_records.h"

namespace {

// Host state of one sound buffer, malloc'd and owned by its g_buf slot once installed. The length
// is a whole number of blocks, which the byte and frame conversions below rely on.
struct tov_dsound_buffer {
  u32 samples;  // guest heap
  // Besides counting, the pointer identifies the group: Unlock treats buffers with the same
  // pointer as sharing samples.
  u32* shared;  // buffers using these samples
  u32 length;
  u32 flags;
  u32 channels;
  u32 bits;
  u32 frequency;
  // The rate that SetFrequency(0) goes back to; a duplicate inherits it from its source.
  u32 creation_frequency;
  // Bytes per frame, channels x bits / 8: 16-bit stereo gives 2 x 16 / 8 = 4.
  u32 block;
  // A cached flag. With a voice, play_frame overwrites it from the voice's real state, so a sound
  // that ran out stops reading as playing.
  u32 playing;
  u32 looping;
  u32 primary;
  tov_audio_voice* voice;  // null for the primary buffer
  // Hundredths of a decibel, -10000 to 0, so a buffer can only be attenuated.
  i32 volume;
  i32 pan;
};

constexpr u32 kPrimaryBuffer = 0x1;
constexpr u32 kPlayLooping = 0x1;
constexpr u32 kLockFromWriteCursor = 0x1;
constexpr u32 kLockEntireBuffer = 0x2;
constexpr u32 kStatusPlaying = 0x1;
constexpr u32 kStatusLooping = 0x4;
constexpr u32 kPrimaryLength = 0x4000;
constexpr u32 kMinRate = 100, kMaxRate = 100000;

const GUID kCLSID_DirectSound = {0x47D4D946, 0x62E8, 0x11CF, {0x93, 0xBC, 0x44, 0x45, 0x53, 0x54, 0, 0}};

// A null entry is a free slot. The index is what a buffer object keeps in its data field, so a
// record must not move to another slot while its object lives.
tov_dsound_buffer* g_buf[kDsoundBufferSlots];
tov_mutex_cell g_mix = nullptr;
// Guest addresses, 0 until first needed. They have to return to 0 on reset because the guest heap
// they point into goes away.
u32 g_ds_vtable = 0, g_dsb_vtable = 0;
u32 g_enum_description = 0, g_enum_module = 0;
bool g_registered = false;

// clang-format off
const tov_hle_export kDirectSoundRows[] = {
    HLE_EXPORT("IDirectSound::QueryInterface", 12, hle_com_QueryInterface),
    HLE_EXPORT("IDirectSound::AddRef", 4, hle_com_AddRef),
    HLE_EXPORT("IDirectSound::Release", 4, hle_com_Release),  // its buffers outlive it
    HLE_EXPORT("IDirectSound::CreateSoundBuffer", 16, d_CreateSoundBuffer),
    HLE_EXPORT("IDirectSound::GetCaps", 8, d_GetCaps),
    HLE_EXPORT("IDirectSound::DuplicateSoundBuffer", 12, d_DuplicateSoundBuffer),
    HLE_EXPORT("IDirectSound::SetCooperativeLevel", 12, d_SetCooperativeLevel),
    HLE_EXPORT("IDirectSound::Compact", 4, d_Compact),
    HLE_EXPORT("IDirectSound::GetSpeakerConfig", 8, d_GetSpeakerConfig),
    HLE_EXPORT("IDirectSound::SetSpeakerConfig", 8, d_SetSpeakerConfig),
    HLE_EXPORT("IDirectSound::Initialize", 8, d_Initialize),
    HLE_TABLE_END,
};
// The order is the interface's method order, since guest code calls through the table by position.
// The number is the argument size in bytes with self included: Lock takes eight 4-byte arguments,
// hence 32.
const tov_hle_export kBufferRows[] = {
    HLE_EXPORT("IDirectSoundBuffer::QueryInterface", 12, hle_com_QueryInterface),
    HLE_EXPORT("IDirectSoundBuffer::AddRef", 4, hle_com_AddRef),
    HLE_EXPORT("IDirectSoundBuffer::Release", 4, b_Release),
    HLE_EXPORT("IDirectSoundBuffer::GetCaps", 8, b_GetCaps),
    HLE_EXPORT("IDirectSoundBuffer::GetCurrentPosition", 12, b_GetCurrentPosition),
    HLE_EXPORT("IDirectSoundBuffer::GetFormat", 16, b_GetFormat),
    HLE_EXPORT("IDirectSoundBuffer::GetVolume", 8, b_GetVolume),
    HLE_EXPORT("IDirectSoundBuffer::GetPan", 8, b_GetPan),
    HLE_EXPORT("IDirectSoundBuffer::GetFrequency", 8, b_GetFrequency),
    HLE_EXPORT("IDirectSoundBuffer::GetStatus", 8, b_GetStatus),
    HLE_EXPORT("IDirectSoundBuffer::Initialize", 12, b_Initialize),
    HLE_EXPORT("IDirectSoundBuffer::Lock", 32, b_Lock),
    HLE_EXPORT("IDirectSoundBuffer::Play", 16, b_Play),
    HLE_EXPORT("IDirectSoundBuffer::SetCurrentPosition", 8, b_SetCurrentPosition),
    HLE_EXPORT("IDirectSoundBuffer::SetFormat", 8, b_SetFormat),
    HLE_EXPORT("IDirectSoundBuffer::SetVolume", 8, b_SetVolume),
    HLE_EXPORT("IDirectSoundBuffer::SetPan", 8, b_SetPan),
    HLE_EXPORT("IDirectSoundBuffer::SetFrequency", 8, b_SetFrequency),
    HLE_EXPORT("IDirectSoundBuffer::Stop", 4, b_Stop),
    HLE_EXPORT("IDirectSoundBuffer::Unlock", 20, b_Unlock),
    HLE_EXPORT("IDirectSoundBuffer::Restore", 4, b_Restore),
    HLE_TABLE_END,
};
// clang-format on

bool build_tables() {
  // Tables are built once and shared by all objects of the interface. One that failed stays 0 and
  // is tried again on the next call.
  if (g_ds_vtable == 0) g_ds_vtable = hle_com_vtable(kDirectSoundRows);
  if (g_dsb_vtable == 0) g_dsb_vtable = hle_com_vtable(kBufferRows);
  return g_ds_vtable != 0 && g_dsb_vtable != 0;
}

// The buffer behind a buffer object; null for a bad slot.
tov_dsound_buffer* buffer_of(u32 self) {
  const u32 slot = hle_com(self)->data;
  return slot < kDsoundBufferSlots ? g_buf[slot] : nullptr;
}

// Volume and pan in hundredths of a decibel as linear gains, handed to the voice.
void compute_gains(const tov_dsound_buffer* b) {
  // The primary buffer has no voice, but its volume and pan are still stored for GetVolume and
  // GetPan.
  if (b->voice == nullptr) return;
  float left = 0, right = 0;
  tov_native_db_gain(b->volume, b->pan, &left, &right);
  tov_audio_voice_gain(b->voice, left, right);
}

// Frame of the play cursor; refreshes `playing` from the voice.
u32 play_frame(tov_dsound_buffer* b) {
  if (b->voice == nullptr) {
    b->playing = 0;
    return 0;
  }
  // Cursor and playing state come from one query, so they describe the same moment.
  const tov_voice_position p = tov_audio_voice_position(b->voice);
  b->playing = p.playing;
  return p.cursor;
}

// The write lead: 20 ms of sound, in bytes.
u32 write_lead(const tov_dsound_buffer* b) { return b->block * (b->frequency / 50); }

// The voice is sized in frames: 8,820 bytes at 4 bytes per frame make 2,205. The block must be
// non-zero, which d_CreateSoundBuffer has checked by then.
tov_audio_voice* make_voice(const tov_dsound_buffer* b) {
  return tov_audio_voice_create(guest_host(b->samples), b->length / b->block, b->frequency, b->channels,
                                b->bits);
}

void drop_samples(tov_dsound_buffer* b) {
  // Only the last buffer of the group frees the samples and the counter. The record itself stays
  // with the caller.
  if (--*b->shared != 0) return;
  hle_free_guest(b->samples);
  std::free(b->shared);
}

// Takes the lowest free slot for b and makes its object; 0 when no slot is free.
u32 install(tov_dsound_buffer* b) {
  for (u32 slot = 0; slot < kDsoundBufferSlots; ++slot) {
    if (g_buf[slot]) continue;
    const u32 object = hle_com_new(g_dsb_vtable, sizeof(tov_com_object));
    // The slot is filled only after the object exists, so a failure here leaves it free.
    if (object == 0) return 0;
    hle_com(object)->data = slot;
    g_buf[slot] = b;
    return object;
  }
  return 0;
}

// Gains, the lowest free slot and the object written to out; with no free slot everything
// made for the buffer is taken back and out is 0.
u32 finish_buffer(tov_dsound_buffer* b, u32 out) {
  // Sets the gains before the guest gets the object. For a duplicate this applies the copied
  // volume and pan to its new voice.
  compute_gains(b);
  u32 object;
  {
    // The search and the store happen under one lock, so two buffers cannot claim the same slot.
    tov_mutex_guard guard(&g_mix);
    object = install(b);
  }
  wr32(out, object);
  if (object != 0) return kS_OK;
  // The voice goes before the samples it was created over.
  tov_audio_voice_destroy(b->voice);
  drop_samples(b);
  std::free(b);
  return kE_INVALIDARG;
}

bool pcm_format_ok(u32 tag, u32 channels, u32 bits) {
  return tag == 1 && (bits == 8 || bits == 16) && channels >= 1 && channels <= 2;
}

// A DirectSound object written to the guest cell `out`.
u32 make_directsound(u32 out) {
  // The audio device is opened before any object is made, so a guest without sound gets a null
  // object and an error instead of a buffer factory that cannot play.
  if (!tov_audio_open()) {
    wr32(out, 0);
    return kDSERR_NODRIVER;
  }
  const u32 object = build_tables() ? hle_com_new(g_ds_vtable, sizeof(tov_com_object)) : 0;
  wr32(out, object);
  return object ? kS_OK : kE_OUTOFMEMORY;
}

u32 ds_create(const GUID*, u32* ppv) {
  if (ppv == nullptr) return kE_INVALIDARG;
  return make_directsound(guest_addr(ppv));  // the cell may be unaligned: stored byte-wise
}

}  // namespace

void hle_dsound_register_com() {
  // Repeated calls register nothing. dsound_reset clears the flag so that the class can be
  // registered again afterwards.
  if (g_registered) return;
  g_registered = true;
  hle_com_register_class(&kCLSID_DirectSound, ds_create);
}

u32 s_DirectSoundCreate(u32 /*guid*/, u32 out, u32 /*outer*/) {
  if (out == 0) return kE_INVALIDARG;
  return make_directsound(out);
}

u32 s_DirectSoundEnumerateA(u32 callback, u32 context) {
  if (callback == 0) return kE_INVALIDARG;
  // The strings are made once and kept, so repeated enumerations use no more guest memory.
  if (g_enum_description == 0) g_enum_description = hle_guest_strdup("Primary Sound Driver");
  if (g_enum_module == 0) g_enum_module = hle_guest_strdup("");
  if (g_enum_description == 0 || g_enum_module == 0) return kE_OUTOFMEMORY;
  // One device is reported, with a null GUID for the default driver. The callback's answer to
  // continue or stop is not needed, as no second device follows.
  hle_call_guest(callback, {0, g_enum_description, g_enum_module, context});
  return kS_OK;
}

// --- IDirectSound ---------------------------------------------------------------------------

u32 d_CreateSoundBuffer(u32 /*self*/, u32 desc_va, u32 out, u32 /*outer*/) {
  if (desc_va == 0 || out == 0) return kE_INVALIDARG;
  const DSBUFFERDESC desc = guest_read<DSBUFFERDESC>(desc_va);
  // Zeroed, so the buffer starts stopped, centred, at full volume and without a voice.
  tov_dsound_buffer r{};
  r.flags = desc.dwFlags;
  r.length = desc.dwBufferBytes;
  r.primary = desc.dwFlags & kPrimaryBuffer ? 1 : 0;
  // Used when the description has no format: 22,050 Hz, 16-bit stereo, 4 bytes per frame.
  r.channels = 2;
  r.bits = 16;
  r.frequency = 22050;
  r.block = 4;
  if (desc.lpwfxFormat) {
    const WAVEFORMATEX wfx = guest_read<WAVEFORMATEX>(desc.lpwfxFormat);
    r.channels = wfx.nChannels;
    r.frequency = wfx.nSamplesPerSec;
    r.block = wfx.nBlockAlign;
    r.bits = wfx.wBitsPerSample;
    if (!pcm_format_ok(wfx.wFormatTag, r.channels, r.bits)) {
      std::fprintf(stderr, "[dsound] unsupported PCM format: tag %u, %d bits, %d channels\n", wfx.wFormatTag,
                   static_cast<int>(r.bits), static_cast<int>(r.channels));
      return kE_INVALIDARG;
    }
    // The lower bound also keeps the 20 ms write lead above zero: 100 Hz / 50 is 2 frames.
    if (r.frequency < kMinRate || r.frequency > kMaxRate) return kE_INVALIDARG;
  }
  // The size asked for is replaced for a primary buffer; GetCaps then reports this one.
  if (r.primary) r.length = kPrimaryLength;
  // Rejects a block that disagrees with the format and a length with a partial frame: 10 bytes at
  // 4 per frame leave 2. Since the format has at least one channel of 8 bits, passing this test
  // also means the block is not zero.
  if (r.channels * r.bits / 8 != r.block || r.length == 0 || r.length % r.block != 0) return kE_INVALIDARG;
  // A memory failure reports as the voice's does: as the missing device.
  if (!build_tables()) return kDSERR_NODRIVER;

  r.samples = hle_alloc_guest(r.length);
  r.shared = static_cast<u32*>(std::malloc(sizeof(u32)));
  auto* b = static_cast<tov_dsound_buffer*>(std::malloc(sizeof(tov_dsound_buffer)));
  if (r.samples == 0 || r.shared == nullptr || b == nullptr) {
    hle_free_guest(r.samples);
    std::free(r.shared);
    std::free(b);
    return kDSERR_NODRIVER;
  }
  // Silence is 0x80 for unsigned 8-bit samples and 0 for signed 16-bit ones.
  guest_fill(r.samples, r.bits == 8 ? 0x80 : 0, r.length);
  r.creation_frequency = r.frequency;
  *r.shared = 1;
  // The samples are already silent when the voice is made over them. On failure the counter is
  // still 1, so drop_samples frees both the block and the counter.
  if (!r.primary && (r.voice = make_voice(&r)) == nullptr) {
    drop_samples(&r);
    std::free(b);
    return kDSERR_NODRIVER;
  }
  *b = r;
  return finish_buffer(b, out);
}

u32 d_GetCaps(u32 /*self*/, u32 caps) {
  if (caps == 0) return kS_OK;
  // The guest's size field names what it holds; nothing past the record is touched.
  const u32 size = rd32(caps);
  if (size > 4) guest_fill(caps + 4, 0, (size < sizeof(DSCAPS) ? size : sizeof(DSCAPS)) - 4);
  DSCAPS* c = guest_rec<DSCAPS>(caps);
  c->dwFlags = 0x0F5F;
  c->dwMinSecondarySampleRate = kMinRate;
  c->dwMaxSecondarySampleRate = kMaxRate;
  c->dwPrimaryBuffers = 1;
  c->dwMaxHwMixingAllBuffers = c->dwMaxHwMixingStaticBuffers = c->dwMaxHwMixingStreamingBuffers = 64;
  c->dwFreeHwMixingAllBuffers = c->dwFreeHwMixingStaticBuffers = c->dwFreeHwMixingStreamingBuffers = 64;
  return kS_OK;
}

u32 d_DuplicateSoundBuffer(u32 /*self*/, u32 source, u32 out) {
  if (source == 0 || out == 0) return kE_INVALIDARG;
  auto* b = static_cast<tov_dsound_buffer*>(std::malloc(sizeof(tov_dsound_buffer)));
  if (b == nullptr) return kE_OUTOFMEMORY;
  {
    tov_mutex_guard guard(&g_mix);
    tov_dsound_buffer* s = buffer_of(source);
    if (s == nullptr) {
      std::free(b);
      return kE_INVALIDARG;
    }
    *b = *s;
    // Counted while the lock is held, so releasing the source right afterwards cannot free the
    // samples the new voice is about to use.
    ++*b->shared;
    b->playing = 0;
    // The copied pointer belongs to the source; this buffer needs its own voice to play
    // independently.
    b->voice = nullptr;
  }
  if (!b->primary && (b->voice = make_voice(b)) == nullptr) {
    drop_samples(b);
    std::free(b);
    return kDSERR_NODRIVER;
  }
  return finish_buffer(b, out);
}

u32 d_SetCooperativeLevel(u32, u32, u32) { return kS_OK; }
u32 d_Compact(u32) { return kS_OK; }
u32 d_GetSpeakerConfig(u32, u32 out) {
  if (out) wr32(out, 4);
  return kS_OK;
}
u32 d_SetSpeakerConfig(u32, u32) { return kS_OK; }
u32 d_Initialize(u32, u32) { return kS_OK; }

// --- IDirectSoundBuffer ---------------------------------------------------------------------

u32 b_Release(u32 self) {
  const u32 refs = --hle_com(self)->refs;
  if (refs != 0) return refs;
  tov_dsound_buffer* b = nullptr;
  {
    tov_mutex_guard guard(&g_mix);
    const u32 slot = hle_com(self)->data;
    if (slot < kDsoundBufferSlots) {
      b = g_buf[slot];
      // Emptied under the lock, so Unlock's walk over the slots cannot reach a voice that is being
      // destroyed.
      g_buf[slot] = nullptr;
    }
    if (b) {
      tov_audio_voice_destroy(b->voice);
      drop_samples(b);
    }
  }
  std::free(b);
  // Freed last, because the slot number was read from this object.
  hle_com_free(self);
  return 0;
}

u32 b_GetCaps(u32 self, u32 caps) {
  tov_dsound_buffer* b = buffer_of(self);
  if (b == nullptr || caps == 0) return kE_INVALIDARG;
  DSBCAPS* c = guest_rec<DSBCAPS>(caps);
  c->dwFlags = b->flags;
  c->dwBufferBytes = b->length;
  c->dwUnlockTransferRate = 0;
  c->dwPlayCpuOverhead = 0;
  return kS_OK;
}

u32 b_GetCurrentPosition(u32 self, u32 play, u32 write) {
  tov_mutex_guard guard(&g_mix);
  tov_dsound_buffer* b = buffer_of(self);
  if (b == nullptr) return kE_INVALIDARG;
  const u32 f = play_frame(b);
  // The product is 64-bit so it cannot overflow, and the remainder brings a cursor at the very end
  // back to 0.
  const u32 cursor = b->length ? static_cast<u32>(static_cast<u64>(f) * b->block % b->length) : 0;
  // While playing, the write cursor runs 20 ms ahead and wraps. At 22,050 Hz and 4 bytes per frame
  // the lead is 441 x 4 = 1,764 bytes, so in an 8,820-byte buffer a play cursor of 8,400 gives
  // 10,164 - 8,820 = 1,344. When stopped, both cursors are equal.
  const u32 ahead = b->playing && b->length
                        ? static_cast<u32>((static_cast<u64>(cursor) + write_lead(b)) % b->length)
                        : cursor;
  if (play) wr32(play, cursor);
  if (write) wr32(write, ahead);
  return kS_OK;
}

u32 b_GetFormat(u32 self, u32 wfx, u32 size, u32 written) {
  tov_dsound_buffer* b = buffer_of(self);
  if (b == nullptr) return kE_INVALIDARG;
  // 16 bytes hold the format up to the bit depth; the trailing cbSize is written only if the guest
  // has room for all 18.
  if (wfx && size >= 16) {
    WAVEFORMATEX* f = guest_rec<WAVEFORMATEX>(wfx);
    f->wFormatTag = 1;
    f->nChannels = static_cast<u16>(b->channels);
    f->nSamplesPerSec = b->frequency;
    f->nAvgBytesPerSec = b->frequency * b->block;
    f->nBlockAlign = static_cast<u16>(b->block);
    f->wBitsPerSample = static_cast<u16>(b->bits);
    if (size >= 18) f->cbSize = 0;
  }
  // Written even without a format pointer, so the guest can ask for the size first.
  if (written) wr32(written, 18);
  return kS_OK;
}

u32 b_GetVolume(u32 self, u32 out) {
  tov_dsound_buffer* b = buffer_of(self);
  if (b == nullptr) return kE_INVALIDARG;
  if (out) wr32(out, static_cast<u32>(b->volume));
  return kS_OK;
}

u32 b_GetPan(u32 self, u32 out) {
  tov_dsound_buffer* b = buffer_of(self);
  if (b == nullptr) return kE_INVALIDARG;
  if (out) wr32(out, static_cast<u32>(b->pan));
  return kS_OK;
}

u32 b_GetFrequency(u32 self, u32 out) {
  tov_dsound_buffer* b = buffer_of(self);
  if (b == nullptr) return kE_INVALIDARG;
  if (out) wr32(out, b->frequency);
  return kS_OK;
}

u32 b_GetStatus(u32 self, u32 out) {
  tov_mutex_guard guard(&g_mix);
  tov_dsound_buffer* b = buffer_of(self);
  if (b == nullptr) return kE_INVALIDARG;
  // The primary has no voice, and play_frame would clear its flag, so the stored value is reported
  // as it stands.
  if (b->voice) play_frame(b);
  // Looping shows only together with playing; a stopped buffer reports 0 even if it was last
  // played as a loop.
  const u32 status = b->playing ? kStatusPlaying | (b->looping ? kStatusLooping : 0) : 0;
  if (out) wr32(out, status);
  return kS_OK;
}

// Buffers are complete once created, so a valid one refuses a second initialization.
u32 b_Initialize(u32 self, u32, u32) { return buffer_of(self) ? kDSERR_INVALIDCALL : kE_INVALIDARG; }

u32 b_Lock(u32 self, u32 offset, u32 bytes, u32 ptr1, u32 bytes1, u32 ptr2, u32 bytes2, u32 flags) {
  tov_dsound_buffer* b = buffer_of(self);
  if (b == nullptr) return kE_INVALIDARG;
  // SetCooperativeLevel records no level, so no earlier call by the guest lifts this refusal.
  if (b->primary) return kDSERR_PRIOLEVELNEEDED;
  // Takes precedence over the write-cursor flag and ignores the offset and size passed in.
  if (flags & kLockEntireBuffer) {
    if (b->length == 0) return kE_INVALIDARG;
    offset = 0;
    bytes = b->length;
  } else if (flags & kLockFromWriteCursor) {
    tov_mutex_guard guard(&g_mix);
    const u64 f = play_frame(b);
    // The lead is added in frames and then scaled, so the offset falls on a frame boundary.
    offset = b->block ? static_cast<u32>(b->block * (f + b->frequency / 50) % b->length) : 0;
  }
  if (offset >= b->length || bytes > b->length) return kE_INVALIDARG;
  // A range that passes the end is split in two. With length 8,820, offset 8,000 and 2,000 bytes,
  // the first part is 820 bytes and the remaining 1,180 start at the beginning of the samples.
  const u32 first = bytes < b->length - offset ? bytes : b->length - offset;
  const u32 rest = bytes - first;
  if (ptr1) wr32(ptr1, b->samples + offset);
  if (bytes1) wr32(bytes1, first);
  // Without a wrap the second part is a null pointer with size 0, which Unlock accepts and skips.
  if (ptr2) wr32(ptr2, rest ? b->samples : 0);
  if (bytes2) wr32(bytes2, rest);
  return kS_OK;
}

u32 b_Play(u32 self, u32, u32, u32 flags) {
  tov_mutex_guard guard(&g_mix);
  tov_dsound_buffer* b = buffer_of(self);
  if (b == nullptr) return kE_INVALIDARG;
  // For the primary buffer this flag is all that playing means, as it has no voice to start.
  b->playing = 1;
  b->looping = flags & kPlayLooping ? 1 : 0;
  if (b->voice) tov_audio_voice_play(b->voice, b->looping);
  return kS_OK;
}

u32 b_SetCurrentPosition(u32 self, u32 position) {
  tov_dsound_buffer* b = buffer_of(self);
  if (b == nullptr || b->block == 0) return kE_INVALIDARG;
  // Positions past the end wrap and are rounded down to a frame: 8,830 in an 8,820-byte buffer of
  // 4-byte frames becomes 10, then frame 2.
  if (b->voice) tov_audio_voice_seek(b->voice, position % b->length / b->block);
  return kS_OK;
}

u32 b_SetFormat(u32 self, u32 wfx_va) {
  tov_dsound_buffer* b = buffer_of(self);
  if (b == nullptr || !b->primary || wfx_va == 0) return kE_INVALIDARG;
  const WAVEFORMATEX wfx = guest_read<WAVEFORMATEX>(wfx_va);
  if (!pcm_format_ok(wfx.wFormatTag, wfx.nChannels, wfx.wBitsPerSample) || wfx.nSamplesPerSec < kMinRate ||
      wfx.nSamplesPerSec > kMaxRate || wfx.nBlockAlign != wfx.wBitsPerSample / 8 * wfx.nChannels)
    return kE_INVALIDARG;
  // Changes only what the primary reports; the voices of other buffers keep their own formats. The
  // creation rate is untouched, so SetFrequency(0) still returns to it.
  b->channels = wfx.nChannels;
  b->frequency = wfx.nSamplesPerSec;
  b->bits = wfx.wBitsPerSample;
  b->block = wfx.nBlockAlign;
  return kS_OK;
}

u32 b_SetVolume(u32 self, i32 volume) {
  tov_dsound_buffer* b = buffer_of(self);
  // Out-of-range values are refused, not clamped, and the old volume stays in force.
  if (b == nullptr || volume < -10000 || volume > 0) return kE_INVALIDARG;
  tov_mutex_guard guard(&g_mix);
  b->volume = volume;
  compute_gains(b);
  return kS_OK;
}

u32 b_SetPan(u32 self, i32 pan) {
  tov_dsound_buffer* b = buffer_of(self);
  if (b == nullptr || pan < -10000 || pan > 10000) return kE_INVALIDARG;
  tov_mutex_guard guard(&g_mix);
  b->pan = pan;
  compute_gains(b);
  return kS_OK;
}

u32 b_SetFrequency(u32 self, u32 hz) {
  tov_dsound_buffer* b = buffer_of(self);
  if (b == nullptr || (hz != 0 && (hz < kMinRate || hz > kMaxRate))) return kE_INVALIDARG;
  tov_mutex_guard guard(&g_mix);
  // The stored rate also sets the write lead: going from 22,050 to 44,100 Hz doubles it from 441
  // to 882 frames.
  b->frequency = hz ? hz : b->creation_frequency;
  if (b->voice) tov_audio_voice_rate(b->voice, b->frequency);
  return kS_OK;
}

u32 b_Stop(u32 self) {
  tov_mutex_guard guard(&g_mix);
  tov_dsound_buffer* b = buffer_of(self);
  if (b == nullptr) return kE_INVALIDARG;
  b->playing = 0;
  if (b->voice) tov_audio_voice_stop(b->voice);
  return kS_OK;
}

u32 b_Unlock(u32 self, u32 ptr1, u32 bytes1, u32 ptr2, u32 bytes2) {
  tov_dsound_buffer* b = buffer_of(self);
  if (b == nullptr || b->primary) return kE_INVALIDARG;
  const u32 parts[2][2] = {{ptr1, bytes1}, {ptr2, bytes2}};
  // Both parts are checked before any voice is updated, so a bad second part does not leave the
  // first one applied.
  for (const auto& p : parts) {
    if (p[1] == 0) continue;
    // Computed in 64 bits so that start plus size cannot wrap past the length check.
    const u64 start = static_cast<u64>(p[0]) - b->samples;
    if (p[0] < b->samples || start + p[1] > b->length || start % b->block || p[1] % b->block)
      return kE_INVALIDARG;
  }
  tov_mutex_guard guard(&g_mix);
  // The walk includes this buffer and its duplicates, whether playing or not, so one write reaches
  // every voice over the same samples.
  for (tov_dsound_buffer* other : g_buf) {
    if (other == nullptr || other->shared != b->shared || other->voice == nullptr) continue;
    for (const auto& p : parts)
      if (p[1] > 0)
        tov_audio_voice_update(other->voice, (p[0] - b->samples) / b->block, guest_host(p[0]),
                               p[1] / b->block);
  }
  return kS_OK;
}

// The samples stay allocated until the last buffer sharing them is released, so there is nothing
// to restore.
u32 b_Restore(u32) { return kS_OK; }

namespace {
// Buffers, method tables and the class registration are forgotten (their guest blocks go with
// the guest heap), and the audio device is closed.
void dsound_reset() {
  for (tov_dsound_buffer*& b : g_buf) {
    if (b == nullptr) continue;
    tov_audio_voice_destroy(b->voice);
    // Only the host-side counter is freed here, unlike in drop_samples.
    if (--*b->shared == 0) std::free(b->shared);
    std::free(b);
    b = nullptr;
  }
  // Zero makes build_tables and the enumeration create fresh guest copies on next use.
  g_ds_vtable = g_dsb_vtable = 0;
  g_enum_description = g_enum_module = 0;
  g_registered = false;
  // Closed after the voices are gone; the next DirectSound object opens it again.
  tov_audio_close();
}
}  // namespace
TOV_ON_RESET(dsound_reset);
