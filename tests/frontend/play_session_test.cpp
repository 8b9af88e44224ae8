// A game as a window front end plays it: answer cues around the core's feedback, notices, and when the loop
// must tick, read as play on a virtual clock.
#include "frontend/play_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/screen_id.h"
#include "frontend/draw_list.h"
#include "headless/headless_platform.h"
#include "levels/lock_paths.h"

namespace pictolock::frontend {
namespace {

Layout shippedLayout() {
    std::ifstream file(std::string(PICTOLOCK_ASSET_DIR) + "/layout.txt");
    std::stringstream text;
    text << file.rdbuf();
    return *Layout::parse(text.str()).layout;
}

class PlaySessionTest : public ::testing::Test {
protected:
    PlaySessionTest() {
        session.launch();
        platform.loading.complete();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock.advanceTo(clock.now() + Millis{16});
            session.tick();
        }
    }
    void playToMenu() {
        for (int i = 0; i < 600 && session.stage().screen() != ScreenId::menu().name(); ++i) frames(1);
        ASSERT_EQ(session.stage().screen(), ScreenId::menu().name());
        frames(1);
    }
    void tap(const std::string& path) {
        session.stage().tap(path);
        session.noteScreen();
    }
    // Dials the level's answer on its lock's step buttons and tries it.
    void dial(const LevelSpec& level, std::string_view code) {
        for (int w = 1; w <= level.wheelCount; ++w) {
            const std::string display = lockPath(level, LockPart::DisplayText, w);
            for (int guard = 0;
                 guard < 40 && session.stage().find(display)->text() != std::string(1, code[w - 1]); ++guard)
                tap(lockPath(level, LockPart::StepForward, w));
        }
        tap(lockPath(level, LockPart::Submit));
    }
    void startLevel1() {
        playToMenu();
        tap("buttonStart");
        frames(1);
        ASSERT_EQ(session.stage().screen(), ScreenId::level(1).name());
    }

    Layout layout = shippedLayout();
    VirtualLoopClock clock;
    headless::HeadlessPlatform platform;
    PlaySession session{
        layout, clock,
        PlaySession::Services{platform.loading, platform.sound, platform.clock, platform.store,
                              platform.browser, platform.appExit, platform.ads, platform.analytics},
        defaultSettings()};
};

TEST_F(PlaySessionTest, TheIntroTicksThenAStillMenuLetsTheLoopSleep) {
    frames(1);
    EXPECT_EQ(session.tickReason(), TickReason::Animation);
    playToMenu();
    EXPECT_EQ(session.tickReason(), TickReason::None);
    EXPECT_EQ(session.nextWake(), std::nullopt);
}

TEST_F(PlaySessionTest, TheIntroHoldsEachPictureForTicksTheLoopMaySleepThrough) {
    frames(1);
    const auto scene = [&] {
        return composeScene(session.stage(), layout, session.catalogue(), session.layer());
    };
    const int startFrame = session.stage().find("nameMC")->currentFrame();
    int ticks = 0, longestHold = 0;
    while (session.stage().screen() != ScreenId::menu().name()) {
        ASSERT_LT(ticks, 600) << "the intro never ended";
        const int held = session.ticksHeld();
        ASSERT_GE(held, 1);
        longestHold = std::max(longestHold, held);
        const Scene before = scene();
        for (int i = 1; i < held; ++i) {
            frames(1);
            ++ticks;
            ASSERT_EQ(session.stage().screen(), ScreenId::intro().name()) << "moved on inside a hold";
            ASSERT_EQ(scene(), before) << "a held tick changed the picture, " << i << " of " << held;
        }
        frames(1);
        ++ticks;
    }
    EXPECT_GE(longestHold, 3) << "every picture is held for a few ticks";
    // Held or not, the intro moves on on the tick that shows its last frame.
    EXPECT_EQ(ticks, introFrameCount - startFrame);
}

TEST_F(PlaySessionTest, WhatMovesEveryTickHoldsNothing) {
    playToMenu();
    tap("buttonStart");
    EXPECT_EQ(session.ticksHeld(), 1) << "the hint refresh after a screen entry";
    frames(1);
    dial(*session.catalogue().levelByNumber(1), session.catalogue().levelByNumber(1)->answer);
    ASSERT_EQ(session.tickReason(), TickReason::AnswerCue);
    EXPECT_EQ(session.ticksHeld(), 1) << "the lock opens";
    clock.advanceTo(clock.now() + AnswerCues::openingLength);
    tap("buttonMenu");
    frames(1);
    tap("buttonInfo");
    ASSERT_EQ(session.tickReason(), TickReason::Animation);
    EXPECT_EQ(session.ticksHeld(), 1) << "the info page pops in";
}

TEST_F(PlaySessionTest, AScreenEntryWantsTheTickThatBringsTheHintControls) {
    startLevel1();
    tap("buttonMenu");
    EXPECT_EQ(session.tickReason(), TickReason::HintRefresh);
    frames(1);
    EXPECT_EQ(session.tickReason(), TickReason::None);
}

TEST_F(PlaySessionTest, ARightCodeKeepsTheSolvedLevelThenOpensItsLockUntilTheOpeningEnds) {
    startLevel1();
    std::optional<std::string> keptScreen;
    session.onLevelSolved([&](const FrameLayer& kept) {
        EXPECT_FALSE(kept.opening);
        keptScreen = session.stage().screen();  // still the solved level when its picture is kept
    });
    dial(*session.catalogue().levelByNumber(1), session.catalogue().levelByNumber(1)->answer);
    EXPECT_EQ(keptScreen, ScreenId::level(1).name());
    EXPECT_EQ(session.stage().screen(), ScreenId::level(2).name());
    EXPECT_TRUE(session.holdsInput());
    EXPECT_EQ(session.layer().openedLevel, 1);
    EXPECT_EQ(session.tickReason(), TickReason::AnswerCue);
    clock.advanceTo(clock.now() + AnswerCues::openingLength);
    session.tick();
    EXPECT_FALSE(session.holdsInput());
    EXPECT_FALSE(session.layer().opening);
    EXPECT_EQ(session.tickReason(), TickReason::None);
}

TEST_F(PlaySessionTest, AWrongCodeIsHeldInTheWheelsAndShakesTheLockUntilANewScreen) {
    startLevel1();
    const LevelSpec& level = *session.catalogue().levelByNumber(1);
    const char wrong = level.answer[0] == '9' ? '8' : static_cast<char>(level.answer[0] + 1);
    dial(level, std::string(1, wrong));
    const FrameLayer shaking = session.layer();
    ASSERT_TRUE(shaking.heldTexts);
    EXPECT_EQ(shaking.heldTexts->front().second, std::string(1, wrong));
    EXPECT_EQ(shaking.refusal, 0.0) << "the wheels are ringed as the code is refused";
    EXPECT_EQ(session.tickReason(), TickReason::AnswerCue);
    frames(2);
    EXPECT_TRUE(session.shaking());
    EXPECT_GT(session.layer().refusal.value_or(0.0), 0.0);
    tap("buttonMenu");
    EXPECT_FALSE(session.shaking());
    EXPECT_FALSE(session.layer().refusal);
}

TEST_F(PlaySessionTest, ANoticeStandsWithoutTicksAndWakesTheLoopWhenItGoes) {
    playToMenu();
    session.showNotice("Not available");
    EXPECT_EQ(session.layer().notice, "Not available");
    EXPECT_EQ(session.tickReason(), TickReason::None);
    ASSERT_TRUE(session.nextWake());
    clock.advanceTo(*session.nextWake());
    EXPECT_EQ(session.layer().notice, "");
    EXPECT_EQ(session.nextWake(), std::nullopt);
}

TEST_F(PlaySessionTest, ProgressThatCannotBeSavedIsToldOncePerSpellOfFailures) {
    playToMenu();
    session.progressNotSaved();
    EXPECT_EQ(session.layer().notice, "Progress cannot be saved");
    clock.advanceTo(clock.now() + PlaySession::noticeLength);
    session.progressNotSaved();
    EXPECT_EQ(session.layer().notice, "");
    session.progressSaved();
    session.progressNotSaved();
    EXPECT_EQ(session.layer().notice, "Progress cannot be saved");
}

}  // namespace
}  // namespace pictolock::frontend
