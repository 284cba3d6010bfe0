/*
 * Decides which voice clip is loaded next and starts a loaded one when its group is asked for.
 * Queued groups put their clips into the ring, voice_pick draws one and starts its load, and
 * voice_poll_load marks the channel with the clip's group once the stream is ready. voice_play
 * looks for that mark and clears it, so a loaded clip is started once. The state is held in guest
 * words, and voice_service is the step that moves it on.
 */
#include "game/platform/voice.h"

#include "game/actors/random.h"
#include "game/flow/flow.h"
#include "game/platform/sound.h"
#include "game/platform/ui_strings.h"

namespace {

// Bounds the redraws in voice_pick, which could otherwise go on forever when the ring holds
// nothing but loaded clips; after the last draw the clip is taken even if it is already loaded.
constexpr u32 kMaxDraws = 32;
constexpr u32 kPlayingMark = 90;  // any non-zero value; the next poll replaces it
enum : u32 { kTriggerQueue = 152, kTriggerSetGroup = 156, kTriggerReset = 160, kTriggerClear = 164 };

bool is_loaded(u32 clip) { return clip == voice_loaded_clip.get(0) || clip == voice_loaded_clip.get(1); }

}  // namespace

// Empties the ring through its count alone; the head and the old entries stay. Loads also start
// again at channel 0, the channel whose group releases the lock.
void voice_reset() {
  voice_ring_count = 0;
  voice_load_delay = 0;
  voice_loaded_group.set(0, 0);
  voice_loaded_group.set(1, 0);
  voice_load_channel = 0;
}

// The head is the next slot to write and wraps from 31 to 0. Once the count reaches 32 it stays
// there and each push replaces the oldest clip.
void voice_ring_push(u32 clip, u32 group) {
  const u32 head = voice_ring_head & (kVoiceRingSlots - 1);
  voice_ring_clips.set(head, clip);
  voice_ring_groups.set(head, group);
  voice_ring_head = (head + 1) & (kVoiceRingSlots - 1);
  if (voice_ring_count < kVoiceRingSlots) voice_ring_count = voice_ring_count + 1;
}

// While the lock is set, only the current group may queue. A forced group changes which clip list
// is read, but the clips are still filed under the group asked for, so voice_play finds them by
// that number. A list ends at a zero clip.
void voice_queue_group(u32 group) {
  if (voice_group_lock != 0 && group != voice_current_group) return;
  const u32 list_group = voice_forced_group != 0 ? voice_forced_group.get() : group;
  if (static_cast<i32>(list_group) < 1 || list_group > kVoiceGroups) {
    app_debug_printf(voice_bad_group_format, {list_group});
    return;
  }
  u32 at = voice_group_table.get(list_group);
  if (at == 0) return;
  for (; guest_span_ok(at, 2); at += 2) {
    const u32 clip = rd16(at);
    if (clip == 0) return;
    if (clip >= kVoiceClipFirst && clip <= kVoiceClipLast)
      voice_ring_push(clip, group);
    else
      app_debug_printf(voice_bad_clip_format, {clip});
  }
}

void voice_pick() {
  const u32 count = voice_ring_count < kVoiceRingSlots ? voice_ring_count.get() : kVoiceRingSlots;
  if (count == 0 || level_second_bundle_open == 0) return;
  u32 clip = 0;
  for (u32 draw = 0; draw < kMaxDraws; ++draw) {
    const u32 r = random_below(count);
    // Counts back from the newest entry: with the head at 3, r = 0 gives slot 2 and r = 3 gives
    // -1, which the mask turns into slot 31.
    const u32 index = (voice_ring_head - r - 1) & (kVoiceRingSlots - 1);
    clip = voice_ring_clips.get(index);
    voice_last_group = voice_ring_groups.get(index);
    if (!is_loaded(clip)) break;
  }
  if (clip == 0) {
    app_debug_printf(voice_no_clip_text);
    return;
  }
  const u32 channel = voice_load_channel & 1;
  stream_voice_load(level_second_bundle, clip, channel);
  voice_loading = 1;
  // The channel has no group while its clip loads, so voice_play cannot match it by the old group;
  // voice_poll_load fills it in from voice_last_group.
  voice_loaded_group.set(channel, 0);
  voice_loaded_clip.set(channel, clip);
}

// Returns 0 while a load is pending, else 1. A finished load starts the pause and turns to the
// other channel.
u32 voice_poll_load() {
  if (voice_loading != 0) {
    const u32 channel = voice_load_channel & 1;
    if (stream_voice_ready(channel) == 0) return 0;
    voice_loading = 0;
    voice_loaded_group.set(channel, voice_last_group);
    voice_load_delay = voice_load_gap.get();
    voice_load_channel = channel ^ 1;
    if (voice_group_lock != 0 && voice_current_group == voice_loaded_group.get(0)) voice_group_lock = 0;
  }
  return 1;
}

u32 voice_poll_playing() {
  if (voice_playing != 0) voice_playing = stream_voice_idle() == 0 ? 1 : 0;
  return voice_playing == 0 ? 1 : 0;
}

// Returns 1 when a clip was started, 0 while another plays or when neither channel holds the
// group. The channel used becomes the next to load, without a pause.
u32 voice_play(u32 group) {
  if (voice_poll_playing() == 0) return 0;
  const bool in0 = group == voice_loaded_group.get(0), in1 = group == voice_loaded_group.get(1);
  if (!in0 && !in1) return 0;
  const u32 channel = in1 ? 1 : 0;
  stream_voice_start(channel);
  voice_loaded_group.set(channel, 0);
  voice_load_channel = channel;
  voice_load_delay = 0;
  voice_playing = kPlayingMark;
  return 1;
}

void voice_service() {
  voice_poll_load();
  voice_poll_playing();
  if (voice_loading != 0 || voice_playing != 0) return;
  // Under the lock the ring is rebuilt from the current group alone and the pause is skipped. The
  // reset sends the load to channel 0, where voice_poll_load compares the group and lifts the
  // lock.
  if (voice_group_lock != 0) {
    voice_reset();
    voice_queue_group(voice_current_group);
  } else if (voice_load_delay > 0) {
    // The pause runs down only while no current group is set.
    if (voice_current_group == 0) voice_load_delay = voice_load_delay - 1;
    return;
  }
  voice_pick();
}

void voice_set_group(u32 group) {
  voice_current_group = group;
  if (group != voice_loaded_group.get(0)) voice_group_lock = 1;
}

u32 voice_group_loaded() { return voice_current_group == voice_loaded_group.get(0) ? 1 : 0; }

void voice_clear_group() {
  voice_current_group = 0;
  voice_group_lock = 0;
}

// The order matters: the queue request is tested against the group and lock from before this
// trigger sets its own, and a reset in the same trigger empties what was just queued.
void voice_trigger_handler(u32 actor) {
  if (const u32 g = rd32(actor + kTriggerQueue)) voice_queue_group(g);
  if (const u32 g = rd32(actor + kTriggerSetGroup)) voice_set_group(g);
  if (rd32(actor + kTriggerReset) != 0) voice_reset();
  if (rd32(actor + kTriggerClear) != 0) voice_clear_group();
}

void voice_unused_stub() {}
