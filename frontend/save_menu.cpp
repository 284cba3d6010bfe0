// The Video Deck save menu and the host's modal loop.
#include "frontend/save_menu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/game_links.h"
#include "frontend/options_menu.h"
#include "graphics/graphics_guest.h"
#include "graphics/renderer.h"
#include "hle/screen/screen.h"
#include "hle/user32/user32.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/input.h"
#include "runtime/kernel32_thread.h"
#include "runtime/machine.h"
#include "runtime/reset.h"
#include "runtime/services.h"

namespace {

// Runs the host's modal menu over the game: a grid of deck actions with its questions and
// messages, and the fades around it, which the Options menu shares. The game hooks prepare the
// shared state and call run_menu, which redraws, pumps the host and sleeps until result is no
// longer negative. Meanwhile the key and pointer filters take the machine, change the selection,
// question or message, and set that result. Deck changes go through the deck store. Until
// tov_save_init has succeeded, the hooks return without opening a menu.
constexpr u8 kArt[] = {
#include "save_art.inc"
};

constexpr u32 kPixels = kMenuWidth * kMenuHeight;
// After an 8-byte mark come 256 two-byte colours, so the base picture starts at 8 + 512 = 520,
// with one palette index per pixel.
constexpr u32 kArtPalette = 8;
constexpr u32 kArtBase = kArtPalette + 512;
constexpr u32 kArtPatches = kArtBase + kPixels;
constexpr u32 kArtLists = kArtPatches + 40;
static_assert(sizeof kArt > kArtLists, "the art holds its base picture and the patch offsets");

// Selections 0..8 are deck * 3 + column, so the cancel button takes the next number.
constexpr u32 kCancel = 9;
constexpr u32 kPhaseMs = 250;
constexpr u32 kRedrawMs = 33;
constexpr u32 kRoundSleepMs = 8;

enum : u32 {
  kVkEnter = 13,
  kVkEscape = 27,
  kVkSpace = 32,
  kVkLeft = 37,
  kVkUp = 38,
  kVkRight = 39,
  kVkDown = 40
};
enum : u32 { kVkC = 'C', kVkV = 'V', kVkX = 'X', kVkZ = 'Z' };
constexpr u32 kWindowClose = 0xFFFFFFFFu;

enum menu_mode : int { kModeDecks = 0, kModeNotice = 1, kModeOptions = 2 };
// kFading means that a menu is open but acts on nothing except a window close; the filters still
// swallow other input.
enum open_state : int { kClosed = 0, kDecksOpen = 1, kOptionsOpen = 2, kFading = 3 };
enum confirmation_kind : int { kNoQuestion = 0, kAskErase = 1, kAskReplaceCopy = 2, kAskReplaceManual = 3 };

// Glyph columns of 0..9 and A..Z, bit 0 the top row.
constexpr u8 kFont[36][5] = {
    {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00}, {0x42, 0x61, 0x51, 0x49, 0x46},
    {0x41, 0x49, 0x49, 0x49, 0x36}, {0x18, 0x14, 0x12, 0x7F, 0x10}, {0x27, 0x45, 0x45, 0x45, 0x39},
    {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03}, {0x36, 0x49, 0x49, 0x49, 0x36},
    {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x7E, 0x09, 0x09, 0x09, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36},
    {0x3E, 0x41, 0x41, 0x41, 0x22}, {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41},
    {0x7F, 0x09, 0x09, 0x09, 0x01}, {0x3E, 0x41, 0x49, 0x49, 0x7A}, {0x7F, 0x08, 0x08, 0x08, 0x7F},
    {0x00, 0x41, 0x7F, 0x41, 0x00}, {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41},
    {0x7F, 0x40, 0x40, 0x40, 0x40}, {0x7F, 0x02, 0x04, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F},
    {0x3E, 0x41, 0x41, 0x41, 0x3E}, {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E},
    {0x7F, 0x09, 0x19, 0x29, 0x46}, {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01},
    {0x3F, 0x40, 0x40, 0x40, 0x3F}, {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x3F, 0x40, 0x38, 0x40, 0x3F},
    {0x63, 0x14, 0x08, 0x14, 0x63}, {0x07, 0x08, 0x70, 0x08, 0x07}, {0x61, 0x51, 0x49, 0x45, 0x43},
};

struct save_menu_state {
  int initialized;
  // modal_close_requested is cleared when a menu starts and cuts its fades short; close_requested
  // outlives the menu, for tov_save_take_close_request to collect.
  int close_requested, modal_close_requested;
  int active_deck;
  void (*pump_host)();
  tov_deck_store store;
  u16* pixels;
  // Shared with the filters on the window thread: touched only with the machine held.
  int opened;
  int mode;
  // -1 keeps the loop running; 0 or more asks it to end and is the value tov_save_choose hands
  // back.
  int result;
  u32 selection;
  int copy_source;
  int confirmation;
  // The highlighted answer. Each question opens with it at 0, so a second press of the accept key
  // cancels instead of erasing or replacing.
  int yes;
  int notice_only;
  char message[256];
  // held follows the keys even while no menu is open; blocked marks keys that stay hidden from the
  // game after a menu closes, until they are released.
  u8 held[256], blocked[256];
};
save_menu_state g_save;

u32 (*g_menu_now)() = nullptr;
void (*g_menu_delay)(u32) = nullptr;

u32 menu_now() { return g_menu_now ? g_menu_now() : tov_host_ticks_ms(); }
void menu_delay(u32 ms) {
  if (g_menu_delay)
    g_menu_delay(ms);
  else
    tov_host_delay(ms);
}

// The buffer is freed before the wipe loses its pointer. Both deck fields then need -1, as zero
// would name the first deck.
void save_menu_forget() {
  std::free(g_save.pixels);
  g_save = {};
  g_save.active_deck = -1;
  g_save.copy_source = -1;
  g_menu_now = nullptr;
  g_menu_delay = nullptr;
}
TOV_ON_RESET(save_menu_forget);

constexpr char kDeckFile[] = "passwords.sav";

// The window thread's filters take the machine so that the loop never sees half a change.
struct machine_held {
  machine_held() { mach_enter(); }
  ~machine_held() { mach_leave(); }
  machine_held(const machine_held&) = delete;
  machine_held& operator=(const machine_held&) = delete;
};

// Copied bytewise because patch records can have odd lengths, which leaves later offsets
// unaligned.
u32 art_u32(u32 at) {
  u32 v;
  std::memcpy(&v, kArt + at, 4);
  return v;
}

// Turns a 15-bit colour with red in the low bits into 5-6-5 with red on top. Green's five bits
// fill the upper part of its six-bit field, so 0x7FFF becomes 0xFFDF.
u16 art_colour(u8 index) {
  u16 c;
  std::memcpy(&c, kArt + kArtPalette + 2 * index, 2);
  const u16 r = c & 31, g = (c >> 5) & 31, b = (c >> 10) & 31;
  return static_cast<u16>(r << 11 | g << 6 | b);
}

// --- drawing the picture ----------------------------------------------------------------------

void put(u16* px, int x, int y, u16 colour) {
  if (x >= 0 && y >= 0 && x < static_cast<int>(kMenuWidth) && y < static_cast<int>(kMenuHeight))
    px[y * kMenuWidth + x] = colour;
}

void glyph(u16* px, int x, int y, char ch, u16 colour) {
  int index;
  if (ch >= '0' && ch <= '9')
    index = ch - '0';
  else if (ch >= 'A' && ch <= 'Z')
    index = 10 + ch - 'A';
  else
    return;
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 7; ++r)
      if (kFont[index][c] >> r & 1) put(px, x + c, y + r, colour);
}

// Draws in cells 6 wide and 9 high, wraps at the right edge and drops what falls too low. From y
// 211 three lines fit, at 211, 220 and 229, as the next would be 238.
void text(u16* px, int x0, int y0, const char* s, u16 colour) {
  int x = x0, y = y0;
  for (; *s; ++s) {
    if (*s == '\n' || x > 302) {
      x = x0;
      y += 9;
      if (y > 231) return;
      if (*s == '\n') continue;
    }
    glyph(px, x, y, *s, colour);
    x += 6;
  }
}

void fill(u16* px, int x0, int y0, int x1, int y1, u16 colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) put(px, x, y, colour);
}

// The level count, its last digit at x 139..143, rows stretched to 11: bits 0, 1, 3 and 5 two
// rows tall, 2, 4 and 6 one.
void draw_count(u16* px, int y, u32 count) {
  static constexpr int kRowOf[7] = {0, 2, 4, 5, 7, 8, 10};
  static constexpr int kTall[7] = {2, 2, 1, 2, 1, 2, 1};
  char digits[12];
  const int n = std::snprintf(digits, sizeof digits, "%u", count);
  for (int i = 0; i < n; ++i) {
    // Right-aligned: for 12 the 1 goes to x 133 and the 2 to x 139.
    const int x = 139 - 6 * (n - 1 - i);
    const u8* g = kFont[digits[i] - '0'];
    for (int c = 0; c < 5; ++c)
      for (int b = 0; b < 7; ++b)
        if (g[c] >> b & 1)
          for (int t = 0; t < kTall[b]; ++t) put(px, x + c, y + 1 + kRowOf[b] + t, 0x1040);
  }
}

// Rebuilds the whole picture each time: base art, the patch for the selection, the level counts,
// then the text panel. Starting from the base removes the previous highlight without having to
// undo it.
void render(u16* px) {
  if (std::memcmp(kArt, "TOVART1", 8) != 0) hle_fatal("invalid embedded save menu");
  for (u32 i = 0; i < kPixels; ++i) px[i] = art_colour(kArt[kArtBase + i]);
  const u32 sel = std::min(g_save.selection, kCancel);
  u32 at = art_u32(kArtPatches + 4 * sel);
  if (at < kArtLists || at > sizeof kArt - 4) hle_fatal("invalid embedded save menu");
  // A record is a 4-byte first pixel, a 2-byte run length and that many palette indices; a first
  // pixel of 0xFFFFFFFF ends the list. Each read is checked against the end of the art beforehand.
  for (;;) {
    if (at + 4 > sizeof kArt) hle_fatal("invalid save menu patch");
    const u32 first = art_u32(at);
    if (first == 0xFFFFFFFFu) break;
    if (at + 6 > sizeof kArt) hle_fatal("invalid save menu patch");
    u16 count;
    std::memcpy(&count, kArt + at + 4, 2);
    at += 6;
    // first is tested alone before the sum, which keeps first + count from wrapping.
    if (first >= kPixels || first + count > kPixels || at + count > sizeof kArt)
      hle_fatal("invalid save menu patch bounds");
    for (u32 i = 0; i < count; ++i) px[first + i] = art_colour(kArt[at + i]);
    at += count;
  }
  static constexpr int kCountRows[kDecks] = {52, 97, 135};
  for (u32 d = 0; d < kDecks; ++d) {
    const int y = kCountRows[d];
    for (int r = 0; r < 13; ++r) {
      const u16 c = px[(y + r) * kMenuWidth + 129];
      for (int x = 132; x <= 148; ++x) px[(y + r) * kMenuWidth + x] = c;
    }
    draw_count(px, y, tov_password_levels(g_save.store.slots[d].bytes));
  }
  if (!g_save.message[0] && !g_save.confirmation && g_save.copy_source < 0) return;
  // The panel is shared: a message hides a question, and a question hides the copy prompt.
  // activate and go_back handle them in the same order, so a key acts on what is shown.
  fill(px, 12, 208, 307, 235, 0x0841);
  if (g_save.message[0]) {
    char upper[sizeof g_save.message];
    for (size_t i = 0; i < sizeof upper; ++i)
      upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(g_save.message[i])));
    upper[sizeof upper - 1] = 0;
    text(px, 18, 211, upper, 0xFFFF);
  } else if (g_save.confirmation) {
    static constexpr const char* kQuestions[4] = {"", "ERASE THIS DECK", "REPLACE DESTINATION DECK",
                                                  "REPLACE DECK WITH MANUAL PASSWORD"};
    text(px, 18, 211, kQuestions[g_save.confirmation], 0xFFFF);
    text(px, 65, 224, "CANCEL", 0xF5C8);
    text(px, 190, 224, "YES", 0xF5C8);
    if (g_save.yes)
      fill(px, 188, 222, 188 + 21, 222, 0xFFFF);
    else
      fill(px, 63, 222, 63 + 39, 222, 0xFFFF);
  } else {
    text(px, 18, 211, "CHOOSE DESTINATION DECK", 0xF5C8);
    text(px, 18, 223, "X CONFIRM   C CANCEL", 0xFFFF);
  }
}

u16 shade565(u16 p, u32 b) {
  const u32 r = (p >> 11) * b / 255, g = ((p >> 5) & 63) * b / 255, bl = (p & 31) * b / 255;
  return static_cast<u16>(r << 11 | g << 5 | bl);
}

void present_menu(u32 brightness) {
  // The Options menu draws its own frame, so the brightness is set around its drawing and put back
  // to 255 for whatever follows.
  if (g_save.mode == kModeOptions) {
    tov_graphics_frame_shade(brightness);
    tov_options_render();
    tov_graphics_frame_shade(255);
    return;
  }
  render(g_save.pixels);
  tov_save_present_picture(g_save.pixels, brightness);
}

// --- the menu's actions -----------------------------------------------------------------------

void show_failure() {
  std::snprintf(g_save.message, sizeof g_save.message, "SAVE FAILED\n%.110s\nPRESS X TO RETURN",
                g_save.store.error);
}

void dismiss_message() {
  g_save.message[0] = 0;
  if (g_save.notice_only) g_save.result = 0;
}

// The first byte is enough, because the store loads a slot that starts with zero only if all of it
// is zero.
bool deck_used(u32 deck) { return g_save.store.slots[deck].bytes[0] != 0; }

// Chooses typing a password by hand for the selected row's deck, whichever column is selected.
// Nothing is erased here: a used deck keeps its old password until tov_save_checkpoint stores a
// new one.
void manual_password() {
  if (g_save.copy_source >= 0 || g_save.selection >= kCancel) return;
  const u32 deck = g_save.selection / 3;
  if (deck_used(deck)) {
    g_save.confirmation = kAskReplaceManual;
    g_save.yes = 0;
    return;
  }
  g_save.active_deck = static_cast<int>(deck);
  g_save.result = 2;
}

// Works in layers: message, question, cancel button, copy destination, then the grid's columns for
// use, erase and copy. Each layer returns, so the press that dismisses a message does not also act
// on the row beneath.
void activate() {
  if (g_save.message[0]) {
    dismiss_message();
    return;
  }
  const u32 deck = g_save.selection / 3, column = g_save.selection % 3;
  if (g_save.confirmation) {
    const int kind = g_save.confirmation;
    // The question closes whatever the answer. Declining a copy keeps copy_source, so the player
    // goes on choosing a destination.
    g_save.confirmation = kNoQuestion;
    if (!g_save.yes) return;
    if (kind == kAskErase) {
      if (tov_save_store_erase(&g_save.store, deck) != 0) show_failure();
    } else if (kind == kAskReplaceCopy) {
      const u32 from = static_cast<u32>(g_save.copy_source);
      g_save.copy_source = -1;
      if (tov_save_store_copy(&g_save.store, from, deck) != 0) show_failure();
    } else {
      g_save.active_deck = static_cast<int>(deck);
      g_save.result = 2;
    }
    return;
  }
  // Also reached while a destination is being chosen, where it leaves the whole menu; the back
  // keys would only end the copy.
  if (g_save.selection == kCancel) {
    g_save.result = 0;
    return;
  }
  if (g_save.copy_source >= 0) {
    if (static_cast<int>(deck) == g_save.copy_source) return;
    if (deck_used(deck)) {
      g_save.confirmation = kAskReplaceCopy;
      g_save.yes = 0;
      return;
    }
    const u32 from = static_cast<u32>(g_save.copy_source);
    g_save.copy_source = -1;
    if (tov_save_store_copy(&g_save.store, from, deck) != 0) show_failure();
    return;
  }
  if (column == 0) {
    g_save.active_deck = static_cast<int>(deck);
    // The whole nine-byte span is checked before the host pointer is used. An empty deck copies
    // zeros and still gives result 1.
    const u32 buffer = g_game_links.password_buffer;
    if (!guest_span_ok(buffer, kPasswordBytes))
      hle_fatal("password buffer 0x%08X is not in guest memory", buffer);
    std::memcpy(guest_host(buffer), g_save.store.slots[deck].bytes, kPasswordBytes);
    g_save.result = 1;
    return;
  }
  if (!deck_used(deck)) {
    std::snprintf(g_save.message, sizeof g_save.message, "THIS DECK IS EMPTY\nPRESS X TO RETURN");
    return;
  }
  if (column == 2) {
    g_save.copy_source = static_cast<int>(deck);
  } else {
    g_save.confirmation = kAskErase;
    g_save.yes = 0;
  }
}

void go_back() {
  if (g_save.message[0])
    dismiss_message();
  else if (g_save.confirmation)
    g_save.confirmation = kNoQuestion;
  else if (g_save.copy_source >= 0)
    g_save.copy_source = -1;
  else
    g_save.result = 0;
}

void arrow(u32 vk) {
  if (g_save.confirmation) {
    g_save.yes = !g_save.yes;
    return;
  }
  const u32 sel = g_save.selection;
  if (vk == kVkUp) {
    g_save.selection = sel == kCancel ? 6 : sel < 3 ? kCancel : sel - 3;
  } else if (vk == kVkDown) {
    g_save.selection = sel == kCancel ? 0 : sel >= 6 ? kCancel : sel + 3;
  } else if (sel != kCancel) {
    // Adding 2 modulo 3 steps left without going below zero: left from selection 3 gives column 2,
    // so selection 5.
    const u32 column = (sel % 3 + (vk == kVkRight ? 1 : 2)) % 3;
    g_save.selection = sel / 3 * 3 + column;
  }
}

void deck_key(u32 vk) {
  switch (vk) {
    case kVkEnter:
    case kVkSpace:
    case kVkX:
      activate();
      return;
    case kVkEscape:
    case kVkC:
    case kVkZ:
      go_back();
      return;
    default:
      break;
  }
  if (g_save.message[0]) return;
  if (vk >= kVkLeft && vk <= kVkDown) {
    arrow(vk);
  } else if (vk == kVkV && !g_save.confirmation) {
    manual_password();
  }
}

// A press in the 320x240 picture's coordinates.
void deck_click(int x, int y) {
  if (g_save.message[0]) {
    dismiss_message();
    return;
  }
  if (g_save.confirmation) {
    if (y < 220) return;
    if (x >= 40 && x <= 129)
      g_save.yes = 0;
    else if (x >= 170 && x <= 239)
      g_save.yes = 1;
    else
      return;
    activate();
    return;
  }
  // The bottom strip means manual entry for the deck already selected, so it does nothing while
  // cancel is selected or a copy is pending.
  if (y >= 220) {
    if (x >= 12 && x <= 308) manual_password();
    return;
  }
  if (x >= 225 && x <= 277 && y >= 160 && y <= 192) {
    g_save.selection = kCancel;
    activate();
    return;
  }
  static constexpr int kRows[kDecks][2] = {{29, 74}, {75, 114}, {115, 150}};
  static constexpr int kColumns[3][2] = {{175, 210}, {211, 251}, {252, 295}};
  for (u32 d = 0; d < kDecks; ++d) {
    if (y < kRows[d][0] || y > kRows[d][1]) continue;
    for (u32 c = 0; c < 3; ++c) {
      if (x < kColumns[c][0] || x > kColumns[c][1]) continue;
      g_save.selection = d * 3 + c;
      activate();
      return;
    }
  }
}

tov_renderer_rect picture_box(const tov_renderer_framebuffer& fb) {
  tov_renderer_rect box{};
  tov_renderer_fit(&box, fb.width, fb.height, kMenuWidth, kMenuHeight);
  return box;
}

int save_pointer(int x, int y, int button) {
  machine_held hold;
  if (g_save.opened == kClosed) return 0;
  if (g_save.opened == kFading) return 1;
  if (g_save.mode == kModeOptions) {
    if (tov_graphics_screen_point(&x, &y) && tov_options_pointer_event(x, y, button)) g_save.result = 0;
    return 1;
  }
  if (button <= 0) return 1;
  tov_renderer_framebuffer fb{};
  if (tov_renderer_frame(&fb) != 0 || fb.width == 0) hle_fatal("save menu pointer target unavailable");
  const tov_renderer_rect box = picture_box(fb);
  if (x < box.x || y < box.y || x >= box.x + box.width || y >= box.y + box.height) return 1;
  // The far edges were excluded above, so the results stay within 0..319 and 0..239. In a box 640
  // wide starting at 0, x 350 becomes 175, the left edge of the first column.
  deck_click(static_cast<int>(static_cast<i64>(x - box.x) * kMenuWidth / box.width),
             static_cast<int>(static_cast<i64>(y - box.y) * kMenuHeight / box.height));
  return 1;
}

// --- the modal loop ---------------------------------------------------------------------------

void sleep_released(u32 ms) {
  hle_block_begin();
  menu_delay(ms);
  hle_block_end();
}

// Runs one menu to its result. Phase 0 fades the game out, 1 fades the menu in, 2 is interactive,
// 3 fades the menu out and 4 fades the game back in; a notice starts at 2 and has no fades.
// Selection, question and message are not reset here, so callers set them first.
int run_menu(int mode) {
  if (mode != kModeOptions && !g_save.pixels) {
    g_save.pixels = static_cast<u16*>(std::malloc(kPixels * sizeof(u16)));
    if (!g_save.pixels) hle_fatal("cannot allocate save menu framebuffer");
  }
  g_save.mode = mode;
  g_save.opened = mode == kModeNotice ? kDecksOpen : kFading;
  g_save.modal_close_requested = 0;
  g_save.notice_only = mode == kModeNotice;
  g_save.result = -1;
  // The filter swallows the real releases while the menu is open, so each held key gets a key-up
  // here; otherwise the game could go on seeing it pressed.
  for (u32 k = 0; k < 256; ++k)
    if (g_save.held[k]) hle_input_key(0, k, 0);
  std::fputs(mode == kModeOptions ? "[options] Options menu opened\n" : "[saves] Video Deck menu opened\n",
             stderr);
  const bool fades = mode != kModeNotice;
  if (fades) tov_graphics_fade_capture();
  int phase = fades ? 0 : 2;
  u32 phase_start = menu_now();
  u32 last_draw = 0;
  bool drawn = false;
  int remembered = -1;
  int result;
  for (;;) {
    const int r = g_save.result;
    if (r >= 0) {
      // A result from the interactive phase is put aside and result returns to -1, so the loop
      // lives on for the fade-out. A window close skips this and leaves at once, whatever the
      // phase.
      if (phase == 2 && fades && !g_save.modal_close_requested) {
        remembered = r;
        g_save.result = -1;
        g_save.opened = kFading;
        phase = 3;
        phase_start = menu_now();
      } else {
        result = r;
        break;
      }
    }
    const u32 now = menu_now();
    // Unsigned subtraction gives the right span even when the millisecond clock wraps.
    const u32 t = std::min(now - phase_start, kPhaseMs);
    if (!drawn || now - last_draw >= kRedrawMs) {
      drawn = true;
      last_draw = now;
      // 63750 is 255 * 250, so the two ramps mirror each other: at t = 100, up is 102 and down is
      // 153.
      const u32 up = 255 * t / kPhaseMs, down = (63750 - 255 * t) / kPhaseMs;
      switch (phase) {
        case 0:
          tov_graphics_fade_present(down);
          break;
        case 1:
          present_menu(up);
          break;
        case 2:
          present_menu(255);
          break;
        case 3:
          present_menu(down);
          break;
        default:
          tov_graphics_fade_present(up);
          break;
      }
    }
    if (t == kPhaseMs && phase != 2) {
      phase_start = now;
      if (phase == 0) {
        phase = 1;
      } else if (phase == 1) {
        g_save.opened = mode == kModeOptions ? kOptionsOpen : kDecksOpen;
        phase = 2;
      } else if (phase == 3) {
        // Result 0 brings the game's picture back through phase 4. Results 1 and 2 leave right
        // after the fade-out, and 1 also asks for black to be held.
        if (remembered == 1) tov_graphics_hold_black(1);
        if (remembered != 0) {
          result = remembered;
          break;
        }
        phase = 4;
      } else {
        // The next round finds this result in phase 4, where it ends the loop.
        g_save.result = 0;
        continue;
      }
    }
    if (g_save.pump_host) g_save.pump_host();
    sleep_released(kRoundSleepMs);
  }
  if (fades) tov_graphics_fade_release();
  // Keys still down stay blocked until released, so the press that chose a row does not also reach
  // the game.
  for (u32 k = 0; k < 256; ++k) g_save.blocked[k] |= g_save.held[k];
  g_save.opened = kClosed;
  std::free(g_save.pixels);
  g_save.pixels = nullptr;
  return result;
}

}  // namespace

int tov_save_init(const char* settings_path, void (*pump)()) {
  const char* slash = std::strrchr(settings_path, '/');
  const char* back = std::strrchr(settings_path, '\\');
  // Whichever separator comes last ends the directory: conf/a.ini gives conf/passwords.sav. With
  // no separator dir is 0, and the deck file is looked up in the current directory.
  if (back && (!slash || back > slash)) slash = back;
  const size_t dir = slash ? static_cast<size_t>(slash - settings_path) + 1 : 0;
  if (dir + 15 > 4096) {
    std::fputs("[saves] save path is too long\n", stderr);
    return -1;
  }
  char path[4096];
  std::snprintf(path, sizeof path, "%.*s%s", static_cast<int>(dir), settings_path, kDeckFile);
  // The filters are installed only after the store has opened, so a failure leaves the input hooks
  // as they were.
  if (tov_save_store_open(&g_save.store, path) != 0) return -1;
  g_save.pump_host = pump;
  g_save.initialized = 1;
  g_save.close_requested = g_save.modal_close_requested = 0;
  g_save.active_deck = -1;
  std::memset(g_save.held, 0, sizeof g_save.held);
  std::memset(g_save.blocked, 0, sizeof g_save.blocked);
  tov_input_key_filter = tov_save_key;
  tov_input_pointer_filter = save_pointer;
  std::fprintf(stderr, "[saves] three password decks: %s\n", path);
  return 0;
}

void tov_save_shutdown() {
  g_save.initialized = 0;
  g_save.close_requested = g_save.modal_close_requested = 0;
  if (tov_input_key_filter == tov_save_key) tov_input_key_filter = nullptr;
  if (tov_input_pointer_filter == save_pointer) tov_input_pointer_filter = nullptr;
  std::free(g_save.pixels);
  g_save.pixels = nullptr;
}

tov_deck_store* tov_save_store() { return &g_save.store; }
int tov_save_active_deck() { return g_save.active_deck; }

// Without a successful tov_save_init this answers 1 at once and leaves the password buffer
// untouched.
int tov_save_choose() {
  if (!g_save.initialized) return 1;
  g_save.yes = 0;
  g_save.confirmation = kNoQuestion;
  g_save.copy_source = -1;
  g_save.message[0] = 0;
  g_save.selection = static_cast<u32>(g_save.active_deck >= 0 ? g_save.active_deck : 0) * 3;
  return run_menu(kModeDecks);
}

void tov_save_options() {
  if (!g_save.initialized) return;
  tov_options_begin();
  run_menu(kModeOptions);
  tov_options_end();
  // run_menu clears this flag at its start, so a set flag comes from the menu just closed. The
  // exit waits until tov_options_end has run.
  if (g_save.modal_close_requested) hle_exit(0);
}

// Writes only when the password differs from the deck's. A failed write is shown as a notice,
// after which the game goes on with the deck unchanged.
void tov_save_checkpoint(u32 password) {
  if (!g_save.initialized) return;
  if (g_save.active_deck < 0) hle_fatal("password earned without a selected Video Deck");
  if (!guest_span_ok(password, kPasswordBytes)) hle_fatal("retail encoder produced an invalid password");
  u8 bytes[kPasswordBytes];
  std::memcpy(bytes, guest_host(password), kPasswordBytes);
  if (!tov_password_valid(bytes)) hle_fatal("retail encoder produced an invalid password");
  const u32 deck = static_cast<u32>(g_save.active_deck);
  if (std::memcmp(bytes, g_save.store.slots[deck].bytes, kPasswordBytes) == 0) return;
  if (tov_save_store_write(&g_save.store, deck, bytes) != 0) {
    // Old menu state is cleared and the message set before run_menu, which shows them as it finds
    // them.
    g_save.selection = deck * 3;
    g_save.confirmation = kNoQuestion;
    g_save.copy_source = -1;
    show_failure();
    run_menu(kModeNotice);
    return;
  }
  std::fprintf(stderr, "[saves] checkpoint saved to deck %d (%u levels)\n", g_save.active_deck + 1,
               tov_password_levels(bytes));
}

int tov_save_menu_open() { return g_save.opened == kDecksOpen; }
int tov_save_modal_open() { return g_save.opened != kClosed; }

int tov_save_take_close_request() {
  const int r = g_save.close_requested;
  g_save.close_requested = 0;
  return r;
}

int tov_save_key(int down, u32 vk, u32 /*scan*/) {
  machine_held hold;
  // With no menu open, keys are recorded and pass to the game unless blocked. The release that
  // lifts a block is swallowed too, because the flag is read before it is cleared.
  if (g_save.opened == kClosed) {
    if (vk >= 256) return 0;
    g_save.held[vk] = down ? 1 : 0;
    const int swallowed = g_save.blocked[vk];
    if (!down) g_save.blocked[vk] = 0;
    return swallowed;
  }
  if (vk == kWindowClose) {
    g_save.close_requested = g_save.modal_close_requested = 1;
    if (g_save.mode == kModeOptions) tov_options_key(kWindowClose);
    g_save.result = 0;
    return 1;
  }
  if (vk >= 256) return 1;
  // The old state is read before it is overwritten. A key held since before the menu opened counts
  // as a repeat, so it does nothing until it is pressed afresh.
  const bool repeat = down && g_save.held[vk];
  g_save.held[vk] = down ? 1 : 0;
  if (!down || repeat || g_save.opened == kFading) return 1;
  if (g_save.mode == kModeOptions) {
    if (tov_options_key(vk)) g_save.result = 0;
    return 1;
  }
  deck_key(vk);
  return 1;
}

void tov_save_set_clock(u32 (*now_ms)(), void (*delay_ms)(u32 ms)) {
  g_menu_now = now_ms;
  g_menu_delay = delay_ms;
}

void tov_save_present_picture(const u16* pixels, u32 brightness) {
  if (tov_graphics_gpu_owned()) {
    if (brightness >= 255) {
      tov_graphics_movie(pixels, kMenuWidth, kMenuHeight, kMenuWidth * 2);
      return;
    }
    static u16 shaded[kPixels];
    for (u32 i = 0; i < kPixels; ++i) shaded[i] = shade565(pixels[i], brightness);
    tov_graphics_movie(shaded, kMenuWidth, kMenuHeight, kMenuWidth * 2);
    return;
  }
  tov_renderer_framebuffer fb{};
  if (tov_renderer_frame(&fb) != 0 || !fb.pixels) hle_fatal("save menu framebuffer unavailable");
  const tov_renderer_rect box = picture_box(fb);
  // The source column for each output column is worked out once and reused for every row; in a box
  // 640 wide, output 100 takes source 50.
  static u32 columns[kRendererMaxAxis];
  for (i32 x = 0; x < box.width; ++x)
    columns[x] = static_cast<u32>(static_cast<u64>(x) * kMenuWidth / box.width);
  u8* base = reinterpret_cast<u8*>(fb.pixels);
  for (u32 y = 0; y < fb.height; ++y) {
    u16* row = reinterpret_cast<u16*>(base + static_cast<size_t>(y) * fb.pitch);
    // Signed, so rows above the box come out negative and are cleared like those below it.
    const i32 ry = static_cast<i32>(y) - box.y;
    if (ry < 0 || ry >= box.height) {
      std::memset(row, 0, fb.width * sizeof(u16));
      continue;
    }
    const u16* src =
        pixels + static_cast<size_t>(static_cast<u64>(ry) * kMenuHeight / box.height) * kMenuWidth;
    // The borders are cleared on every call, so nothing of an earlier picture stays beside the
    // menu.
    std::memset(row, 0, static_cast<size_t>(box.x) * sizeof(u16));
    u16* out = row + box.x;
    if (brightness >= 255) {
      for (i32 x = 0; x < box.width; ++x) out[x] = src[columns[x]];
    } else {
      for (i32 x = 0; x < box.width; ++x) out[x] = shade565(src[columns[x]], brightness);
    }
    const u32 right = static_cast<u32>(box.x + box.width);
    std::memset(row + right, 0, (fb.width - right) * sizeof(u16));
  }
  if (tov_renderer_commit() != 0) hle_fatal("save menu presentation: %s", tov_renderer_error());
}

const u8* tov_save_art(u32* size) {
  *size = sizeof kArt;
  return kArt;
}
