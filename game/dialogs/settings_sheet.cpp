// The game's four-page settings sheet (display, sound, joystick, keyboard): the pages edit a
// pending copy of the settings, and the copy is written back and applied when the sheet returns.
#include <cstddef>
#include <cstdio>

#include "game/dialogs/dialogs.h"
#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/input.h"
#include "game/platform/settings.h"
#include "game/platform/sound.h"
#include "game/platform/ui_strings.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/win32_constants.h"
#include "runtime/win32_records.h"

namespace {

// Runs a property sheet of four pages that edit the display, sound, joystick and keyboard
// settings. settings_sheet_run copies the live values into pending words, blocks in PropertySheetA
// while the page procedures work on them, then writes them back and applies them. A page shows its
// values when it becomes active and reads its controls back or drops its picture when it is left
// or applied. Button masks and key codes skip the pending copy and change in their tables at once,
// and volume changes are applied immediately.
constexpr u32 kPsnSetActive = static_cast<u32>(-200), kPsnKillActive = static_cast<u32>(-201);
// Notification codes are negative; they are held as u32 to compare with the code word read from
// the message record, so -200 is 0xFFFFFF38.
constexpr u32 kPsnApply = static_cast<u32>(-202), kPsnHelp = static_cast<u32>(-205);
constexpr u32 kHelpContext = 1;
constexpr u32 kTbmGetPos = 0x400, kTbmSetPos = 0x405, kTbmSetRange = 0x406;
constexpr u32 kPageFlags = 0x28, kSheetFlags = 0x288, kTitleBytes = 32, kCaptionBytes = 128;
constexpr u32 kPages = 4, kJoystickButtons = 4;
// The name text takes the first 20 bytes of a binding record and must not grow, because the
// joystick mask starts at +20.
constexpr u32 kNameBytes = 20;
constexpr u32 kKeyNameSlot = 0x4A55DC;  // the game's import of the key-name text routine

// Which page does what: template, title string, procedure, picture (bitmap, control; 0 none),
// help context.
struct page_info {
  u32 template_id, title_id, procedure, bitmap, picture_control, help_context;
};
// Only the display page's picture and help context are known; the other pages show none.
constexpr page_info kPageInfo[kPages] = {
    {111, 7, kSettingsPageDisplayProc, 119, 1045, 101},
    {110, 8, kSettingsPageSoundProc, 0, 0, 0},
    {113, 9, kSettingsPageJoystickProc, 0, 0, 0},
    {112, 10, kSettingsPageKeysProc, 0, 0, 0},
};
// These index kPageInfo and also match the order in which the sheet receives its pages, so
// start_page uses the same numbers.
constexpr u32 kDisplayPage = 0, kSoundPage = 1, kJoystickPage = 2, kKeysPage = 3;

u32 binding_code_addr(u32 i) { return key_binding_at(i) + offsetof(key_binding, code); }
u32 binding_control(u32 i) { return rd32(key_binding_at(i) + offsetof(key_binding, control_id)); }
// Joystick records are 60 bytes apart and are read with the key_binding field offsets, so the
// name, code and control id sit where they do in a keyboard binding.
u32 joystick_record(u32 i) { return joystick_button_table + 60 * i; }
u32 joystick_mask_addr(u32 i) { return joystick_record(i) + offsetof(key_binding, code); }

// A null lparam gives 0, which matches none of the notification codes tested here.
u32 notify_code(u32 lparam) { return lparam != 0 ? rd32(lparam + offsetof(NMHDR, code)) : 0; }

void show_help(u32 context) {
  win32_call<"WinHelpA">(main_window.get(), help_file_path.addr, kHelpContext, context);
}

// Common steps: subclass the picture at WM_INITDIALOG, load it and clear the sheet's help
// button at activation, drop it on leaving.
void page_init(u32 page, u32 index) {
  const page_info& info = kPageInfo[index];
  // Pages without a picture leave dialog_saved_proc alone, so the single word is enough for the
  // one page that has one.
  if (info.picture_control == 0) return;
  const u32 control = win32_call<"GetDlgItem">(page, info.picture_control);
  dialog_saved_proc = win32_call<"SetWindowLongA">(control, GWL_WNDPROC, kDialogSubclassProc);
}

void page_activate(u32 page, u32 index) {
  const page_info& info = kPageInfo[index];
  // Loaded at each activation, because leaving the page deletes the bitmap and palette.
  if (info.bitmap != 0)
    dialog_bitmap = dialog_draw_bitmap(app_instance.get(), info.bitmap, dialog_palette.addr);
  const u32 sheet = win32_call<"GetParent">(page);
  const u32 style = win32_call<"GetWindowLongA">(sheet, GWL_EXSTYLE);
  // The style belongs to the sheet, the page's parent, and just this one bit is cleared; it is
  // what puts the question mark button in the title bar.
  win32_call<"SetWindowLongA">(sheet, GWL_EXSTYLE, style & ~WS_EX_CONTEXTHELP);
}

// The answer of the messages every page treats alike; false for the page's own.
bool page_common(u32 page, u32 index, u32 message, u32 wparam, u32 lparam, u32* result) {
  // Help arrives in two ways: WM_HELP from F1, and a notification from the sheet's Help button.
  // Page procedures call this helper first, so messages answered here never reach their own
  // switch.
  if (message == WM_HELP || (message == WM_NOTIFY && notify_code(lparam) == kPsnHelp)) {
    show_help(kPageInfo[index].help_context);
    *result = 1;
    return true;
  }
  return dialog_palette_message(page, message, wparam, result) != 0;
}

// Gives exactly 0 or 1; an indeterminate box counts as off.
u32 checked(u32 page, u32 id) { return win32_call<"IsDlgButtonChecked">(page, id) == BST_CHECKED ? 1 : 0; }
void set_check(u32 page, u32 id, u32 on) { win32_call<"CheckDlgButton">(page, id, on != 0 ? 1 : 0); }

// --- display page ---------------------------------------------------------------------------
constexpr u32 kDisplayFirst = 1017, kDisplayLast = 1020;

// Uses the first choice's caption as an argument of a format string and writes the result back to
// the same control. A second run would format the already formatted text, so the caller guards it
// with pending_pages_initialised.
void display_first_caption(u32 page) {
  const u32 mark = hle_scratch_mark();
  const u32 caption = hle_scratch(kCaptionBytes);
  const u32 other = hle_scratch(kCaptionBytes);
  const u32 out = hle_scratch(1024);
  const u32 args = hle_scratch(12);
  wr8(caption, 0);
  wr8(other, 0);
  win32_call<"GetDlgItemTextA">(page, kDisplayFirst, caption, kCaptionBytes);
  u32 format = display_caption_format_window;
  wr32(args, caption);
  // In mode 0 the arguments are the caption, width and height; otherwise they are the first and
  // last choices' captions, and the format string changes to match.
  if (display_mode.get() == 0) {
    wr32(args + 4, static_cast<u32>(window_width.get()));
    wr32(args + 8, static_cast<u32>(window_height.get()));
  } else {
    format = display_caption_format_full;
    win32_call<"GetDlgItemTextA">(page, kDisplayLast, other, kCaptionBytes);
    wr32(args + 4, other);
  }
  app_format_bounded(out, 1024, format, args);
  win32_call<"SetDlgItemTextA">(page, kDisplayFirst, out);
  hle_scratch_release(mark);
}

// The choice is an offset from the first radio button: 0 marks control 1017 and 2 marks 1019. It
// must stay within 0-3.
void display_mark(u32 page) {
  win32_call<"CheckRadioButton">(page, kDisplayFirst, kDisplayLast,
                                 kDisplayFirst + pending_display_choice.get());
}

// --- sound page -----------------------------------------------------------------------------
constexpr u32 kMusicBar = 1018, kEffectsBar = 1019, kVoiceBar = 1020;
// Control ids are unique within one page only: 1018-1020 are bars here but radio buttons on the
// display page.
constexpr u32 kEffectsBox = 1021, kVoiceBox = 1022, kMusicBox = 1023, kSoundDefaults = 1027;

// Ties the two controls of a sound kind to its pending words and to the function that makes a
// level audible. The words refer to guest memory, so they can be assigned through a const record.
struct sound_category {
  u32 bar, box;
  guest_word<u32> on, volume;
  void (*apply)(u32 level, u32 play_test);
};
// sound_defaults pairs its default volumes with these rows by position, so both lists must keep
// the order effects, voice, music.
const sound_category kCategories[3] = {
    {kEffectsBar, kEffectsBox, pending_effects_switch, pending_effects_volume, sound_set_effects_volume},
    {kVoiceBar, kVoiceBox, pending_voice_switch, pending_voice_volume, sound_set_voice_volume},
    {kMusicBar, kMusicBox, pending_music_switch, pending_music_volume, sound_set_music_volume},
};

// A bar shows 100 - volume: loud at the top.
void bar_set(u32 page, u32 bar, u32 volume) {
  // Volume must be 0-100, since the unsigned subtraction would wrap above that; 80 puts the thumb
  // at 20.
  win32_call<"SendDlgItemMessageA">(page, bar, kTbmSetPos, 1, 100 - volume);
}
// The inverse of bar_set, with the position capped first so the subtraction cannot wrap: 20 gives
// 80, and anything above 100 gives 0.
u32 bar_volume(u32 position) { return 100 - (position > 100 ? 100 : position); }

void sound_show(u32 page) {
  for (const sound_category& c : kCategories) {
    // The range is packed as maximum in the high word and minimum in the low: 0x64 is 100, so it
    // runs 0-100. It is set before the position, because a track bar limits the position to its
    // current range.
    win32_call<"SendDlgItemMessageA">(page, c.bar, kTbmSetRange, 1, 0x640000);
    bar_set(page, c.bar, c.volume.get());
    set_check(page, c.box, c.on.get());
  }
}

// Changes the pending words, the controls and the audible level together, so the page needs no
// separate refresh. The play_test argument is 0 here, unlike for changes made by hand.
void sound_defaults(u32 page) {
  constexpr u32 kDefault[3] = {100, 100, 80};
  for (int i = 0; i < 3; ++i) {
    const sound_category& c = kCategories[i];
    c.on = 1;
    c.volume = kDefault[i];
    set_check(page, c.box, 1);
    bar_set(page, c.bar, kDefault[i]);
    c.apply(kDefault[i], 0);
  }
}

// --- joystick page --------------------------------------------------------------------------
constexpr u32 kJoystickDefaults = 1016, kJoystickEnable = 1048, kJoystickProgram = 1026;

void joystick_show_entries(u32 page) {
  for (u32 i = 0; i < kJoystickButtons; ++i) {
    char name[kNameBytes];
    // Buttons are shown counting from 1: mask 4 has its lowest bit at 2 and reads 3.
    std::snprintf(name, sizeof name, "%u", settings_lowest_bit(rd32(joystick_mask_addr(i))) + 1);
    guest_copy_in(joystick_record(i), name, sizeof name);
    win32_call<"SetDlgItemTextA">(page, rd32(joystick_record(i) + offsetof(key_binding, control_id)),
                                  joystick_record(i));
  }
}

// Starts the program without waiting for it; a failed start is ignored.
void joystick_run_program() {
  const u32 mark = hle_scratch_mark();
  const u32 startup = hle_scratch(sizeof(STARTUPINFOA));
  const u32 info = hle_scratch(16);
  guest_write(startup, STARTUPINFOA{});
  for (u32 i = 0; i < 16; i += 4) wr32(info + i, 0);
  if (win32_call<"CreateProcessA">(0, joystick_program_command, 0, 0, 0, 0, 0, 0, startup, info) != 0) {
    // The first two words are the process and thread handles. Closing them does not end the
    // program, it only gives up the game's references.
    win32_call<"CloseHandle">(rd32(info));
    win32_call<"CloseHandle">(rd32(info + 4));
  }
  hle_scratch_release(mark);
}

// --- keyboard page --------------------------------------------------------------------------
void key_show(u32 page, u32 i) {
  const u32 name = key_binding_at(i);
  // The name text routine wants the key message's lParam: the scan word in the high half.
  recomp_icall(rd32(kKeyNameSlot), {rd32(binding_code_addr(i)), name, kNameBytes});
  win32_call<"SetDlgItemTextA">(page, binding_control(i), name);
}

bool key_accepted(u32 vk) {
  // The zero test comes before the match, so code 0 ends the list and is never accepted.
  for (u32 a = accepted_keys;; a += 4) {
    const u32 code = rd32(a);
    if (code == 0) return false;
    if (code == vk) return true;
  }
}

void subclass_entry(u32 page, u32 control, u32 procedure, u32 index) {
  const u32 window = win32_call<"GetDlgItem">(page, control);
  // The index is stored before the procedure is replaced, so the new procedure can find its
  // binding from its first message on.
  win32_call<"SetWindowLongA">(window, GWL_USERDATA, index);
  // Each call overwrites the same word, and both entry procedures forward through it, so the
  // subclassed entries must share one original window procedure.
  entry_saved_proc = win32_call<"SetWindowLongA">(window, GWL_WNDPROC, procedure);
}

}  // namespace

// Mask 8 gives 3. Zero returns 0 as mask 1 does; without that test the loop would never find a set
// bit and never end.
u32 settings_lowest_bit(u32 mask) {
  if (mask == 0) return 0;
  u32 i = 0;
  while ((mask & 1) == 0) {
    mask >>= 1;
    ++i;
  }
  return i;
}
RECOMP_STDCALL(0x406FD0, settings_lowest_bit);

// Loads the pending words, shows the sheet, then stores and applies them. The sheet's result is
// returned but not consulted, so the pending values are applied however it ends.
u32 settings_sheet_run(u32 start_page) {
  pending_display_reference = 0;
  pending_pages_initialised = 0;
  // Choice 0 means keep the current display, so a sheet whose display page is never opened changes
  // nothing there.
  pending_display_choice = 0;
  pending_effects_switch = option_effects.get();
  pending_voice_switch = option_voice.get();
  pending_music_switch = option_music.get();
  pending_effects_volume = effects_volume.get();
  pending_voice_volume = voice_volume.get();
  pending_music_volume = music_volume.get();
  // The capture word serves as the pending joystick id: the joystick page edits it and it is
  // copied back below.
  capture_joystick_id = joystick_id.get();

  const u32 mark = hle_scratch_mark();
  const u32 pages = hle_scratch(kPages * sizeof(PROPSHEETPAGEA));
  // One 32-byte slot for each page title and a fifth for the sheet's caption, which therefore
  // starts at offset 128.
  const u32 texts = hle_scratch((kPages + 1) * kTitleBytes);
  const u32 header = hle_scratch(sizeof(PROPSHEETHEADERA));
  for (u32 i = 0; i < kPages; ++i) {
    const u32 title = texts + kTitleBytes * i;
    // Left empty so that a string that fails to load shows as an empty title.
    wr8(title, 0);
    win32_call<"LoadStringA">(app_instance.get(), kPageInfo[i].title_id, title, kTitleBytes);
    PROPSHEETPAGEA p{};
    p.dwSize = sizeof p;
    p.dwFlags = kPageFlags;
    p.hInstance = app_instance.get();
    p.pszTemplate = kPageInfo[i].template_id;
    p.pszTitle = title;
    p.pfnDlgProc = kPageInfo[i].procedure;
    guest_write(pages + i * sizeof(PROPSHEETPAGEA), p);
  }
  const u32 caption = texts + kTitleBytes * kPages;
  wr8(caption, 0);
  win32_call<"LoadStringA">(app_instance.get(), 11, caption, kTitleBytes);
  PROPSHEETHEADERA h{};
  h.dwSize = sizeof h;
  h.dwFlags = kSheetFlags;
  h.hwndParent = main_window.get();
  h.hInstance = app_instance.get();
  h.pszCaption = caption;
  h.nPages = kPages;
  h.nStartPage = start_page;
  h.ppsp = pages;
  guest_write(header, h);
  // Blocks until the sheet closes, and the page procedures run inside this call. The scratch
  // records with the pages and titles must therefore stay allocated until it returns.
  const u32 result = win32_call<"PropertySheetA">(header);

  // A choice equal to the reference word is skipped, as is choice 0.
  const u32 choice = pending_display_choice.get(), reference = pending_display_reference.get();
  if (choice == 1 && reference != 1) display_size_window(320, 224);
  if (choice == 2 && reference != 2) display_size_window(640, 448);
  if (choice == 3 && reference != 3) display_set_mode(game_active.get() != 0 ? 2 : 1);

  // The live words change here for the first time, although the sound pages have already applied
  // levels while the user moved the bars.
  option_effects = pending_effects_switch.get();
  option_voice = pending_voice_switch.get();
  option_music = pending_music_switch.get();
  effects_volume = pending_effects_volume.get();
  voice_volume = pending_voice_volume.get();
  music_volume = pending_music_volume.get();
  joystick_id = capture_joystick_id.get();

  if (joystick_present.get() != 0) {
    // Zeroed first, so a joystick that is not there leaves no stale bytes to read.
    const u32 caps = hle_scratch(sizeof(JOYCAPSA));
    guest_write(caps, JOYCAPSA{});
    win32_call<"joyGetDevCapsA">(joystick_id.get(), caps, sizeof(JOYCAPSA));
    app_set_joystick_ranges(caps);
  }
  hle_scratch_release(mark);

  // Comes last, with the new switches and volumes already stored.
  sound_apply_settings();
  return result;
}
RECOMP_CDECL(0x406FE0, settings_sheet_run);

u32 settings_page_display_proc(u32 page, u32 message, u32 wparam, u32 lparam) {
  u32 result = 0;
  if (page_common(page, kDisplayPage, message, wparam, lparam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      page_init(page, kDisplayPage);
      return 1;
    case WM_COMMAND:
      // The last choice is recorded and marked at the click; the other choices are read from their
      // buttons when the page is left.
      if ((wparam & 0xFFFF) == kDisplayLast && (wparam >> 16) == BN_CLICKED) {
        pending_display_choice = 3;
        display_mark(page);
      }
      return 0;
    case WM_NOTIFY: {
      const u32 code = notify_code(lparam);
      if (code == kPsnSetActive) {
        page_activate(page, kDisplayPage);
        // Activation happens each time the user returns to the page, but the caption may be
        // formatted just once per sheet.
        if (pending_pages_initialised.get() == 0) {
          pending_pages_initialised = 1;
          display_first_caption(page);
        }
        display_mark(page);
      } else if (code == kPsnKillActive || code == kPsnApply) {
        dialog_delete_pictures();
        // The first button is 1017, so a check on 1019 stores 2. If no button is checked, the
        // earlier choice stands.
        for (u32 id = kDisplayFirst; id <= kDisplayLast; ++id)
          if (checked(page, id)) pending_display_choice = id - kDisplayFirst;
      }
      return 0;
    }
    default:
      return 0;
  }
}
RECOMP_STDCALL(kSettingsPageDisplayProc, settings_page_display_proc);

u32 settings_page_sound_proc(u32 page, u32 message, u32 wparam, u32 lparam) {
  u32 result = 0;
  if (page_common(page, kSoundPage, message, wparam, lparam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      page_init(page, kSoundPage);
      for (u32 id = 1049; id <= 1051; ++id) {
        // Each keeps its own previous procedure, so the entries' kept one is not overwritten.
        const u32 control = win32_call<"GetDlgItem">(page, id);
        // The old procedure must be read before the next call replaces it; read afterwards, it
        // would be the drawing procedure itself, which would then call itself forever.
        win32_call<"SetWindowLongA">(control, GWL_USERDATA,
                                     win32_call<"GetWindowLongA">(control, GWL_WNDPROC));
        win32_call<"SetWindowLongA">(control, GWL_WNDPROC, kSettingsPageDrawProc);
      }
      // Without a sound device the bars, boxes and defaults button are greyed, but the page still
      // opens and shows the stored values.
      if (sound_device.get() == 0) {
        for (u32 id = 1018; id <= 1023; ++id)
          win32_call<"EnableWindow">(win32_call<"GetDlgItem">(page, id), 0);
        win32_call<"EnableWindow">(win32_call<"GetDlgItem">(page, kSoundDefaults), 0);
      }
      return 1;
    case WM_COMMAND: {
      const u32 id = wparam & 0xFFFF;
      if (id == kSoundDefaults) {
        sound_defaults(page);
        return 0;
      }
      for (const sound_category& c : kCategories) {
        if (id != c.box) continue;
        c.on = checked(page, c.box);
        // Switching off applies level 0 but keeps the stored volume, so a sound at 60 goes to 0
        // and returns to 60 when the box is checked again.
        c.apply(c.on.get() != 0 ? c.volume.get() : 0, 1);
      }
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      // A null lparam means the scroll came from a window's own scroll bar and not from a control,
      // so there is no bar to look up.
      if (lparam == 0) return 0;
      const u32 id = win32_call<"GetDlgCtrlID">(lparam);
      for (const sound_category& c : kCategories) {
        if (id != c.bar) continue;
        const u32 volume = bar_volume(win32_call<"SendMessageA">(lparam, kTbmGetPos, 0, 0));
        c.volume = volume;
        // While the sound is switched off, moving its bar updates just the pending volume and
        // nothing is heard.
        if (c.on.get() != 0) c.apply(volume, 1);
      }
      return 0;
    }
    case WM_NOTIFY: {
      const u32 code = notify_code(lparam);
      if (code == kPsnSetActive) {
        page_activate(page, kSoundPage);
        sound_show(page);
      } else if (code == kPsnKillActive || code == kPsnApply) {
        dialog_delete_pictures();
        for (const sound_category& c : kCategories) {
          // The controls are read once more on leaving, so the pending words match what the page
          // shows even if no message reported a change.
          c.on = checked(page, c.box);
          c.volume = bar_volume(win32_call<"SendDlgItemMessageA">(page, c.bar, kTbmGetPos, 0, 0));
        }
      }
      return 0;
    }
    default:
      return 0;
  }
}
RECOMP_STDCALL(kSettingsPageSoundProc, settings_page_sound_proc);

u32 settings_page_joystick_proc(u32 page, u32 message, u32 wparam, u32 lparam) {
  u32 result = 0;
  if (page_common(page, kJoystickPage, message, wparam, lparam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      page_init(page, kJoystickPage);
      for (u32 i = 0; i < kJoystickButtons; ++i)
        subclass_entry(page, rd32(joystick_record(i) + offsetof(key_binding, control_id)),
                       kSettingsJoystickEntryProc, i);
      return 1;
    case kMsgJoystickButton: {
      const u32 focus = win32_call<"GetFocus">();
      // The press counts only while one of the four entries has the focus, recognised by the
      // procedure it was subclassed with; the user data can then be read as an entry index.
      if (focus == 0 || win32_call<"GetWindowLongA">(focus, GWL_WNDPROC) != kSettingsJoystickEntryProc)
        return 0;
      // Button numbers run 1-32. The test keeps the shift below within 0-31, where it is defined
      // for a 32-bit value.
      if (wparam == 0 || wparam > 32) return 0;
      const u32 index = win32_call<"GetWindowLongA">(focus, GWL_USERDATA);
      if (index >= kJoystickButtons) return 0;
      const u32 mask = 1u << (wparam - 1), old = rd32(joystick_mask_addr(index));
      // Another entry that already has this button takes the old one in exchange, so no button is
      // lost or doubled. From masks 2, 4, 1, 8, pressing button 1 on entry 0 gives 1, 4, 2, 8.
      for (u32 i = 0; i < kJoystickButtons; ++i)
        if (i != index && rd32(joystick_mask_addr(i)) == mask) wr32(joystick_mask_addr(i), old);
      wr32(joystick_mask_addr(index), mask);
      joystick_show_entries(page);
      return 0;
    }
    case WM_COMMAND: {
      const u32 id = wparam & 0xFFFF;
      if (id == kJoystickDefaults) {
        // Masks, not button numbers: the entries then read 2, 3, 1 and 4.
        constexpr u32 kDefaultMasks[kJoystickButtons] = {2, 4, 1, 8};
        for (u32 i = 0; i < kJoystickButtons; ++i) wr32(joystick_mask_addr(i), kDefaultMasks[i]);
        joystick_show_entries(page);
      } else if (id == kJoystickEnable) {
        // The checkbox chooses between joystick 0 and 0xFFFFFFFF, which stands for no joystick.
        capture_joystick_id = checked(page, kJoystickEnable) != 0 ? 0 : 0xFFFFFFFFu;
      } else if (id == kJoystickProgram) {
        joystick_run_program();
      }
      return 0;
    }
    case WM_NOTIFY: {
      const u32 code = notify_code(lparam);
      if (code == kPsnSetActive) {
        page_activate(page, kJoystickPage);
        // Names this page while it is active and is cleared on leaving, so the word never refers
        // to a page the user has left.
        joystick_page_window = page;
        set_check(page, kJoystickEnable, capture_joystick_id.get() != 0xFFFFFFFFu);
        joystick_show_entries(page);
      } else if (code == kPsnKillActive || code == kPsnApply) {
        dialog_delete_pictures();
        joystick_page_window = 0;
        capture_joystick_id = checked(page, kJoystickEnable) != 0 ? 0 : 0xFFFFFFFFu;
      }
      return 0;
    }
    default:
      return 0;
  }
}
RECOMP_STDCALL(kSettingsPageJoystickProc, settings_page_joystick_proc);

u32 settings_page_keys_proc(u32 page, u32 message, u32 wparam, u32 lparam) {
  u32 result = 0;
  if (page_common(page, kKeysPage, message, wparam, lparam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      page_init(page, kKeysPage);
      // Each entry is subclassed with its binding index, which settings_key_name uses to find the
      // code to change.
      for (u32 i = 0; i < kKeyboardBindings; ++i)
        subclass_entry(page, binding_control(i), kSettingsKeyName, i);
      return 1;
    case WM_NOTIFY: {
      const u32 code = notify_code(lparam);
      if (code == kPsnSetActive) {
        page_activate(page, kKeysPage);
        // Names are rebuilt from the codes at each activation, so the labels follow the table and
        // not text left over in the controls.
        for (u32 i = 0; i < kKeyboardBindings; ++i) key_show(page, i);
      } else if (code == kPsnKillActive || code == kPsnApply) {
        dialog_delete_pictures();
      }
      return 0;
    }
    default:
      return 0;
  }
}
RECOMP_STDCALL(kSettingsPageKeysProc, settings_page_keys_proc);

// Turns a key press in an entry into that entry's new binding. It writes the binding table
// directly, so a change takes hold without waiting for the sheet to close.
u32 settings_key_name(u32 window, u32 message, u32 wparam, u32 lparam) {
  // Characters are swallowed so that the pressed key is not also typed into the entry.
  if (message == WM_CHAR) return 0;
  // Bit 29 is set while Alt is held; such keys go on to the original procedure. F10 arrives as
  // WM_SYSKEYDOWN with the bit clear, so it can reach the test below.
  if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && (lparam & (1u << 29)) == 0) {
    if (!key_accepted(wparam)) return 0;
    // Virtual key in the low half, scan word of the message in the high half, the form key_show
    // needs. The left arrow, key 0x25 with lparam 0x014B0001, becomes 0x014B0025.
    const u32 value = wparam | (lparam & 0xFFFF0000u);
    const u32 index = win32_call<"GetWindowLongA">(window, GWL_USERDATA);
    if (index >= kKeyboardBindings) return 0;
    // Read before the table is changed, because a binding that already holds the new key receives
    // this code in exchange and is shown again.
    const u32 previous = rd32(binding_code_addr(index));
    const u32 page = win32_call<"GetParent">(window);
    for (u32 i = 0; i < kKeyboardBindings; ++i) {
      if (i == index || rd32(binding_code_addr(i)) != value) continue;
      wr32(binding_code_addr(i), previous);
      key_show(page, i);
    }
    wr32(binding_code_addr(index), value);
    key_show(page, index);
    return 0;
  }
  return win32_call<"CallWindowProcA">(entry_saved_proc.get(), window, message, wparam, lparam);
}
RECOMP_STDCALL(kSettingsKeyName, settings_key_name);

u32 settings_joystick_entry_proc(u32 window, u32 message, u32 wparam, u32 lparam) {
  // Keys are swallowed, so the entry's text changes just when joystick_show_entries rewrites it;
  // focus and drawing still work through the original procedure.
  if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_SYSKEYDOWN) return 0;
  return win32_call<"CallWindowProcA">(entry_saved_proc.get(), window, message, wparam, lparam);
}
RECOMP_STDCALL(kSettingsJoystickEntryProc, settings_joystick_entry_proc);

// The drawing controls of the sound page keep their own look.
u32 settings_page_draw_proc(u32 window, u32 message, u32 wparam, u32 lparam) {
  // The sound page stored the control's original procedure in the user data when it installed this
  // one, so all messages can be passed straight on.
  const u32 previous = win32_call<"GetWindowLongA">(window, GWL_USERDATA);
  return win32_call<"CallWindowProcA">(previous, window, message, wparam, lparam);
}
RECOMP_STDCALL(kSettingsPageDrawProc, settings_page_draw_proc);
