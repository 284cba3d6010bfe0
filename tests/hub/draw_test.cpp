// The strip's drawing against recorded draws: the hint icon and the end arrows, the icons and
// their countdown bytes, the chosen icon and the beam, and hostile level and password data.
#include <gtest/gtest.h>

#include <string>

#include "game/actors/actor.h"
#include "game/flow/hub.h"
#include "game/flow/level_start.h"
#include "game/objects/progress.h"
#include "hub_world.h"

namespace {

using namespace hub_test;

class Strip : public HubTest {
 protected:
  void SetUp() override {
    HubTest::SetUp();
    setup_hub();
    wr32(controller_ + kHubStripY, kStripShown);
    wr32(controller_ + kHubStripTarget, kStripShown);
    wr32(controller_ + kHubState, 2);
  }
  void draw() {
    calls().draws.clear();
    hub_controller_draw(controller_);
  }
  std::vector<draw_call> of_anim(i32 anim) const {
    std::vector<draw_call> out;
    for (const draw_call& d : calls().draws)
      if (d.anim == anim) out.push_back(d);
    return out;
  }
  std::vector<draw_call> icons() const {
    std::vector<draw_call> out;
    for (const draw_call& d : calls().draws)
      if (d.anim >= 40) out.push_back(d);
    return out;
  }
};

TEST_F(Strip, TheStripIsDrawnFirstWithItsFlags) {
  draw();
  ASSERT_FALSE(calls().draws.empty());
  const draw_call& s = calls().draws[0];
  EXPECT_EQ(s.how, "simple");
  EXPECT_EQ(s.anim, 18);
  EXPECT_EQ(s.y, kStripShown);
  EXPECT_EQ(s.effect, 0x1281);
  EXPECT_NE(actor_at(controller_)->flags2 & 0x1000000, 0u);
  EXPECT_EQ(actor_at(controller_)->effect_value, 0);
}

TEST_F(Strip, TheHintIconGivesWayToTheArrowFromCursorThree) {
  wr32(controller_ + kHubCursor, 2);
  g_hub_hint_frame = 5;
  draw();
  ASSERT_EQ(of_anim(20).size(), 1u);
  EXPECT_EQ(of_anim(20)[0].x, 80 * kOne);
  EXPECT_EQ(of_anim(20)[0].frame, 5);
  EXPECT_EQ(g_hub_hint_frame, 6u);
  for (u32 cursor : {3u, 4u, 7u}) {
    wr32(controller_ + kHubCursor, cursor);
    draw();
    EXPECT_TRUE(of_anim(20).empty());
    ASSERT_EQ(of_anim(21).size(), 1u);
    EXPECT_EQ(of_anim(21)[0].x, 40 * kOne);
    EXPECT_EQ(of_anim(21)[0].y, kStripShown + 40 * kOne);
  }
}

TEST_F(Strip, IconsPast280GiveWayToTheMirroredArrow) {
  list({1, 2, 3, 4, 5, 6});
  draw();
  const std::vector<draw_call> drawn = icons();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].x, 200 * kOne);
  EXPECT_EQ(drawn[1].x, 240 * kOne);
  EXPECT_EQ(drawn[0].y, kStripShown + 30 * kOne);
  const std::vector<draw_call> arrows = of_anim(21);
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(arrows[0].how, "normal");
  EXPECT_EQ(arrows[0].x, 280 * kOne);
  EXPECT_EQ(arrows[0].scale_x, -kOne);
  EXPECT_EQ(actor_at(controller_)->scale_x, kOne);
  // The cursor box still follows.
  EXPECT_EQ(of_anim(19).size(), 1u);
  // Hidden, every icon is drawn (off screen) and no arrow.
  wr32(controller_ + kHubStripY, kStripHidden);
  draw();
  EXPECT_EQ(icons().size(), 6u);
  EXPECT_TRUE(of_anim(21).empty());
}

TEST_F(Strip, CountdownBytesPassBelowZero) {
  list({9});
  g_hub_icon_frames[9] = 4;
  std::vector<i32> frames;
  for (int i = 0; i < 7; ++i) {
    draw();
    frames.push_back(icons().at(0).frame);
  }
  // 0 -> 255 (above 64): back to 2 and the next frame; then 1, 0, and again.
  EXPECT_EQ(frames, (std::vector<i32>{5, 5, 5, 6, 6, 6, 7}));
  EXPECT_EQ(g_hub_icon_countdown[9], 2);
}

TEST_F(Strip, TheChosenIconStaysAtY54WhileTheBeamRuns) {
  list({9, 12});
  level_attr_group(12, 1);
  const u32 e = entrance(4, 12, 0, 250, 150);
  wr32(controller_ + kHubCursor, 2);
  wr32(controller_ + kHubChosenLevel, 12);
  wr32(controller_ + kHubChosenEntrance, e);
  wr32(controller_ + kHubTravelTimer, 3);
  wr32(controller_ + kHubStripY, -10 * kOne);
  std::vector<i32> effects;
  for (int i = 0; i < 4; ++i) {
    draw();
    for (const draw_call& d : calls().draws)
      if (d.how == "warped") effects.push_back(d.effect);
    const std::vector<draw_call> drawn = icons();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].y, 54 * kOne);
    EXPECT_EQ(drawn[1].anim, 40 + 1 + 3);  // value 1 + 3 x group 1
    EXPECT_EQ(drawn[0].y, -10 * kOne + 30 * kOne);
    EXPECT_EQ(of_anim(19).at(0).y, 64 * kOne);
  }
  EXPECT_EQ(effects, (std::vector<i32>{0x11, 0x22, 0x11}));
  EXPECT_EQ(rd32(controller_ + kHubTravelTimer), 0u);
  // The beam's corners run from the icon at (160, 54) to the entrance, widened by pair d.
  wr32(controller_ + kHubTravelTimer, 1);
  draw();
  const u32 d = 3;  // down-right, about diagonal: index 3
  const i32 dx = static_cast<i32>(d + 1) * kOne, dy = -dx;
  for (const draw_call& c : calls().draws) {
    if (c.how != "warped") continue;
    EXPECT_EQ(c.anim, 31);
    EXPECT_EQ(c.corners,
              (std::vector<u32>{static_cast<u32>(160 * kOne + dx), static_cast<u32>(54 * kOne + dy),
                                static_cast<u32>(160 * kOne - dx), static_cast<u32>(54 * kOne - dy),
                                static_cast<u32>(250 * kOne - dx), static_cast<u32>(150 * kOne - dy),
                                static_cast<u32>(250 * kOne + dx), static_cast<u32>(150 * kOne + dy)}));
  }
  const std::vector<draw_call> sparkle = of_anim(30);
  ASSERT_EQ(sparkle.size(), 1u);
  EXPECT_EQ(sparkle[0].x, 250 * kOne);
  EXPECT_EQ(actor_at(controller_)->angle, 0);
}

TEST_F(Strip, AnArrivingIconIsDrawnScaledInPlaceOfTheCursor) {
  list({9});
  wr32(controller_ + kHubItemLevel, 9);
  wr32(controller_ + kHubItemX, 100 * kOne);
  wr32(controller_ + kHubItemY, 70 * kOne);
  wr32(controller_ + kHubItemScale, 0x8000);
  draw();
  EXPECT_TRUE(icons().size() == 1u && icons()[0].how == "normal");
  EXPECT_EQ(icons()[0].scale_x, 0x8000);
  EXPECT_EQ(icons()[0].x, 100 * kOne);
  EXPECT_TRUE(of_anim(19).empty());
  EXPECT_EQ(actor_at(controller_)->scale_y, kOne);
}

// Level and password data the game never writes: nothing is read or written past the arrays.
TEST_F(Strip, HostileData) {
  // A value byte of 16 in icon group 15: past the icon bytes, so no icon.
  list({9});
  level_progress_values.set(9, 16);
  level_attr_group(9, 15);
  draw();
  EXPECT_TRUE(icons().empty());
  // A stale count with nothing listed: the walk gives up.
  level_progress_values.set(9, 0);
  wr32(controller_ + kHubCount, 5);
  wr32(controller_ + kHubCursor, 1);
  draw();
  EXPECT_TRUE(icons().empty());
  press(5);
  testing::internal::CaptureStderr();
  hub_controller_update(controller_);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no listed level"), std::string::npos);
  EXPECT_EQ(rd32(controller_ + kHubState), 2u);
  // A pending level of 300 is dropped; an entrance to level 200 counts as closed.
  wr32(controller_ + kHubState, 0);
  const u32 before = level_progress.addr + kHubLevels;
  const u32 guard = rd32(before);
  pending_collectible_add(0x01012C00);
  testing::internal::CaptureStderr();
  hub_controller_update(controller_);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("level 300"), std::string::npos);
  EXPECT_EQ(rd32(before), guard);
  EXPECT_EQ(rd32(controller_ + kHubState), 0u);
  const u32 e = entrance(2, 200, kEntranceClosable, 0, 0);
  EXPECT_TRUE(hub_entrance_closed(e));
  hub_entrance_check(e);
  EXPECT_TRUE(calls().sounds.empty());
}

}  // namespace
