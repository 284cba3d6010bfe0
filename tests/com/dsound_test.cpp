// DirectSound through the guest method tables, against the manual audio backend: the test
// consumes output frames itself, so play cursors move exactly as far as it says.
#include <cstring>

#include "fixture.h"
#include "runtime/memory.h"
#include "runtime/win32_records.h"

namespace com_test {
namespace {

// Method positions in a sound buffer's guest method table, which call() uses to pick the method.
// They must match the order of the COM interface; kRelease is 2 on every COM object, so it also
// serves for ds.
enum : u32 {
  kRelease = 2,
  kGetCaps = 3,
  kGetCurrentPosition = 4,
  kGetFormat = 5,
  kGetVolume = 6,
  kGetPan = 7,
  kGetFrequency = 8,
  kGetStatus = 9,
  kInitialize = 10,
  kLock = 11,
  kPlay = 12,
  kSetCurrentPosition = 13,
  kSetFormat = 14,
  kSetVolume = 15,
  kSetPan = 16,
  kSetFrequency = 17,
  kStop = 18,
  kUnlock = 19,
};
// Positions in the DirectSound object's own table. The numbers overlap the buffer's: 3 is
// CreateSoundBuffer here but GetCaps on a buffer, so a constant only makes sense with the right
// object.
enum : u32 { kCreateSoundBuffer = 3, kDsGetCaps = 4, kDuplicateSoundBuffer = 5, kGetSpeakerConfig = 8 };

class DirectSound : public ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    const u32 out = cells(4);
    // Resolved by export name and called as guest code would, so the test goes through the
    // registered shim. The first 0 asks for the default device, the last means no outer object.
    ASSERT_EQ(hle_call_guest(hle_resolve("DirectSoundCreate"), {0, out, 0}), kS_OK);
    ds = rd32(out);
    ASSERT_NE(ds, 0u);
  }

  // CreateSoundBuffer; the buffer object, or 0 with the result in *hr.
  u32 make(u32 bytes, u32 rate, u32 channels, u32 bits, u32 flags = 0, u32* hr = nullptr, u16 tag = 1,
           u32 block = 0) {
    const u32 wfx = cells(sizeof(WAVEFORMATEX));
    // Block align is derived unless the caller forces one: 2 channels of 16 bits give 4. The
    // 12-bit case has to force 2, since 1 * 12 / 8 would round down to 1.
    const u16 b = static_cast<u16>(block ? block : channels * bits / 8);
    guest_write(wfx,
                WAVEFORMATEX{tag, static_cast<u16>(channels), rate, rate * b, b, static_cast<u16>(bits), 0});
    return make_desc(flags, bytes, wfx, hr);
  }
  // Takes the format as a guest address, so that a primary buffer can be asked for with none (0).
  // A failed creation returns 0 and leaves the reason in *hr.
  u32 make_desc(u32 flags, u32 bytes, u32 wfx, u32* hr = nullptr) {
    const u32 desc = cells(sizeof(DSBUFFERDESC));
    // 20 is the size of the record's five 32-bit fields, which the callee reads from dwSize.
    guest_write(desc, DSBUFFERDESC{20, flags, bytes, 0, wfx});
    const u32 out = cells(4);
    const u32 r = call(ds, kCreateSoundBuffer, {desc, out, 0});
    if (hr) *hr = r;
    return r == kS_OK ? rd32(out) : 0;
  }

  struct lock_result {
    u32 hr, p1, n1, p2, n2;
  };
  // The four results share one 16-byte block. They are read back even when the call fails, so
  // check hr before using the regions. Flag 1 locks from the write cursor and flag 2 locks the
  // entire buffer.
  lock_result lock(u32 b, u32 offset, u32 bytes, u32 flags = 0) {
    const u32 o = cells(16);
    const u32 hr = call(b, kLock, {offset, bytes, o, o + 4, o + 8, o + 12, flags});
    return {hr, rd32(o), rd32(o + 4), rd32(o + 8), rd32(o + 12)};
  }
  // Fills the whole buffer with one 16-bit value and unlocks it.
  void fill16(u32 b, i16 value) {
    const lock_result l = lock(b, 0, 0, 2);
    ASSERT_EQ(l.hr, kS_OK);
    // One region is enough: a lock of the entire buffer starts at its first byte and never wraps.
    for (u32 i = 0; i < l.n1; i += 2) wr16(l.p1 + i, static_cast<u16>(value));
    // The unlock is what hands the samples to the voice; without it they would stay in guest
    // memory unheard.
    ASSERT_EQ(call(b, kUnlock, {l.p1, l.n1, 0, 0}), kS_OK);
  }
  // Play cursor first, then write cursor, both in bytes and not in frames.
  std::pair<u32, u32> cursors(u32 b) {
    const u32 o = cells(8);
    EXPECT_EQ(call(b, kGetCurrentPosition, {o, o + 4}), kS_OK);
    return {rd32(o), rd32(o + 4)};
  }
  // Works for any getter with a single 32-bit out parameter, on a buffer or on ds.
  u32 get(u32 b, u32 slot) {
    const u32 o = cells(4);
    EXPECT_EQ(call(b, slot, {o}), kS_OK);
    return rd32(o);
  }
  // Consumes output and so moves the play cursors of playing buffers. Each frame is a left and a
  // right sample; tests interested only in the cursors drop the result.
  static std::vector<i16> pull(u32 frames) {
    std::vector<i16> out(2 * frames);
    tov_audio_manual_pull(out.data(), frames);
    return out;
  }

  u32 ds = 0;
};

TEST_F(DirectSound, BufferFormats) {
  // Each refused case breaks one rule and keeps the others: 1200 bytes are 200 whole frames of 3
  // channels, so only the channel count is wrong, and 0xFFFFFFFC is a multiple of 4, so only the
  // size is.
  struct {
    const char* what;
    u32 bytes, rate, channels, bits;
    u16 tag;
    u32 block;
    u32 hr;
  } cases[] = {
      {"16-bit stereo, 1000 bytes", 1000, 22050, 2, 16, 1, 0, kS_OK},
      {"16-bit stereo, 1002 bytes (not whole frames)", 1002, 22050, 2, 16, 1, 0, kE_INVALIDARG},
      {"8-bit mono", 11025, 11025, 1, 8, 1, 0, kS_OK},
      {"not PCM", 1000, 22050, 2, 16, 2, 0, kE_INVALIDARG},
      {"12 bits", 1000, 22050, 1, 12, 1, 2, kE_INVALIDARG},
      {"3 channels", 1200, 22050, 3, 16, 1, 0, kE_INVALIDARG},
      {"rate 99", 1000, 99, 1, 8, 1, 0, kE_INVALIDARG},
      {"rate 100,001", 1000, 100001, 1, 8, 1, 0, kE_INVALIDARG},
      {"block align not channels x bytes", 1000, 22050, 2, 16, 1, 2, kE_INVALIDARG},
      {"no bytes", 0, 22050, 2, 16, 1, 0, kE_INVALIDARG},
      {"more bytes than guest memory", 0xFFFFFFFC, 22050, 2, 16, 1, 0, 0x88780078},
  };
  for (const auto& c : cases) {
    u32 hr = 0;
    const u32 b = make(c.bytes, c.rate, c.channels, c.bits, 0, &hr, c.tag, c.block);
    EXPECT_EQ(hr, c.hr) << c.what;
    // Release must answer 0, which shows that creation left exactly one reference.
    if (b) {
      EXPECT_EQ(call(b, kRelease), 0u);
    }
  }
  u32 hr = 0;
  const u32 desc = cells(20);
  const u32 out = cells(4);
  // One pointer is null in each call: first the description, then the out cell.
  EXPECT_EQ(call(ds, kCreateSoundBuffer, {0, out, 0}), kE_INVALIDARG);
  EXPECT_EQ(call(ds, kCreateSoundBuffer, {desc, 0, 0}), kE_INVALIDARG);

  // The primary buffer: 16,384 bytes whatever is asked, no voice, no locks.
  const u32 primary = make_desc(1, 0, 0, &hr);
  ASSERT_EQ(hr, kS_OK);
  const u32 caps = cells(sizeof(DSBCAPS));
  ASSERT_EQ(call(primary, kGetCaps, {caps}), kS_OK);
  EXPECT_EQ(guest_rec<DSBCAPS>(caps)->dwBufferBytes, 0x4000u);
  EXPECT_EQ(guest_rec<DSBCAPS>(caps)->dwFlags, 1u);
  EXPECT_EQ(lock(primary, 0, 4).hr, kDSERR_PRIOLEVELNEEDED);
  EXPECT_EQ(call(primary, kUnlock, {0, 0, 0, 0}), kE_INVALIDARG);
  EXPECT_EQ(call(primary, kPlay, {0, 0, 1}), kS_OK) << "voice calls on the primary buffer do nothing";
  // 5 is playing (1) plus looping (4).
  EXPECT_EQ(get(primary, kGetStatus), 5u);
  EXPECT_EQ(call(primary, kStop), kS_OK);
  EXPECT_EQ(call(primary, kSetCurrentPosition, {8}), kS_OK);
  EXPECT_EQ(call(primary, kInitialize, {ds, desc}), kDSERR_INVALIDCALL);
}

TEST_F(DirectSound, LocksAcrossTheRingsEnd) {
  const u32 b = make(4000, 22050, 2, 16);
  ASSERT_NE(b, 0u);
  // Locking the entire buffer is the way to learn where its samples start. Later locks succeed
  // although this one was not unlocked.
  const u32 samples = lock(b, 0, 0, 2).p1;
  // 2000 + 3000 runs 1000 bytes past the end of 4000, so the first region holds the 2000 bytes up
  // to the end and the second the other 1000 from the start.
  lock_result l = lock(b, 2000, 3000);
  EXPECT_EQ(l.hr, kS_OK);
  EXPECT_EQ(l.p1, samples + 2000);
  EXPECT_EQ(l.n1, 2000u);
  EXPECT_EQ(l.p2, samples);
  EXPECT_EQ(l.n2, 1000u);
  l = lock(b, 100, 200);
  EXPECT_EQ(l.p2, 0u);
  EXPECT_EQ(l.n2, 0u) << "nothing wraps";
  // The offset must be below the size, while a length may equal it.
  EXPECT_EQ(lock(b, 4000, 4).hr, kE_INVALIDARG) << "offset at the end";
  EXPECT_EQ(lock(b, 0, 4001).hr, kE_INVALIDARG) << "more than the buffer";
  // With flag 2 the offset 123 and the length 4 are ignored.
  l = lock(b, 123, 4, 2);
  EXPECT_EQ(l.p1, samples);
  EXPECT_EQ(l.n1, 4000u) << "the entire buffer";
  EXPECT_EQ(rd32(samples), 0u) << "16-bit silence";
}

TEST_F(DirectSound, LockFromTheWriteCursor) {
  // One byte per frame, so byte and frame positions are the same number in this test.
  const u32 b = make(11025, 11025, 1, 8);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(rd8(lock(b, 0, 0, 2).p1), 0x80) << "8-bit silence";
  ASSERT_EQ(call(b, kPlay, {0, 0, 1}), kS_OK);
  pull(400);  // 100 frames at a quarter of the output rate
  EXPECT_EQ(cursors(b).first, 100u);
  // Flag 1 replaces the given offset by the write cursor. 20 ms at 11,025 Hz is 220.5 frames, cut
  // to 220.
  const lock_result l = lock(b, 0, 10, 1);
  EXPECT_EQ(l.p1 - lock(b, 0, 0, 2).p1, 320u) << "100 frames played + 220 frames (20 ms) of lead";
}

TEST_F(DirectSound, PlayCursorLoopingStopAndRestart) {
  const u32 b = make(1000, 44100, 1, 16);  // 500 frames
  ASSERT_NE(b, 0u);
  EXPECT_EQ(cursors(b), std::make_pair(0u, 0u));
  ASSERT_EQ(call(b, kPlay, {0, 0, 1}), kS_OK);
  // 600 frames in a ring of 500 leave the cursor at frame 100, byte 200. The write cursor is at
  // (100 + 882) mod 500 = frame 482, byte 964.
  pull(600);
  EXPECT_EQ(cursors(b), std::make_pair(200u, 964u)) << "wrapped once; write lead 882 frames";
  EXPECT_EQ(get(b, kGetStatus), 5u) << "playing, looping";

  ASSERT_EQ(call(b, kStop), kS_OK);
  pull(100);
  // A stopped buffer has no write lead, so both cursors agree, and the 100 frames pulled meanwhile
  // do not move them.
  EXPECT_EQ(cursors(b), std::make_pair(200u, 200u)) << "stopped where it was";
  EXPECT_EQ(get(b, kGetStatus), 0u);

  ASSERT_EQ(call(b, kPlay, {0, 0, 0}), kS_OK);  // once, from the stop position
  // 250 frames are 500 bytes: 200 + 500 = 700. The next 150 frames add the last 300 and reach the
  // end, where the cursor returns to 0.
  pull(250);
  EXPECT_EQ(cursors(b).first, 700u);
  EXPECT_EQ(get(b, kGetStatus), 1u);
  pull(150);
  EXPECT_EQ(get(b, kGetStatus), 0u) << "a one-shot buffer stops at its end";
  EXPECT_EQ(cursors(b).first, 0u);

  ASSERT_EQ(call(b, kSetCurrentPosition, {1234}), kS_OK);  // 1234 mod 1000 = byte 234, frame 117
  EXPECT_EQ(cursors(b).first, 234u);
}

TEST_F(DirectSound, VolumeAndPanInHundredthsOfADecibel) {
  const u32 b = make(400, 44100, 1, 16);
  ASSERT_NE(b, 0u);
  fill16(b, 16000);
  ASSERT_EQ(call(b, kPlay, {0, 0, 1}), kS_OK);
  // The gain is 10^(value / 2000): -600 gives about 0.501, hence 8018. A positive pan lowers the
  // left side and a negative one the right, added to the volume: at volume -600 and pan 600 the
  // left side gets -1200, about 0.251, hence 4018.
  struct {
    i32 volume, pan;
    i32 left, right;
  } cases[] = {
      {0, 0, 16000, 16000},  {0, -10000, 16000, 0},  {0, 10000, 0, 16000},    {-10000, 0, 0, 0},
      {-600, 0, 8018, 8018}, {0, -600, 16000, 8018}, {-600, 600, 4018, 8018}, {-2000, 0, 1600, 1600},
  };
  for (const auto& c : cases) {
    // Both values are set for each case because the buffer keeps them; leaving one out would carry
    // over the previous case.
    ASSERT_EQ(call(b, kSetVolume, {static_cast<u32>(c.volume)}), kS_OK);
    ASSERT_EQ(call(b, kSetPan, {static_cast<u32>(c.pan)}), kS_OK);
    EXPECT_EQ(static_cast<i32>(get(b, kGetVolume)), c.volume);
    EXPECT_EQ(static_cast<i32>(get(b, kGetPan)), c.pan);
    // Every sample is 16000, so one frame suffices wherever the cursor is. The new levels must
    // apply from the very next frame.
    const std::vector<i16> out = pull(1);
    EXPECT_NEAR(out[0], c.left, 4) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[1], c.right, 4) << c.volume << " " << c.pan;
  }
  EXPECT_EQ(call(b, kSetVolume, {1}), kE_INVALIDARG);
  EXPECT_EQ(call(b, kSetVolume, {static_cast<u32>(-10001)}), kE_INVALIDARG);
  EXPECT_EQ(call(b, kSetPan, {10001}), kE_INVALIDARG);
  EXPECT_EQ(call(b, kSetPan, {static_cast<u32>(-10001)}), kE_INVALIDARG);
}

TEST_F(DirectSound, UnlockChecksItsRegionsAndPushesOnlyThem) {
  const u32 b = make(400, 44100, 1, 16);
  ASSERT_NE(b, 0u);
  const u32 samples = lock(b, 0, 0, 2).p1;
  // Written straight to guest memory with no unlock yet, so the voice still holds silence.
  for (u32 i = 0; i < 400; i += 2) wr16(samples + i, 3000);
  // The last case pairs a valid first region with a second one ending at byte 402 of 400: one bad
  // region refuses the whole call.
  struct {
    u32 p1, n1, p2, n2;
  } bad[] = {
      {samples + 300, 200, 0, 0},  // starts inside, ends past the buffer
      {samples - 2, 4, 0, 0},      // starts before it
      {samples + 1, 4, 0, 0},      // not on a frame
      {samples, 3, 0, 0},          // not whole frames
      {samples, 4, samples + 398, 4},
  };
  for (const auto& u : bad) EXPECT_EQ(call(b, kUnlock, {u.p1, u.n1, u.p2, u.n2}), kE_INVALIDARG);
  ASSERT_EQ(call(b, kPlay, {0, 0, 1}), kS_OK);
  // This pull consumes frame 0, which is why the expected list below begins at frame 1.
  EXPECT_EQ(pull(1)[0], 0) << "nothing was pushed";
  ASSERT_EQ(call(b, kUnlock, {samples + 4, 8, samples, 2}), kS_OK);  // frames 2-5 and 0
  const std::vector<i16> out = pull(7);
  // Frames 1 to 7 (frame 0 has played): only the unlocked frames reached the voice.
  const i16 expect[] = {0, 3000, 3000, 3000, 3000, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(out[2 * i], expect[i]) << "frame " << i + 1;
}

TEST_F(DirectSound, FrequencyAndFormat) {
  const u32 b = make(4000, 11025, 2, 16);
  ASSERT_NE(b, 0u);
  ASSERT_EQ(call(b, kSetFrequency, {44100}), kS_OK);
  EXPECT_EQ(get(b, kGetFrequency), 44100u);
  EXPECT_EQ(call(b, kSetFrequency, {99}), kE_INVALIDARG);
  EXPECT_EQ(call(b, kSetFrequency, {100001}), kE_INVALIDARG);
  ASSERT_EQ(call(b, kSetFrequency, {0}), kS_OK);
  EXPECT_EQ(get(b, kGetFrequency), 11025u) << "0 restores the creation frequency";
  ASSERT_EQ(call(b, kPlay, {0, 0, 1}), kS_OK);
  // Also shows that the restored rate reaches the voice: at 44,100 Hz the cursor would stand at
  // byte 1600.
  pull(400);
  EXPECT_EQ(cursors(b).first, 400u) << "100 frames of 4 bytes at 11,025 Hz";

  const u32 wfx = cells(20);
  const u32 written = cells(4);
  ASSERT_EQ(call(b, kGetFormat, {wfx, 18, written}), kS_OK);
  const WAVEFORMATEX f = guest_read<WAVEFORMATEX>(wfx);
  EXPECT_EQ(f.wFormatTag, 1);
  EXPECT_EQ(f.nChannels, 2);
  EXPECT_EQ(f.nSamplesPerSec, 11025u);
  EXPECT_EQ(f.nAvgBytesPerSec, 44100u);
  EXPECT_EQ(f.nBlockAlign, 4);
  EXPECT_EQ(f.wBitsPerSample, 16);
  EXPECT_EQ(rd32(written), 18u);

  // A consistent format, mono 16-bit with 44100 * 2 = 88200 bytes a second, so the secondary
  // buffer refuses the call itself and not the values.
  guest_write(wfx, WAVEFORMATEX{1, 1, 44100, 88200, 2, 16, 0});
  EXPECT_EQ(call(b, kSetFormat, {wfx}), kE_INVALIDARG) << "only the primary buffer";
  u32 hr = 0;
  const u32 primary = make_desc(1, 0, 0, &hr);
  ASSERT_EQ(call(primary, kSetFormat, {wfx}), kS_OK);
  EXPECT_EQ(get(primary, kGetFrequency), 44100u);
  ASSERT_EQ(call(primary, kSetFrequency, {0}), kS_OK);
  EXPECT_EQ(get(primary, kGetFrequency), 22050u) << "SetFormat left the creation frequency";
  guest_write(wfx, WAVEFORMATEX{1, 2, 44100, 88200, 2, 16, 0});
  EXPECT_EQ(call(primary, kSetFormat, {wfx}), kE_INVALIDARG) << "block align of one channel";
}

TEST_F(DirectSound, DuplicatesShareTheSamples) {
  const u32 src = make(400, 44100, 1, 16);
  ASSERT_NE(src, 0u);
  fill16(src, 1000);
  const u32 out = cells(4);
  ASSERT_EQ(call(ds, kDuplicateSoundBuffer, {src, out}), kS_OK);
  const u32 dup = rd32(out);
  ASSERT_NE(dup, 0u);
  EXPECT_EQ(lock(dup, 0, 0, 2).p1, lock(src, 0, 0, 2).p1) << "the same guest samples";

  ASSERT_EQ(call(dup, kPlay, {0, 0, 1}), kS_OK);
  EXPECT_EQ(get(src, kGetStatus), 0u) << "plays independently";
  EXPECT_EQ(pull(1)[0], 1000);
  // The unlock goes through the source, yet the duplicate's playing voice must receive the new
  // samples.
  fill16(src, 2500);  // written and unlocked through the source
  EXPECT_EQ(pull(1)[0], 2500) << "the duplicate hears it";

  // The source's own count reaches 0 here; the shared samples have a longer life than the buffer
  // object.
  EXPECT_EQ(call(src, kRelease), 0u);
  EXPECT_EQ(pull(1)[0], 2500) << "the samples live while a duplicate uses them";
  EXPECT_EQ(call(dup, kRelease), 0u);
  EXPECT_EQ(call(ds, kDuplicateSoundBuffer, {src, out}), kE_INVALIDARG) << "a released source";
}

TEST_F(DirectSound, TwoHundredFiftySixBuffers) {
  std::vector<u32> made;
  // Buffers of 4 bytes keep memory out of the question, so the 257th creation can only fail for
  // want of a slot.
  for (int i = 0; i < 256; ++i) {
    made.push_back(make(4, 22050, 1, 8));
    ASSERT_NE(made.back(), 0u) << i;
  }
  u32 hr = 0;
  EXPECT_EQ(make(4, 22050, 1, 8, 0, &hr), 0u);
  EXPECT_EQ(hr, kE_INVALIDARG) << "no free slot";
  EXPECT_EQ(call(made[10], kRelease), 0u);
  EXPECT_NE(make(4, 22050, 1, 8), 0u) << "a released slot is taken again";
}

u32 g_enum_calls = 0;
std::string g_enum_text;
// Globals carry the result because a guest callback is a plain function without captures.
// Returning 1 asks for further devices, so a count of 1 means that there was no second one.
u32 enum_cb(u32 guid, u32 description, u32 module, u32 context) {
  ++g_enum_calls;
  g_enum_text = std::string(guest_str(description)) + "|" + guest_str(module) + "|" +
                std::to_string(context) + "|" + std::to_string(guid);
  return 1;
}
// Binds the host function to a guest code address, the one passed to DirectSoundEnumerateA below.
RECOMP_STDCALL(0x433000, enum_cb);

TEST_F(DirectSound, DeviceQueries) {
  const u32 caps = cells(96);
  wr32(caps, 96);
  // Everything after the size field is filled with a pattern, so a zero found later was written by
  // the call.
  guest_fill(caps + 4, 0xEE, 92);
  ASSERT_EQ(call(ds, kDsGetCaps, {caps}), kS_OK);
  const DSCAPS c = guest_read<DSCAPS>(caps);
  EXPECT_EQ(c.dwFlags, 0x0F5Fu);
  EXPECT_EQ(c.dwMinSecondarySampleRate, 100u);
  EXPECT_EQ(c.dwMaxSecondarySampleRate, 100000u);
  EXPECT_EQ(c.dwPrimaryBuffers, 1u);
  EXPECT_EQ(c.dwFreeHwMixingStreamingBuffers, 64u);
  EXPECT_EQ(c.rest[12], 0u) << "zeroed";
  EXPECT_EQ(get(ds, kGetSpeakerConfig), 4u);

  g_enum_calls = 0;
  EXPECT_EQ(hle_call_guest(hle_resolve("DirectSoundEnumerateA"), {0x433000, 77}), kS_OK);
  EXPECT_EQ(g_enum_calls, 1u);
  EXPECT_EQ(g_enum_text, "Primary Sound Driver||77|0");
  EXPECT_EQ(call(ds, kRelease), 0u);
}

}  // namespace
}  // namespace com_test
