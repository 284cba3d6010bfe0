// The Options menu: pages of items edited with keys, buttons and the pointer, drawn each frame
// through the game's own text, backdrop and HUD routines.
#include "frontend/options_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/game_links.h"
#include "frontend/hud_bank.h"
#include "frontend/preferences.h"
#include "graphics/graphics_guest.h"
#include "hle/screen/screen.h"
#include "platform/file_io.h"
#include "platform/filesystem.h"
#include "runtime/guest_mem.h"
#include "runtime/guest_string.h"
#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/input.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

// Null outside a capture. The gamepad poll offers it newly pressed buttons, and a non-zero result
// means they were used up and must not reach the game.
int (*tov_binding_pad_filter)(u32 buttons) = nullptr;

namespace {

// Main menu item i opens page i + 1, and leaving a page selects item page - 1 again, so the order
// here must match kMainItems.
enum page_id : int { kMain = 0, kControls = 1, kAudio = 2, kVideo = 3 };
// Each count must match its label table. The last item of every page is its Exit, which the code
// finds as count - 1.
constexpr int kItemCount[4] = {4, 9, 5, 5};
constexpr const char* kHeadings[4] = {"Options", "Controls", "Audio", "Video"};
constexpr const char* kMainItems[4] = {"Controls", "Audio", "Video", "Exit"};
constexpr const char* kAudioItems[5] = {"Sound", "Voice", "Music", "Music Test", "Exit"};
constexpr const char* kVideoItems[5] = {"Render backend", "Display", "Render\nresolution", "Vsync", "Exit"};
constexpr const char* kRendererLabels[5] = {"Software", "OpenGL packet", "PVR", "OpenGL 1.2", "bgfx"};
constexpr const char* kDisplayLabels[3] = {"Windowed", "Borderless\nfullscreen", "Exclusive\nfullscreen"};

// Entry 0 is the title track, the one draw_values shows as "Title" instead of a number.
constexpr u32 kTracks[] = {110, 12,  15,  24,  27,  36,  39,  48,  50,  59,  61,  76,  78,
                           83,  85,  89,  92,  98,  100, 112, 117, 118, 119, 120, 121, 122,
                           126, 127, 128, 129, 130, 131, 134, 137, 141, 202, 237, 239};
constexpr int kTrackCount = static_cast<int>(sizeof kTracks / sizeof kTracks[0]);
static_assert(kTrackCount == 38);
constexpr u32 kTitleTrack = 110;

enum : u32 {
  kVkEnter = 13,
  kVkEscape = 27,
  kVkSpace = 32,
  kVkLeft = 37,
  kVkUp = 38,
  kVkRight = 39,
  kVkDown = 40
};
// Not a key: tov_options_key takes this value as the request to close the window.
constexpr u32 kWindowClose = 0xFFFFFFFFu;
constexpr u32 kPadBack = 512;
constexpr u32 kBackAction = 7;
constexpr u32 kTitleItemType = 123, kTitleItemId = 3;
constexpr u32 kBufferSetVolume = 15;  // IDirectSoundBuffer method slot
// The terminator is included, so a line holds at most 63 characters.
constexpr u32 kStringBuffer = 64;     // the guest text buffer of one drawn line

// Rows of each page in the 320x240 menu, before scrolling: top, height.
struct row {
  int top, height;
};
// Drawing, scrolling and pointer hits all use these rows, so they cannot drift apart. On the
// Controls page row 5 ends at 466 and row 6 starts at 498, which leaves room for the "Menus"
// heading drawn at 474.
row row_of(int page, int i) {
  switch (page) {
    case kMain:
      return {56 + 42 * i, 30};
    case kControls:
      if (i < 6) return {86 + 64 * i, 60};
      if (i < 8) return {498 + 64 * (i - 6), 60};
      return {626, 30};
    case kAudio:
      return i < 4 ? row{56 + 64 * i, 60} : row{312, 30};
    default:
      return i < 4 ? row{56 + 84 * i, 82} : row{392, 30};
  }
}

// Only the menu's own state lives here; the edited values themselves are in g_prefs and
// g_options_video.
struct options_state {
  int page, selection;
  // Column 0 is the keyboard binding, column 1 the gamepad binding.
  int binding_column, capturing;
  char status[64];
  // dirty stays set until a save succeeds, and save_error until then keeps its message in the
  // footer.
  int dirty, save_error;
  int track, music_test;
  // 16.16 pixels; the position eases toward the target from frame to frame.
  i32 scroll_position, scroll_target;
  u32 scroll_tick, wave_phase;
  // The volume index being dragged, or -1 for none.
  int slider_drag;
  u32 begin_width, begin_height;  // the render size when the menu opened
  // Guest address of the title's text item, the template for every line the menu draws.
  u32 font_object;
  int scaled_text;
  tov_hud_hand hand;
  u32 hand_sprite;
};
options_state g_opt;

void options_forget() {
  g_opt = {};
  // Zero would mean that the first slider is being dragged, so clearing the state is not enough.
  g_opt.slider_drag = -1;
  tov_binding_pad_filter = nullptr;
}
TOV_ON_RESET(options_forget);

const tov_game_links& links() { return g_game_links; }

u32 call(u32 routine, std::initializer_list<u32> args) {
  if (!routine) hle_fatal("Options: game routine is not linked");
  return hle_call_guest(routine, args);
}

void set_status(const char* text) { std::snprintf(g_opt.status, sizeof g_opt.status, "%s", text); }

// --- saving, volumes and captures -------------------------------------------------------------

bool save_now() {
  // On failure dirty stays set, so the menu remains open and choosing Exit again retries the save.
  if (tov_options_save()) {
    g_opt.save_error = 0;
    g_opt.dirty = 0;
    return true;
  }
  g_opt.save_error = 1;
  return false;
}

// A switched-off channel is sent level 0. Music also needs its live stream buffer updated: the
// object's first word is the address of its method table, and slot 15 lies 60 bytes into that
// table. Without a stream buffer there is nothing more to do.
void apply_volume(u32 i) {
  const u32 on = rd32(links().option_switch[i]);
  call(links().volume_routine[i], {on ? rd32(links().option_level[i]) : 0, 0});
  if (i != 2 || !links().music_buffer) return;
  const u32 buffer = rd32(links().music_buffer);
  if (!buffer) return;
  const u32 method = rd32(rd32(buffer) + 4 * kBufferSetVolume);
  const u32 hr = hle_call_guest(method, {buffer, rd32(links().music_attenuation)});
  // A DirectSound result is a failure when its top bit is set, hence the signed test.
  if (static_cast<i32>(hr) < 0) hle_fatal("Options: cannot update music volume (0x%08X)", hr);
}

// Writes the preference and the game's own words together, so what is saved matches what is heard.
// Input is clamped: 98 + 5 gives 100 and 3 - 5 gives 0, and level 0 also turns the switch off.
void volume(u32 i, int v) {
  v = std::clamp(v, 0, 100);
  g_prefs.volume[i] = static_cast<u32>(v);
  wr32(links().option_switch[i], v != 0 ? 1 : 0);
  wr32(links().option_level[i], static_cast<u32>(v));
  apply_volume(i);
  g_opt.dirty = 1;
}

// Declared early because end_capture and start_capture need the addresses of both filters.
int capture_key(int down, u32 vk, u32 scan, int scancode);
int capture_pad(u32 buttons);

void end_capture() {
  g_opt.capturing = 0;
  // Only this menu's own filters are removed; one installed by someone else stays in place.
  if (tov_binding_key_filter == capture_key) tov_binding_key_filter = nullptr;
  if (tov_binding_pad_filter == capture_pad) tov_binding_pad_filter = nullptr;
}

// Both filters go in whichever column is edited, so input from the other device cannot operate the
// menu during a capture.
void start_capture() {
  g_opt.capturing = 1;
  g_opt.status[0] = 0;
  tov_binding_key_filter = capture_key;
  tov_binding_pad_filter = capture_pad;
}

void bind_key(u32 vk, u32 scan) {
  // A refused key leaves the capture running, so the user can simply press another.
  if (tov_controls_bind(static_cast<u32>(g_opt.selection), 0, vk, scan) != 0) {
    set_status("Key unavailable or already bound");
    return;
  }
  g_opt.dirty = 1;
  end_capture();
}

// Returns 1 on every path, so releases and unusable keys are swallowed too. Escape cancels in
// either column and therefore cannot be bound here.
int capture_key(int down, u32 vk, u32 scan, int /*scancode*/) {
  if (!down) return 1;
  if (vk == kVkEscape) {
    end_capture();
  } else if (g_opt.binding_column == 0) {
    bind_key(vk, scan);
  }
  return 1;
}

int capture_pad(u32 buttons) {
  if (g_opt.binding_column == 0) {
    // While a keyboard key is awaited, the pad can only cancel, with the bound back button or the
    // fixed one.
    if (buttons & (g_prefs.bindings[kBackAction].pad | kPadBack)) end_capture();
    return 1;
  }
  // Keeps the lowest set bit, since a binding takes one button: 0x140 gives 0x40.
  const u32 lowest = buttons & (0u - buttons);
  if (!lowest) return 1;
  if (tov_controls_bind(static_cast<u32>(g_opt.selection), 1, lowest, 0) != 0) {
    set_status("Button unavailable or already bound");
  } else {
    g_opt.dirty = 1;
    end_capture();
  }
  return 1;
}

// --- activation -------------------------------------------------------------------------------

// Index + d on a ring of n; an index of n (no match) steps to the first or the last.
int cycle(int index, int d, int n) {
  // n must not be 0; callers with variable lists check that first. With n = 5, index 4 and d = 1
  // give 0, and index 0 and d = -1 give 4.
  if (index >= n) return d > 0 ? 0 : n - 1;
  return ((index + d) % n + n) % n;
}

// The scroll is left as it is; the next frames ease it toward the new selection.
void open_page(int page, int selection) {
  g_opt.page = page;
  g_opt.selection = selection;
  g_opt.wave_phase = 0;
}

// Judged by the backend that is running, not by the one chosen for the next start.
bool triple_allowed() {
  const u32 api = g_prefs.running_api;
  return g_prefs.running_renderer == 4 && (api == 1 || api == 2 || api == 5 || api == 6);
}

// d is the step, -1 or 1. Paths that return early changed no setting, so they leave dirty alone;
// leaving the switch means that something changed.
void activate_video(int d) {
  tov_options_video& v = g_options_video;
  if (!v.ready) {
    set_status("Video settings unavailable");
    return;
  }
  switch (g_opt.selection) {
    case 0: {
      const int n = static_cast<int>(v.backend_count);
      if (n == 0) return;
      // Starting at n marks the saved pair as not listed, and cycle then steps to the first or the
      // last entry.
      int at = n;
      for (int i = 0; i < n; ++i)
        if (v.backends[i].renderer == g_prefs.renderer && v.backends[i].api == g_prefs.api) at = i;
      const tov_backend_choice& c = v.backends[cycle(at, d, n)];
      // Only the preference changes here; the footer asks for a restart when it differs from what
      // is running.
      g_prefs.renderer = c.renderer;
      g_prefs.api = c.api;
      break;
    }
    case 1: {
      // With a single display mode on offer, mode 1 is requested whatever the direction.
      const int mode = tov_video_display_count() == 1 ? 1 : cycle(static_cast<int>(g_prefs.display), d, 3);
      char message[256] = "";
      if (tov_video_display(mode, message, sizeof message) != 0) {
        std::fprintf(stderr, "[options] %s\n", message);
        set_status("Display change failed");
        return;
      }
      // The mode is switched first and recorded only once that worked, so a failed change is not
      // saved.
      g_prefs.display = static_cast<u32>(mode);
      break;
    }
    case 2: {
      const int n = static_cast<int>(v.resolution_count);
      if (n == 0) return;
      int at = n;
      for (int i = 0; i < n; ++i)
        if (v.resolutions[i].width == v.width && v.resolutions[i].height == v.height) at = i;
      const tov_render_size& s = v.resolutions[cycle(at, d, n)];
      // The new size is only noted here; tov_options_end does the resize when the menu closes.
      v.width = g_prefs.width = s.width;
      v.height = g_prefs.height = s.height;
      break;
    }
    default:
      if (!triple_allowed()) {
        set_status("Triple buffering unavailable");
        return;
      }
      g_prefs.triple = !g_prefs.triple;
      break;
  }
  g_opt.dirty = 1;
  g_opt.status[0] = 0;
}

// Non-zero closes the menu.
int activate(int d) {
  // Exit is handled before the page switch, so the cases below for the other pages see only real
  // items.
  const int last = kItemCount[g_opt.page] - 1;
  if (g_opt.page != kMain && g_opt.selection == last) {
    open_page(kMain, g_opt.page - 1);
    return 0;
  }
  switch (g_opt.page) {
    case kMain:
      if (g_opt.selection < last) {
        open_page(g_opt.selection + 1, 0);
        return 0;
      }
      // Closes at once when nothing changed, otherwise only if the save succeeds.
      return !g_opt.dirty || save_now();
    case kControls:
      start_capture();
      return 0;
    case kAudio:
      if (g_opt.selection < 3) {
        const u32 i = static_cast<u32>(g_opt.selection);
        volume(i, static_cast<int>(g_prefs.volume[i]) + 5 * d);
      } else {
        // The first step forward goes from index 0 to index 1, which is track 12.
        g_opt.track = cycle(g_opt.track, d, kTrackCount);
        // Remembered so that closing the menu brings the title track back.
        g_opt.music_test = 1;
        wr32(links().stream_request, kTracks[g_opt.track]);
      }
      return 0;
    default:
      activate_video(d);
      return 0;
  }
}

int volume_at(int x) {
  // The bar is 220 pixels wide and starts at x = 55, so x = 165 gives (16500 - 5500) / 220 = 50.
  if (x <= 55) return 0;
  if (x >= 275) return 100;
  return (100 * x - 5500) / 220;
}

// --- drawing ----------------------------------------------------------------------------------

u32 fixed(int px) { return static_cast<u32>(px) << 16; }

// One call of the game's text routine per line, on a copy of the title item.
void draw_text(int x, int y, const char* s, u32 scale, u32 colour, bool wave) {
  if (!g_opt.font_object) hle_fatal("Options: retail title font is missing");
  const auto& f = links().text_item;
  // Everything taken from the scratch area after this mark is given back at the end, once the last
  // line is drawn.
  const u32 mark = hle_scratch_mark();
  const u32 item = hle_scratch(f.bytes);
  const u32 buffer = hle_scratch(kStringBuffer);
  // Working on a copy leaves the title's item untouched, while fields not set below keep the
  // values the text routine needs from it.
  std::memcpy(guest_host(item), guest_host(g_opt.font_object), f.bytes);
  for (int line = 0; *s; ++line) {
    const char* end = std::strchr(s, '\n');
    const size_t n = end ? static_cast<size_t>(end - s) : std::strlen(s);
    // One byte is kept for the terminator written below.
    if (n >= kStringBuffer) hle_fatal("Options: text exceeds guest string buffer");
    std::memcpy(guest_host(buffer), s, n);
    wr8(buffer + static_cast<u32>(n), 0);
    wr32(item + f.x, fixed(x));
    // Lines are 14 pixels apart: text at y = 60 puts its second line at 74.
    wr32(item + f.y, fixed(y + 14 * line));
    wr32(item + f.text, buffer);
    wr32(item + f.frame, wave ? 0 : 1);
    wr32(item + f.flags, 0);
    wr32(item + f.colour, colour);
    wr32(item + f.scale_x, scale);
    wr32(item + f.scale_y, scale);
    // Raised only around the draw call, so tov_options_scaled_text reports the menu's own text and
    // not the game's.
    g_opt.scaled_text = 1;
    call(links().text_draw, {item});
    g_opt.scaled_text = 0;
    s += n;
    if (*s == '\n') ++s;
  }
  hle_scratch_release(mark);
}

const char* item_label(int page, int i) {
  switch (page) {
    case kMain:
      return kMainItems[i];
    case kControls:
      return i < 8 ? kActionLabels[i] : "Exit";
    case kAudio:
      return kAudioItems[i];
    default:
      return kVideoItems[i];
  }
}

void menu_rect(int x, int y, int w, int h, u32 colour, int y0, int y1) {
  // The overlay's reference space is 320x224; the band clips what scrolls out.
  const int top = std::max({y, y0, 0}), bottom = std::min({y + h, y1, 224});
  if (bottom > top && w > 0) tov_graphics_menu_rect(x, top, w, bottom - top, colour);
}

// y is the row's top after scrolling, so every offset here is relative to the row.
void draw_values(int i, int y, int y0, int y1) {
  char text[64];
  const tov_options_video& v = g_options_video;
  switch (g_opt.page) {
    case kControls: {
      if (i >= 8) return;
      const bool capturing = g_opt.capturing && g_opt.selection == i;
      if (g_opt.selection == i) {
        // A dark panel spans both columns, then the active half is lit: x 110 to 208 for the key,
        // 212 to 310 for the button.
        menu_rect(110, y + 20, 200, 24, 0x301000, y0, y1);
        menu_rect(g_opt.binding_column ? 212 : 110, y + 20, 98, 24, 0x20FF20, y0, y1);
      } else {
        menu_rect(110, y + 42, 200, 2, 0x20D020, y0, y1);
      }
      tov_controls_key_name(g_prefs.bindings[i].key, text, sizeof text);
      draw_text(120, y + 24, capturing && g_opt.binding_column == 0 ? "..." : text, 0x8000, 0xFFFFFF, false);
      draw_text(
          222, y + 24,
          capturing && g_opt.binding_column == 1 ? "..." : tov_controls_button_name(g_prefs.bindings[i].pad),
          0x8000, 0xFFFFFF, false);
      return;
    }
    case kAudio:
      if (i < 3) {
        // Level 50 fills 110 of the 220 pixels, on the same scale volume_at uses to read the
        // pointer.
        const int w = static_cast<int>(g_prefs.volume[i]) * 220 / 100;
        menu_rect(55, y + 34, 220, 8, 0x301000, y0, y1);
        if (w > 0) menu_rect(55, y + 34, w, 8, 0x20D020, y0, y1);
      } else if (i == 3) {
        std::snprintf(text, sizeof text, "%03u", kTracks[g_opt.track]);
        draw_text(200, y + 4, g_opt.track == 0 ? "Title" : text, 0x10000, 0xFFFFFF, false);
      }
      return;
    case kVideo:
      if (i == 0) {
        // A negative preference means no choice was made, so the running renderer is shown.
        const i32 r = g_prefs.renderer >= 0 ? g_prefs.renderer : g_prefs.running_renderer;
        if (r == 4 && tov_api_label(g_prefs.api))
          std::snprintf(text, sizeof text, "bgfx\n%s", tov_api_label(g_prefs.api));
        else
          std::snprintf(text, sizeof text, "%s",
                        r >= 0 && r < 5 && tov_renderer_available(r) ? kRendererLabels[r] : "Unavailable");
      } else if (i == 1) {
        // The clamp keeps a stored value above 2 from reading past the label table.
        std::snprintf(text, sizeof text, "%s", kDisplayLabels[std::min<u32>(g_prefs.display, 2)]);
      } else if (i == 2) {
        std::snprintf(text, sizeof text, "%dx%d", static_cast<int>(v.width), static_cast<int>(v.height));
      } else if (i == 3) {
        // The preference may be set while the running backend cannot use it; the label then says
        // "On".
        std::snprintf(text, sizeof text, "%s",
                      g_prefs.triple && triple_allowed() ? "Triple\nbuffering" : "On");
      } else {
        return;
      }
      draw_text(170, y + 4, text, 0x8000, 0xFFFFFF, false);
      return;
    default:
      return;
  }
}

const char* footer() {
  // Order is priority: a failed save hides a status message, which hides the capture prompt, which
  // hides the restart notice.
  if (g_opt.save_error) return "Save failed";
  if (g_opt.status[0]) return g_opt.status;
  if (g_opt.capturing) return g_opt.binding_column ? "Press a gamepad button" : "Press a keyboard key";
  if (g_opt.page == kVideo) {
    const bool renderer = g_prefs.renderer >= 0 && g_prefs.renderer != g_prefs.running_renderer;
    // The API matters only when renderer 4 is both chosen and running; a change of renderer is
    // covered by the test above.
    const bool api =
        g_prefs.renderer == 4 && g_prefs.running_renderer == 4 && g_prefs.api != g_options_video.start_api;
    if (renderer || api) return "Restart to apply";
  }
  return nullptr;
}

// --- the HUD hand -----------------------------------------------------------------------------

const char* hud_message(tov_hud_error e) {
  switch (e) {
    case TOV_HUD_BAD_HEADER:
      return "Options: invalid HUD bank header";
    case TOV_HUD_BAD_CHUNK:
      return "Options: invalid HUD data chunk";
    case TOV_HUD_NO_MEMORY:
      return "Options: cannot allocate HUD resource memory";
    case TOV_HUD_BAD_MODEL:
      return "Options: unsupported HUD model";
    case TOV_HUD_MULTI_PART:
      return "Options: unsupported multi-part HUD hand";
    case TOV_HUD_BAD_DIMENSIONS:
      return "Options: unsupported HUD hand dimensions";
    // This text holds a format specifier, so load_hand reports a bad pointer itself before it gets
    // here.
    default:
      return "Options: invalid HUD resource pointer 0x%08X";
  }
}

// Reads the whole file into host memory and lets the bank reader link the hand in a guest block of
// its own, so the file bytes can go when this returns.
void load_hand() {
  char path[4096];
  if (!hle_host_path("LEV\\TOV125.LEV", path, sizeof path))
    hle_fatal("Options: cannot locate LEV/TOV125.LEV for the HUD hand");
  const int fd = tov_file_open(path, 0);
  if (fd < 0) hle_fatal("Options: cannot open HUD resources: %s", tov_fs_error_text());
  std::vector<u8> bytes;
  u8 chunk[8192];
  for (;;) {
    const i64 n = tov_file_read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (tov_fs_error() == TOV_FS_INTERRUPTED) continue;
      hle_fatal("Options: cannot read HUD resources");
    }
    if (n == 0) break;
    // Checked before the bytes are added, so the buffer never holds more than 0x8000000 bytes.
    if (bytes.size() + static_cast<size_t>(n) > 0x8000000) hle_fatal("Options: invalid HUD bank header");
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  if (tov_file_close(fd) != 0) hle_fatal("Options: cannot close HUD resource file");
  const tov_hud_error e = tov_hud_bank_read(bytes.data(), bytes.size(), &g_opt.hand);
  if (e == TOV_HUD_BAD_POINTER)
    hle_fatal("Options: invalid HUD resource pointer 0x%08X", g_opt.hand.bad_pointer);
  if (e != TOV_HUD_OK) hle_fatal("%s", hud_message(e));
  g_opt.hand_sprite = call(links().hand_register, {g_opt.hand.frame});
}

// Picture and palette point into the block, so the game lets go of them before the block is freed.
// Clearing the record makes a second call do nothing and makes the next render load the hand
// afresh.
void release_hand() {
  if (!g_opt.hand.block) return;
  if (g_opt.hand.picture) call(links().release_picture, {g_opt.hand.picture});
  if (g_opt.hand.palette) call(links().release_palette, {g_opt.hand.palette});
  hle_free_guest(g_opt.hand.block);
  g_opt.hand = {};
  g_opt.hand_sprite = 0;
}

int scroll_px() { return g_opt.scroll_position >> 16; }

}  // namespace

void tov_options_title_init() {
  const tov_game_links& l = links();
  if (g_prefs.valid) {
    // The low word is the virtual key and the next byte the scan code: 0x082E0043 holds 0x43 (67)
    // and 0x2E (46), the C entry of kKeys in gamepad.cpp. The game thus listens to fixed keys, and
    // the user's bindings apply before a key is sent.
    static constexpr u32 kCanonical[4] = {0x082E0043, 0x082C005A, 0x082D0058, 0x082F0056};
    for (int i = 0; i < 4; ++i) wr32(l.key_word[i], kCanonical[i]);
    for (u32 i = 0; i < kVolumes; ++i) {
      wr32(l.option_switch[i], g_prefs.volume[i] != 0 ? 1 : 0);
      wr32(l.option_level[i], g_prefs.volume[i]);
      apply_volume(i);
    }
  }
  // Needed even without valid preferences, because the menu cannot draw text without this item.
  const u32 item = call(l.actor_find, {kTitleItemType, kTitleItemId});
  if (!item) hle_fatal("Options: retail title item is missing");
  g_opt.font_object = item;
  // The item's own text is written over only where "Options" fits in it.
  static constexpr char kText[] = "Options";
  const u32 text = rd32(item + l.text_item.text);
  // A text of at least 7 characters has the 8 bytes that "Options" needs with its terminator.
  // Anything shorter gets a new string instead.
  if (text && guest_span_ok(text, 1) && std::strlen(guest_str(text)) >= sizeof kText - 1) {
    std::memcpy(guest_host(text), kText, sizeof kText);
    return;
  }
  const u32 copy = hle_guest_strdup(kText);
  if (!copy) hle_fatal("Options: cannot allocate the title item's text");
  wr32(item + l.text_item.text, copy);
}

int tov_options_scaled_text() { return g_opt.scaled_text; }

// Every opening starts from cleared state, except the title item found earlier and a hand still
// loaded, whose guest block would otherwise be lost.
void tov_options_begin() {
  const u32 font = g_opt.font_object;
  const tov_hud_hand hand = g_opt.hand;
  const u32 sprite = g_opt.hand_sprite;
  options_forget();
  g_opt.font_object = font;
  g_opt.hand = hand;
  g_opt.hand_sprite = sprite;
  // Kept so that tov_options_end can tell whether the size really changed.
  g_opt.begin_width = g_options_video.width;
  g_opt.begin_height = g_options_video.height;
}

// Returns non-zero when the menu should close.
int tov_options_key(u32 vk) {
  if (vk == kWindowClose) {
    end_capture();
    // The result is ignored on purpose of closing: the window goes even if saving fails, unlike
    // Exit.
    if (g_opt.dirty) save_now();
    return 1;
  }
  if (g_opt.capturing) {
    // Covers keys that arrive here during a capture; they carry no scan code, so 0 is passed.
    if (vk == kVkEscape)
      end_capture();
    else if (g_opt.binding_column == 0)
      bind_key(vk, 0);
    return 0;
  }
  const int last = kItemCount[g_opt.page] - 1;
  switch (vk) {
    case kVkEnter:
    case kVkSpace:
    case 'X':
      return activate(1);
    case kVkEscape:
    case 'C':
    case 'Z':
      if (g_opt.page == kMain) return !g_opt.dirty || save_now();
      open_page(kMain, g_opt.page - 1);
      return 0;
    case kVkLeft:
    case kVkRight:
      // With two columns, left and right both mean the other one.
      if (g_opt.page == kControls && g_opt.selection < 8)
        g_opt.binding_column ^= 1;
      else if (g_opt.page != kMain && g_opt.selection != last)
        return activate(vk == kVkLeft ? -1 : 1);
      return 0;
    case kVkUp:
    case kVkDown:
      g_opt.selection = cycle(g_opt.selection, vk == kVkUp ? -1 : 1, last + 1);
      g_opt.wave_phase = 0;
      return 0;
    default:
      return 0;
  }
}

// buttons is 0 for a release, negative for movement and positive for a press. Only a press on a
// slider starts a drag, and movement without one is ignored.
int tov_options_pointer_event(int x, int y, int buttons) {
  if (buttons == 0) {
    g_opt.slider_drag = -1;
    return 0;
  }
  if (buttons < 0) {
    if (g_opt.slider_drag < 0) return 0;
    const int v = x < 56 ? 0 : x > 274 ? 100 : (100 * x - 5500) / 220;
    volume(static_cast<u32>(g_opt.slider_drag), v);
    return 0;
  }
  // A press during a capture cancels it and does nothing else, so it cannot also pick the row
  // beneath.
  if (g_opt.capturing) {
    end_capture();
    return 0;
  }
  const int bottom = g_opt.page == kVideo ? 195 : 211;
  if (x < 20 || x > 305 || y < 54 || y > bottom) return 0;
  // Turns the screen position into an unscrolled row position: y = 100 with a scroll of 64 gives
  // 164, inside Controls row 1 (150 to 210).
  const int sy = y + scroll_px();
  for (int i = 0; i < kItemCount[g_opt.page]; ++i) {
    const row r = row_of(g_opt.page, i);
    if (sy < r.top || sy >= r.top + r.height) continue;
    g_opt.selection = i;
    if (g_opt.page == kControls && i < 8) {
      g_opt.binding_column = x > 173 ? 1 : 0;
      start_capture();
      return 0;
    }
    // Only the lower part of the row, around the bar, sets the level directly; a press on the
    // label falls through to activate and adds 5.
    if (g_opt.page == kAudio && i < 3 && x > 54 && sy > r.top + 4 + 23) {
      volume(static_cast<u32>(i), volume_at(x));
      g_opt.slider_drag = i;
      return 0;
    }
    return activate(1);
  }
  return 0;
}

void tov_options_render() {
  const tov_game_links& l = links();
  // Loaded on the first frame after opening, and again after tov_options_end has released it.
  if (!g_opt.hand.block) load_hand();
  call(l.static_backdrop, {});
  draw_text(110, 16, kHeadings[g_opt.page], 0x10000, 0xFFFFFF, false);

  const int y0 = 50, y1 = g_opt.page == kVideo ? 182 : 197;
  tov_graphics_menu_clip_begin(y0, y1);
  // Scroll so that the selected row stays inside the band, easing a quarter of the way a frame.
  const row sel = row_of(g_opt.page, g_opt.selection);
  // The target moves only when the selected row would leave the band. Controls row 3 spans 278 to
  // 338, so from target 0 with y1 = 197 it becomes 338 - 197 = 141.
  int target = g_opt.scroll_target >> 16;
  if (sel.top - target < y0 + 4) target = sel.top - y0 - 4;
  if (sel.top + sel.height - target > y1) target = sel.top + sel.height - y1;
  target = std::max(target, 0);
  g_opt.scroll_target = target << 16;
  g_opt.scroll_position += (g_opt.scroll_target - g_opt.scroll_position) / 4;
  // Integer division would stop the easing just short, so the last pixel is closed in one step.
  if (std::abs(g_opt.scroll_target - g_opt.scroll_position) < 0x10000)
    g_opt.scroll_position = g_opt.scroll_target;
  ++g_opt.scroll_tick;
  const int scroll = scroll_px();
  if (g_opt.page == kControls) {
    draw_text(30, 62 - scroll, "Gameplay", 0x8000, 0xC0C0C0, false);
    draw_text(30, 474 - scroll, "Menus", 0x8000, 0xC0C0C0, false);
  }
  for (int i = 0; i < kItemCount[g_opt.page]; ++i) {
    const row r = row_of(g_opt.page, i);
    const int y = r.top - scroll;
    if (y + r.height < y0 || y > y1) continue;
    draw_text(30, y + 4, item_label(g_opt.page, i), 0x10000, i == g_opt.selection ? 0xFFFF40 : 0xFFFFFF,
              i == g_opt.selection);
    draw_values(i, y, y0, y1);
  }
  // The footer and the hand are drawn after the band ends; the footer at y = 212 would otherwise
  // be cut away.
  tov_graphics_menu_clip_end();
  if (const char* text = footer()) draw_text(20, 212, text, 0x8000, 0xFFFFFF, false);

  // Uses the same scroll as the rows, so the hand stays beside the selected label while the page
  // moves.
  call(l.hand_draw, {g_opt.hand_sprite, fixed(12), fixed(sel.top - scroll + 8)});
  // The queued sprites and text must be drawn before the presents show the frame.
  call(l.chain_flush, {1});
  call(l.screen_present, {1});
  call(l.game_present, {});
  // The mask wraps the phase to 0 after 0x7FFF0000, keeping the top bit clear.
  g_opt.wave_phase = (g_opt.wave_phase + 0x10000) & 0x7FFFFFFF;
}

void tov_options_end() {
  end_capture();
  release_hand();
  if (g_opt.music_test) wr32(links().stream_request, kTitleTrack);
  g_opt.music_test = 0;
  const tov_options_video& v = g_options_video;
  // Compares with the size at opening, so stepping through the list and back to the start costs no
  // resize.
  if (v.ready && (v.width != g_opt.begin_width || v.height != g_opt.begin_height)) {
    if (tov_graphics_resize(static_cast<int>(v.width), static_cast<int>(v.height)) != 0)
      hle_fatal("Options: render resolution change failed");
  }
}
