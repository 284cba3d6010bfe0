// The sound-effect bank, loaded whole at start-up, and the effects played from it: a fresh
// buffer per play in a round robin of eight, and the separate test effect of the volume
// settings.
#include <cstdio>

#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/platform/files.h"
#include "game/platform/sound.h"
#include "game/platform/ui_strings.h"

namespace {

using namespace dsound_method;

constexpr u32 kThinnedEffect = 231;
constexpr u32 kThinnedEvery = 5;
constexpr u32 kQuietLevel = 138;  // the level where two effects are held back
constexpr u32 kMutedThere = 70;
constexpr u32 kThinnedThere = 122;
constexpr u32 kThinnedThereEvery = 3;
constexpr i32 kInaudible = -4999;
constexpr u32 kBadEntryLines = 4;  // a broken bank says why in a few lines, then counts

// Counts a request of a thinned effect; true on every `every`-th.
bool thinned_pass(guest_word<u32> counter, u32 every) {
  counter = counter + 1;
  if (counter != every) return false;
  counter = 0;
  return true;
}

// 128 steps give 20 dB, rounded towards minus infinity (the game's 32-bit multiply and shift).
i32 steps_to_hundredths(i32 steps) { return static_cast<i32>(static_cast<u32>(steps) * 2000u) >> 7; }

// A fresh buffer of the effect's sample in the word; false when none could be made.
bool make_effect_buffer(guest_word<u32> word, u32 index, u32* copied) {
  if (sound_create_buffer(sound_device, word.addr, effect_size_table.get(index), kEffectRate) == 0)
    return false;
  *copied = sound_buffer_write(word, 0, effect_sample_table.get(index), effect_size_table.get(index));
  return true;
}

// An effect whose sample the bank could not hold is refused (its load said so).
bool playable(u32 index) { return index < kEffectCount && effect_sample_table.get(index) != 0; }

}  // namespace

void sound_load_bank() {
  const u32 file = file_open(effect_bank_name);
  if (file == 0) return;  // the file table is full (said by the file layer)
  const u32 size = file_size(file);
  const u32 block = win32_call<"GlobalAlloc">(0, size);
  effect_bank_memory = block;
  if (block != 0) file_read(file, block, size);
  file_close(file);
  // The sizes come from the game's table, not the file: a sample that would reach past the
  // bank's end (or has no bytes) is left out of the sample table.
  u64 offset = 0;
  u32 bad = 0;
  for (u32 i = 0; i < kEffectCount; ++i) {
    const u32 bytes = effect_size_table.get(i);
    const bool fits = block != 0 && bytes != 0 && offset + bytes <= size;
    effect_sample_table.set(i, fits ? block + static_cast<u32>(offset) : 0);
    if (!fits && ++bad <= kBadEntryLines)
      std::fprintf(stderr,
                   "[sound] %s: effect %u (%u bytes at offset %llu) does not fit the %u-byte bank; skipped\n",
                   guest_str(effect_bank_name), i, bytes, static_cast<unsigned long long>(offset), size);
    offset += bytes;
  }
  if (bad > kBadEntryLines)
    std::fprintf(stderr, "[sound] %s: %u more effects skipped\n", guest_str(effect_bank_name),
                 bad - kBadEntryLines);
}

void sound_free_bank() {
  if (effect_bank_memory != 0) win32_call<"GlobalFree">(effect_bank_memory.get());
  effect_bank_memory = 0;
}

void sound_play_effect(u32 id, i32 pan, u32, i32 volume, u32, u32) {
  if (id == kThinnedEffect && !thinned_pass(effect_231_count, kThinnedEvery)) return;
  if (current_level == kQuietLevel) {
    if (id == kMutedThere) return;
    if (id == kThinnedThere && !thinned_pass(effect_122_count, kThinnedThereEvery)) return;
  }
  const u32 index = id - kEffectIdBase;
  app_debug_printf(effect_debug_format, {index});
  if (effects_enabled == 0 || sound_device == 0 || !playable(index)) return;
  const i32 attenuation = effects_attenuation + steps_to_hundredths(volume - 128);
  if (attenuation < kInaudible) return;
  const guest_word<u32> slot{effect_buffers.at(effect_slot & (kEffectSlots - 1))};
  sound_release(slot);
  u32 copied = 0;
  if (!make_effect_buffer(slot, index, &copied)) return;
  if (copied != 0) {
    sound_com_call(slot, kSetVolume, attenuation);
    sound_com_call(slot, kSetPan, steps_to_hundredths(pan));
    sound_com_call(slot, kPlay, 0, 0, 0);
  }
  effect_slot = (effect_slot + 1) & (kEffectSlots - 1);
}

void sound_play_test_effect(u32 id, i32 attenuation) {
  if (sound_device == 0) return;
  const u32 index = id - kEffectIdBase;
  if (test_buffer != 0 && test_effect_index == index && sound_buffer_playing(test_buffer)) {
    sound_com_call(test_buffer, kSetVolume, attenuation);
    return;
  }
  sound_release(test_buffer);
  test_effect_index = index;
  if (!playable(index)) return;
  u32 copied = 0;
  if (!make_effect_buffer(test_buffer, index, &copied) || copied == 0) return;
  sound_com_call(test_buffer, kSetVolume, attenuation);
  sound_com_call(test_buffer, kPlay, 0, 0, 0);
}

void sound_unload_stub(u32) {}

void sound_release_loaded_item(u32 item) { loader_release_blocks(item); }
