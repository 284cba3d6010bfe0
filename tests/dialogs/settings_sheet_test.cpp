// The settings sheet: what it hands to the property-sheet function, what it applies when that
// returns (on this host: at once, with -1), and the pages' procedures driven directly.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/dialogs/dialogs.h"
#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/input.h"
#include "game/platform/settings.h"
#include "hle/shims/platform_shims.h"
#include "runtime/recomp.h"
#include "runtime/win32_records.h"
#include "support/game_kit.h"

namespace {

using tov_test::game_image;
using tov_test::shim_doubles;

// Runs the settings sheet and its page procedures against doubled Win32 calls, with window handles
// that are plain numbers. The doubles play the user's part: they answer the queries about
// controls, and one stands in for the open sheet and edits the pending values before it returns.
// Set-up gives the options known values, and the tests then compare guest words and recorded call
// arguments with what they expect. The tests of key and button entries put binding records on top
// of the same set-up.
constexpr u32 kPage = 0x30030, kSheet = 0x30020;

class Sheet : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    tov_register_platform_shims();
    img_ = std::make_unique<game_image>();
    // Strings 7 to 10 become the page titles and 11 the sheet's caption, so a title read with a
    // wrong id shows up in its number.
    for (u32 id = 7; id <= 11; ++id) img_->string(id, "title" + std::to_string(id));
    img_->install();
    app_instance = 0x400000;
    main_window = 0x10010;
    option_effects = 1;
    option_voice = 0;
    option_music = 1;
    // The three volumes differ from each other and from the values the tests put in, so a mix-up
    // between them cannot pass unnoticed.
    effects_volume = 90;
    voice_volume = 40;
    music_volume = 70;
    joystick_id = 0xFFFFFFFFu;
    joystick_present = 0;
  }
  std::unique_ptr<game_image> img_;
};

TEST_F(Sheet, OnThisHostNothingChanges) {
  shim_doubles d;
  // Watched calls get no answer from the test, unlike those set with answer or replace, so the -1
  // below comes from the registered shim.
  d.watch("PropertySheetA", 1).watch("SetWindowPos", 7).watch("MoveWindow", 6);
  EXPECT_EQ(static_cast<i32>(settings_sheet_run(2)), -1);
  EXPECT_EQ(d.calls_of("PropertySheetA").size(), 1u);
  EXPECT_TRUE(d.calls_of("SetWindowPos").empty());
  EXPECT_TRUE(d.calls_of("MoveWindow").empty());
  EXPECT_EQ(option_effects.get(), 1u);
  EXPECT_EQ(option_voice.get(), 0u);
  EXPECT_EQ(option_music.get(), 1u);
  EXPECT_EQ(effects_volume.get(), 90u);
  EXPECT_EQ(voice_volume.get(), 40u);
  EXPECT_EQ(music_volume.get(), 70u);
  EXPECT_EQ(joystick_id.get(), 0xFFFFFFFFu);
}

TEST_F(Sheet, PagesInOrderWithTheirTemplatesTitlesAndProcedures) {
  shim_doubles d;
  PROPSHEETHEADERA h{};
  std::vector<PROPSHEETPAGEA> pages;
  std::vector<std::string> titles;
  std::string caption;
  // Takes the place of the open sheet. Header, pages and texts are copied to the host while the
  // call is still running, because they are guest records that belong to the caller.
  d.replace("PropertySheetA", 1, [&](const std::vector<u32>& a) {
    h = guest_read<PROPSHEETHEADERA>(a[0]);
    caption = guest_str(h.pszCaption);
    for (u32 i = 0; i < h.nPages; ++i) {
      // The pages lie one after the other, 40 bytes each, the same size each page states in
      // dwSize: page 3 starts at offset 120.
      pages.push_back(guest_read<PROPSHEETPAGEA>(h.ppsp + 40 * i));
      titles.push_back(guest_str(pages.back().pszTitle));
    }
    // The pages edit the pending copy: the sheet writes it back.
    pending_voice_switch = 1;
    pending_voice_volume = 55;
    capture_joystick_id = 0;
    // A result of 1 makes the sheet take over the pending values; the checks at the end of the
    // test rely on it.
    return 1u;
  });
  EXPECT_EQ(settings_sheet_run(3), 1u);
  EXPECT_EQ(h.dwSize, 40u);
  EXPECT_EQ(h.dwFlags, 0x288u);
  EXPECT_EQ(h.hwndParent, 0x10010u);
  // The start page is the argument of settings_sheet_run, passed on unchanged.
  EXPECT_EQ(h.nStartPage, 3u);
  EXPECT_EQ(caption, "title11");
  ASSERT_EQ(pages.size(), 4u);
  // Template numbers do not rise with the page order, while the title ids do. Both tables are
  // indexed by page, so they must keep this order.
  const u32 templates[] = {111, 110, 113, 112};
  const u32 procs[] = {kSettingsPageDisplayProc, kSettingsPageSoundProc, kSettingsPageJoystickProc,
                       kSettingsPageKeysProc};
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(pages[i].dwSize, 40u);
    EXPECT_EQ(pages[i].dwFlags, 0x28u);
    EXPECT_EQ(pages[i].pszTemplate, templates[i]);
    EXPECT_EQ(pages[i].pfnDlgProc, procs[i]);
    // Page 0 has "title7" and page 3 "title10".
    EXPECT_EQ(titles[i], "title" + std::to_string(7 + i));
  }
  // Set-up had the voice off at volume 40 and no joystick id, so each of these three values must
  // have come from the pending copy.
  EXPECT_EQ(option_voice.get(), 1u);
  EXPECT_EQ(voice_volume.get(), 55u);
  EXPECT_EQ(joystick_id.get(), 0u);
}

// The caps record is zeroed first: a joystick that does not answer gives zero ranges, never
// stale bytes (the answering row runs first and leaves its record behind).
TEST_F(Sheet, JoystickRangesFromTheCapsRecord) {
  joystick_present = 1;
  joystick_id = 0;
  struct row {
    bool answers;
    // Expected values follow from the range the double reports: x spans 65535, so its half is
    // 32767 and its dead zone, a fifth, is 13107. For y, 1000 gives 500 and 200. The divisions
    // drop the remainder.
    u32 x_half, y_half, x_dead, y_dead;
  } const rows[] = {{true, 32767, 500, 13107, 200}, {false, 0, 0, 0, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.answers);
    shim_doubles d;
    // The ranges are set even though the sheet itself returns -1.
    d.answer("PropertySheetA", 1, 0xFFFFFFFFu);
    d.replace("joyGetDevCapsA", 3, [&](const std::vector<u32>& a) {
      // The third argument is the size of the caps record, which tells the callee how much it may
      // fill.
      EXPECT_EQ(a[2], 404u);
      // The record of the earlier, answering row lay at the same place: it must be gone.
      if (!r.answers) {
        const JOYCAPSA c = guest_read<JOYCAPSA>(a[1]);
        // The four limits are joined with OR, so the result is 0 only if each of them is 0.
        EXPECT_EQ(c.wXmax | c.wYmax | c.wXmin | c.wYmin, 0u);
        return 167u;  // unplugged, nothing written
      }
      JOYCAPSA c = guest_read<JOYCAPSA>(a[1]);
      c.wXmin = 0;
      c.wXmax = 65535;
      c.wYmin = 0;
      c.wYmax = 1000;
      guest_write(a[1], c);
      return 0u;
    });
    settings_sheet_run(0);
    EXPECT_EQ(joystick_half_range_x.get(), r.x_half);
    EXPECT_EQ(joystick_half_range_y.get(), r.y_half);
    EXPECT_EQ(joystick_dead_zone_x.get(), r.x_dead);
    EXPECT_EQ(joystick_dead_zone_y.get(), r.y_dead);
  }
}

TEST_F(Sheet, LowestBit) {
  // With several bits set the lowest counts: 0x18 has bits 3 and 4 and gives 3. An empty mask
  // gives 0 just as mask 1 does, so a caller cannot tell these two apart by the result.
  const std::pair<u32, u32> rows[] = {{0, 0}, {1, 0}, {0x10, 4}, {0x18, 3}, {0x80000000u, 31}};
  for (const auto& [mask, bit] : rows) EXPECT_EQ(settings_lowest_bit(mask), bit) << mask;
}

// Trackbar positions count from the top: the top is the loudest.
TEST_F(Sheet, SoundTrackbarsGiveVolumesEvenWithTheSwitchOff) {
  struct row {
    u32 control, pos;
    // Refers to the word in guest memory and holds no snapshot: the table is built before the
    // call, yet get() below sees the new volume.
    guest_word<u32> volume;
    // The volume is 100 minus the position, so position 30 gives 70.
    u32 want;
  } const rows[] = {{1019, 0, pending_effects_volume, 100},
                    {1019, 100, pending_effects_volume, 0},
                    {1020, 30, pending_voice_volume, 70},
                    {1018, 45, pending_music_volume, 55}};
  pending_voice_switch = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.control);
    shim_doubles d;
    d.answer("GetDlgCtrlID", 1, r.control).answer("SendMessageA", 4, r.pos);
    // The wparam is 0 in every row. The position comes from the message sent back to the control
    // whose handle is in lparam, and the control's id decides which volume is set.
    EXPECT_EQ(settings_page_sound_proc(kPage, 0x115, 0, 0x40000 + r.control), 0u);
    EXPECT_EQ(r.volume.get(), r.want);
    EXPECT_EQ(d.calls_of("SendMessageA")[0].args, (std::vector<u32>{0x40000 + r.control, 0x400, 0, 0}));
  }
}

TEST_F(Sheet, DisplayPageCaptionAndChoice) {
  // The formats take different arguments: the window caption gets the old text and two numbers,
  // the full-screen one gets two texts.
  img_->str(display_caption_format_window, "%s (%dx%d)");
  img_->str(display_caption_format_full, "%s / %s");
  shim_doubles d;
  std::map<u32, std::string> captions = {{1017, "Window"}, {1020, "Full"}};
  u32 checked_id = 1019;
  d.replace("GetDlgItemTextA", 4, [&](const std::vector<u32>& a) {
    // The extra byte carries the terminating zero into guest memory.
    guest_copy_in(a[2], captions[a[1]].c_str(), captions[a[1]].size() + 1);
    return static_cast<u32>(captions[a[1]].size());
  });
  // Stores the new text where GetDlgItemTextA finds it. If a second activation formatted again,
  // the caption would become "Window (320x224) (320x224)".
  d.replace("SetDlgItemTextA", 3, [&](const std::vector<u32>& a) {
    captions[a[1]] = guest_str(a[2]);
    return 1u;
  });
  d.replace("wvsprintfA", 3, [](const std::vector<u32>& a) {
    char out[256];
    // The third argument is the guest address of a list of 32-bit words. A %s word is itself a
    // guest address, so the texts must be fetched one by one before the host can format them.
    const u32* w = reinterpret_cast<const u32*>(g_mem_base + a[2]);
    std::string f = guest_str(a[1]);
    if (f == "%s (%dx%d)")
      std::snprintf(out, sizeof out, "%s (%ux%u)", guest_str(w[0]), w[1], w[2]);
    else
      std::snprintf(out, sizeof out, "%s / %s", guest_str(w[0]), guest_str(w[1]));
    guest_copy_in(a[0], out, std::strlen(out) + 1);
    return static_cast<u32>(std::strlen(out));
  });
  // The style answered here is 0x10400 and the one written back must be 0x10000: only bit 0x400
  // goes, and the other bit has to survive.
  d.answer("GetParent", 1, kSheet).answer("GetWindowLongA", 2, 0x10400).answer("SetWindowLongA", 3, 0);
  d.answer("CheckRadioButton", 4, 1);
  d.replace("IsDlgButtonChecked", 2, [&](const std::vector<u32>& a) { return a[1] == checked_id ? 1u : 0u; });
  display_mode = 0;
  window_width = 320;
  window_height = 224;
  // Cleared so that the first activation does the one-time caption work; the procedure sets it to
  // 1.
  pending_pages_initialised = 0;
  pending_display_choice = 0;
  const u32 nm = scratch(sizeof(NMHDR));
  guest_write(nm, NMHDR{kSheet, 0, static_cast<u32>(-200)});
  settings_page_display_proc(kPage, 0x4E, 0, nm);
  settings_page_display_proc(kPage, 0x4E, 0, nm);  // a second activation keeps the caption
  EXPECT_EQ(captions[1017], "Window (320x224)");
  EXPECT_EQ(pending_pages_initialised.get(), 1u);
  // The sheet's context-help button is cleared.
  EXPECT_EQ(d.calls_of("SetWindowLongA")[0].args, (std::vector<u32>{kSheet, 0xFFFFFFECu, 0x10000}));
  // Choice 0 marks the first button of the group 1017 to 1020; the choice is the distance from
  // 1017.
  EXPECT_EQ(d.calls_of("CheckRadioButton")[0].args, (std::vector<u32>{kPage, 1017, 1020, 1017}));
  // 1020 clicked: full screen, re-marked; leaving reads the checked button.
  settings_page_display_proc(kPage, 273, 1020, 0);
  EXPECT_EQ(pending_display_choice.get(), 3u);
  EXPECT_EQ(d.calls_of("CheckRadioButton").back().args[3], 1020u);
  guest_write(nm, NMHDR{kSheet, 0, static_cast<u32>(-201)});
  settings_page_display_proc(kPage, 0x4E, 0, nm);
  // The double still reports 1019 as checked, so leaving gives 1019 - 1017 = 2 and replaces the 3
  // set by the click.
  EXPECT_EQ(pending_display_choice.get(), 2u);
}

class Entries : public Sheet {
 protected:
  void SetUp() override {
    Sheet::SetUp();
    // The list of accepted keys is closed by a 0 entry. 0x42 is left out on purpose for the key
    // test.
    const u32 keys[] = {0x25, 0x27, 0x41, 0};
    for (u32 i = 0; i < 4; ++i) img_->u32_at(accepted_keys + 4 * i, keys[i]);
    for (u32 i = 0; i < kKeyboardBindings; ++i) {
      // Record i holds the value 0x1000 + i at offset 20 and its control id 2000 + i at offset 24,
      // so both a value and a control can be traced to their record.
      img_->u32_at(key_binding_at(i) + 20, 0x1000 + i).u32_at(key_binding_at(i) + 24, 2000 + i);
    }
    // The base class has already installed the image, so the records added since then need a
    // second install.
    img_->install();
    d_.replace("GetWindowLongA", 2, [this](const std::vector<u32>& a) {
      // One index yields the number of the record that the entry edits; any other yields the entry
      // procedure, so the focused control looks like a joystick entry.
      return a[1] == 0xFFFFFFEBu ? index_ : kSettingsJoystickEntryProc;
    });
    d_.answer("GetParent", 1, kPage).answer("SetDlgItemTextA", 3, 1).answer("CallWindowProcA", 5, 0x66);
    d_.answer("GetFocus", 0, 0x40040).answer("KeyName", 3, 0);
    wr32(0x4A55DC, hle_resolve_required("KeyName"));
  }
  u32 code(u32 i) { return rd32(key_binding_at(i) + 20); }
  u32 mask(u32 i) { return rd32(joystick_button_table + 60 * i + 20); }
  // Lives as long as the test, so calls add up over all rows and steps.
  shim_doubles d_;
  u32 index_ = 0;
};

TEST_F(Entries, KeyEntryTakesAcceptedKeysAndSwapsAHeldOne) {
  index_ = 2;
  // The rows work on the same record in turn, and only the last changes it. There the high half
  // 0x14B of lparam stays and the key replaces the low half: 0x14B0001 with key 0x25 becomes
  // 0x14B0025.
  struct row {
    u32 message, vk, lparam;
    u32 want_2;  // the value record 2 holds afterwards
  } const rows[] = {
      {258, 0x41, 0, 0x1002},                      // WM_CHAR swallowed
      {256, 0x42, 0x1E0001, 0x1002},               // not accepted
      {256, 0x25, 0x20000000 | 0x4B0001, 0x1002},  // bit 29 set: passed on
      {256, 0x25, 0x14B0001, 0x14B0025},           // accepted: scan word kept in the high half
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.vk);
    settings_key_name(0x40040, r.message, r.vk, r.lparam);
    EXPECT_EQ(code(2), r.want_2);
  }
  // Another record that already holds the value takes the entry's previous one.
  wr32(key_binding_at(5) + 20, 0x41);
  // With lparam 0 the new value is plain 0x41, exactly what record 5 holds. Message 260 is taken
  // like 256.
  settings_key_name(0x40040, 260, 0x41, 0);
  EXPECT_EQ(code(2), 0x41u);
  EXPECT_EQ(code(5), 0x14B0025u);
  // The name texts of both are rewritten into their controls.
  const auto sets = d_.calls_of("SetDlgItemTextA");
  // Guards the index size() - 2 below, which would wrap around with fewer than two calls.
  ASSERT_GE(sets.size(), 2u);
  // The record that lost its value is rewritten first, the edited one last.
  EXPECT_EQ(sets[sets.size() - 2].args[1], 2005u);
  EXPECT_EQ(sets.back().args[1], 2002u);
  EXPECT_EQ(d_.calls_of("CallWindowProcA").size(), 1u);  // only the bit-29 key went on
}

TEST_F(Entries, JoystickButtonsSwapMasksOnTheFocusedEntry) {
  // Gives the first four records the masks 1, 2, 4 and 8, so each mask has one holder.
  for (u32 i = 0; i < 4; ++i) wr32(joystick_button_table + 60 * i + 20, 1u << i);
  index_ = 0;
  settings_page_joystick_proc(kPage, 0x590, 3, 0);  // button 3: mask 4, held by record 2
  EXPECT_EQ(mask(0), 4u);
  EXPECT_EQ(mask(2), 1u);
  settings_page_joystick_proc(kPage, 273, 1016, 0);
  // Before this command the masks were 4, 2, 1, 8. Record 0 takes 2 and its former holder, record
  // 1, gets the 4, so no mask is lost or held twice.
  EXPECT_EQ((std::vector<u32>{mask(0), mask(1), mask(2), mask(3)}), (std::vector<u32>{2, 4, 1, 8}));
  EXPECT_EQ(settings_joystick_entry_proc(0x40040, 256, 0x41, 0), 0u);
  // A message the entry does not handle goes to the previous window procedure, whose double
  // answers 0x66.
  EXPECT_EQ(settings_joystick_entry_proc(0x40040, 0x200, 0, 0), 0x66u);
}

}  // namespace
