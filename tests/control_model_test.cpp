// The control model on a small hand-built stage: screens' own controls, shared controls, paths, taps, ticks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/control_model.h"

namespace pictolock {
namespace {

ControlDesign button(std::string name) {
    return {.name = std::move(name), .kind = ControlKind::Button};
}

ControlDesign text(std::string name, std::string content) {
    return {.name = std::move(name), .kind = ControlKind::Text, .text = std::move(content)};
}

// Two screens, "Title" and "Play", with a few shared controls in the shapes the game uses: a note drawn on
// both screens, a badge drawn only on "Play", a switch whose "off" face lies under its "on" face, and a
// modal overlay with a close button of its own.
class SmallStage : public ::testing::Test {
protected:
    void SetUp() override {
        stage.addSharedControl(text("note", "hello"), {"Title", "Play"});
        stage.addSharedControl(button("badge"), {"Play"});
        ControlDesign off = button("switchOff");
        off.coveredBy = "switchOn";
        stage.addSharedControl(off, {"Title"});
        stage.addSharedControl(button("switchOn"), {"Title"});
        stage.addSharedControl({.name = "overlay",
                                .visible = false,
                                .frameCount = 12,
                                .modal = true,
                                .children = {button("buttonClose"), button("buttonLink")}},
                               {"Title", "Play"});
        stage.addScreen("Title", {button("buttonGo"),
                                  text("caption", "Welcome"),
                                  {.name = "panel", .children = {button("buttonInside")}}});
        stage.addScreen("Play", {{.name = "spinner",
                                  .kind = ControlKind::Animation,
                                  .frameCount = 5,
                                  .playsOnAppear = true,
                                  .loops = true},
                                 {.name = "flash", .kind = ControlKind::Animation, .frameCount = 3}});
        stage.setScreen("Title");
    }

    Stage stage;
};

TEST_F(SmallStage, OwnControlsComeBackInTheirDesignedStateOnEveryEntry) {
    stage.at("caption").setText("changed");
    stage.at("buttonGo").hide();

    stage.setScreen("Play");
    EXPECT_EQ(stage.find("caption"), nullptr);
    EXPECT_EQ(stage.find("buttonGo"), nullptr);
    EXPECT_EQ(stage.tapRefusal("buttonGo"), TapRefusal::Absent);

    stage.setScreen("Title");
    EXPECT_EQ(stage.at("caption").text(), "Welcome");
    EXPECT_TRUE(stage.isShown("buttonGo"));

    // Entering the screen that is already on show also starts its own controls over.
    stage.at("caption").setText("changed again");
    stage.setScreen("Title");
    EXPECT_EQ(stage.at("caption").text(), "Welcome");
}

TEST_F(SmallStage, OwnHandlersGoWithTheScreenAndMustBeAttachedAgainOnEntry) {
    int taps = 0;
    stage.at("buttonGo").attachTap("buttonGoClick", [&] { ++taps; });
    stage.setScreen("Play");
    stage.setScreen("Title");
    EXPECT_FALSE(stage.at("buttonGo").hasTapHandler("buttonGoClick"));
    EXPECT_TRUE(stage.tap("buttonGo"));
    EXPECT_EQ(taps, 0);
}

TEST_F(SmallStage, SharedControlsKeepTextVisibilityHandlersAndAnimationAcrossMoves) {
    int taps = 0;
    stage.at("note").setText("kept");
    stage.at("switchOn").hide();
    stage.at("badge").attachTap("badgeClick", [&] { ++taps; });
    stage.at("overlay").play();
    stage.tick();
    stage.tick();

    stage.setScreen("Play");
    stage.setScreen("Title");
    stage.setScreen("Play");

    EXPECT_EQ(stage.at("note").text(), "kept");
    EXPECT_FALSE(stage.at("switchOn").visible());
    EXPECT_EQ(stage.at("overlay").currentFrame(), 3);
    EXPECT_TRUE(stage.at("overlay").playing());
    EXPECT_TRUE(stage.tap("badge"));
    EXPECT_EQ(taps, 1);
}

TEST_F(SmallStage, SharedControlsAreShownOnlyOnTheScreensThatDrawThem) {
    EXPECT_TRUE(stage.isShown("note"));
    EXPECT_FALSE(stage.isShown("badge"));
    EXPECT_EQ(stage.tapRefusal("badge"), TapRefusal::NotOnThisScreen);

    stage.setScreen("Play");
    EXPECT_TRUE(stage.isShown("badge"));
    EXPECT_FALSE(stage.isShown("switchOn"));
    EXPECT_EQ(stage.tapRefusal("badge"), TapRefusal::None);
    EXPECT_TRUE(stage.isShared(stage.at("badge")));
    EXPECT_FALSE(stage.isShared(stage.at("spinner")));
}

TEST_F(SmallStage, PathsNameAControlThroughItsParents) {
    const Control* close = stage.find("overlay/buttonClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->name(), "buttonClose");
    EXPECT_EQ(close->path(), "overlay/buttonClose");
    EXPECT_EQ(close->parent(), stage.find("overlay"));
    EXPECT_EQ(stage.at("panel/buttonInside").path(), "panel/buttonInside");

    for (const char* path : {"buttonClose", "overlay/", "/overlay", "overlay//buttonClose", "",
                             "overlay/nothing", "panel/buttonInside/deeper", "Overlay/buttonClose"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(stage.find(path), nullptr);
        EXPECT_EQ(stage.tapRefusal(path), TapRefusal::Absent);
        EXPECT_FALSE(stage.isShown(path));
    }
}

TEST_F(SmallStage, OneTapRunsAHandlerOnceHoweverOftenItWasAttached) {
    int first = 0;
    int second = 0;
    Control& go = stage.at("buttonGo");
    for (int entry = 0; entry < 5; ++entry) go.attachTap("buttonGoClick", [&] { ++first; });
    go.attachTap("buttonGoClick", [&] { second += 100; });  // the same name again, with another body

    EXPECT_TRUE(stage.tap("buttonGo"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(go.tapHandlers().size(), 1u);

    go.attachTap("buttonGoOtherClick", [&] { ++second; });
    EXPECT_TRUE(stage.tap("buttonGo"));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
}

TEST_F(SmallStage, RefusedTapsRunNothing) {
    int taps = 0;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* path;
        TapRefusal refusal;
    };
    const std::vector<Case> cases{
        {"a hidden own control", [&] { stage.at("buttonGo").hide(); }, "buttonGo", TapRefusal::Hidden},
        {"a control inside a hidden parent", [&] { stage.at("panel").hide(); }, "panel/buttonInside",
         TapRefusal::Hidden},
        {"a hidden overlay's own button", [] {}, "overlay/buttonClose", TapRefusal::Hidden},
        {"a shared control not drawn here", [] {}, "badge", TapRefusal::NotOnThisScreen},
        {"the lower face of the switch", [] {}, "switchOff", TapRefusal::Covered},
        {"a control that does not exist", [] {}, "buttonNowhere", TapRefusal::Absent},
        {"an own control behind the open overlay", [&] { stage.at("overlay").show(); }, "buttonGo",
         TapRefusal::BehindOverlay},
        {"a shared control behind the open overlay", [&] { stage.at("overlay").show(); }, "switchOn",
         TapRefusal::BehindOverlay},
        {"a nested control behind the open overlay", [&] { stage.at("overlay").show(); },
         "panel/buttonInside", TapRefusal::BehindOverlay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage.setScreen("Title");
        stage.at("overlay").hide();
        for (const char* path :
             {"buttonGo", "panel/buttonInside", "switchOff", "switchOn", "overlay/buttonClose"}) {
            stage.at(path).attachTap("count", [&] { ++taps; });
        }
        taps = 0;
        c.arrange();
        EXPECT_EQ(stage.tapRefusal(c.path), c.refusal) << describe(stage.tapRefusal(c.path));
        EXPECT_FALSE(stage.tap(c.path));
        EXPECT_EQ(taps, 0);
    }
}

TEST_F(SmallStage, TheCoveredFaceTakesTapsOnceTheFaceOnTopIsHidden) {
    int offTaps = 0;
    stage.at("switchOff").attachTap("switchOffClick", [&] { ++offTaps; });
    stage.at("switchOn").attachTap("switchOnClick", [&] { stage.at("switchOn").hide(); });

    EXPECT_TRUE(stage.tap("switchOn"));
    EXPECT_EQ(stage.tapRefusal("switchOff"), TapRefusal::None);
    EXPECT_TRUE(stage.tap("switchOff"));
    EXPECT_EQ(offTaps, 1);
    EXPECT_EQ(stage.tapRefusal("switchOn"), TapRefusal::Hidden);
}

TEST_F(SmallStage, AnOpenOverlayTakesTapsOnlyOnItsOwnButtons) {
    int closes = 0;
    stage.at("overlay/buttonClose").attachTap("close", [&] {
        ++closes;
        stage.at("overlay").hide();
    });
    stage.at("overlay").show();

    EXPECT_EQ(stage.tapRefusal("overlay/buttonLink"), TapRefusal::None);
    EXPECT_EQ(stage.tapRefusal("note"), TapRefusal::BehindOverlay);
    EXPECT_TRUE(stage.tap("overlay/buttonClose"));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(stage.tapRefusal("buttonGo"), TapRefusal::None);
    EXPECT_EQ(stage.tapRefusal("note"), TapRefusal::None);
}

TEST_F(SmallStage, ALoopingAnimationStartsAtFrameOneOnEntryAndStartsOverAfterItsLastFrame) {
    stage.setScreen("Play");
    const Control* spinner = &stage.at("spinner");
    EXPECT_TRUE(spinner->playing());
    EXPECT_EQ(spinner->currentFrame(), 1);
    EXPECT_EQ(spinner->frameCount(), 5);

    std::vector<int> frames;
    for (int i = 0; i < 7; ++i) {
        stage.tick();
        frames.push_back(spinner->currentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 5, 1, 2, 3}));
    EXPECT_TRUE(spinner->playing());

    stage.setScreen("Title");
    stage.setScreen("Play");
    EXPECT_EQ(stage.at("spinner").currentFrame(), 1);
}

TEST_F(SmallStage, APlayOnceAnimationWaitsToBeStartedAndStopsOnItsLastFrame) {
    stage.setScreen("Play");
    Control& flash = stage.at("flash");
    EXPECT_FALSE(flash.playing());
    stage.tick();
    EXPECT_EQ(flash.currentFrame(), 1);

    flash.play();
    std::vector<int> frames;
    for (int i = 0; i < 5; ++i) {
        stage.tick();
        frames.push_back(flash.currentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 3, 3, 3}));
    EXPECT_FALSE(flash.playing());

    // Started again, it plays again from its first frame.
    flash.play();
    EXPECT_EQ(flash.currentFrame(), 1);
    stage.tick();
    EXPECT_EQ(flash.currentFrame(), 2);
}

// A front end draws again only when the revision has moved, so every change that shows must move it, and a
// still screen (hooks that set what is already there) must not.
TEST_F(SmallStage, TheRevisionMovesWithEveryChangeThatShowsAndOnlyThen) {
    struct Step {
        const char* what;
        std::function<void()> act;
        bool shows;
    };
    const std::vector<Step> steps = {
        {"a text changed", [&] { stage.at("caption").setText("Hello"); }, true},
        {"the same text again", [&] { stage.at("caption").setText("Hello"); }, false},
        {"a shared control hidden", [&] { stage.at("note").hide(); }, true},
        {"hidden again", [&] { stage.at("note").hide(); }, false},
        {"shown again", [&] { stage.at("note").show(); }, true},
        {"a child hidden", [&] { stage.at("panel/buttonInside").hide(); }, true},
        {"a scale changed", [&] { stage.at("panel").setScaleX(0.5); }, true},
        {"the same scale", [&] { stage.at("panel").setScaleX(0.5); }, false},
        {"a tick with nothing playing", [&] { stage.tick(); }, false},
        {"an overlay's animation started", [&] { stage.at("overlay").play(); }, true},
        {"a tick moving it on", [&] { stage.tick(); }, true},
        {"another screen", [&] { stage.setScreen("Play"); }, true},
        {"a looping animation's tick", [&] { stage.tick(); }, true},
        {"a shared text changed on the new screen", [&] { stage.at("note").setText("bye"); }, true},
    };
    for (const Step& step : steps) {
        const auto before = stage.revision();
        step.act();
        EXPECT_EQ(stage.revision() != before, step.shows) << step.what;
    }
}

TEST_F(SmallStage, AnimationsMoveBeforeTheTickHooksLookAtThem) {
    stage.setScreen("Play");
    std::vector<int> seen;
    stage.at("spinner").attachTick("watch", [&] { seen.push_back(stage.at("spinner").currentFrame()); });
    stage.tick();
    stage.tick();
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

TEST_F(SmallStage, AHookThatChangesTheScreenEndsTheOldScreensHooksForThatTick) {
    // Both own controls of "Play" watch the tick and leave for "Title"; whichever runs first, the other's
    // control is gone and its hook must not run (running it would touch a removed control, which the
    // sanitizer build reports). The stage's hook and a shared control's hook still run.
    stage.setScreen("Play");
    int leaves = 0;
    int stageHooks = 0;
    int sharedHooks = 0;
    for (const char* name : {"spinner", "flash"}) {
        stage.at(name).attachTick("leave", [&] {
            ++leaves;
            stage.setScreen("Title");
        });
    }
    stage.attachTick("everyFrame", [&] { ++stageHooks; });
    stage.at("note").attachTick("noteWatch", [&] { ++sharedHooks; });

    stage.tick();
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(stage.screen(), "Title");
    EXPECT_EQ(stageHooks, 1);
    EXPECT_EQ(sharedHooks, 1);

    stage.tick();
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(stageHooks, 2);
    EXPECT_EQ(sharedHooks, 2);
}

TEST_F(SmallStage, AHookThatDetachesItselfRunsNoMore) {
    int runs = 0;
    stage.at("note").attachTick("once", [&] {
        ++runs;
        stage.at("note").detachTick("once");
    });
    stage.at("note").attachTick("once", [&] { runs += 100; });  // already attached: changes nothing
    stage.tick();
    stage.tick();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(stage.at("note").hasTickHook("once"));
}

TEST_F(SmallStage, AStageHookAttachedTwiceRunsOncePerTick) {
    int runs = 0;
    for (int i = 0; i < 3; ++i) stage.attachTick("everyFrame", [&] { ++runs; });
    stage.tick();
    stage.setScreen("Play");
    stage.tick();
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace pictolock
