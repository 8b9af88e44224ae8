// Sound cues and the menu's sound switch: which cue plays when, and how the player's choice travels.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "headless/play_driver.h"

namespace pictolock::headless {
namespace {

using namespace std::chrono_literals;

using Cues = std::vector<std::string>;

// The switch as the player sees it on the menu: "on" (both faces, on lying on top), "off" (only the off
// face) or "away" (neither).
std::string switchFace(PlayDriver& driver) {
    // Reads visibility and not whether a tap would land, so the covered off face still counts as
    // visible. The one combination that should not occur returns a descriptive text, which makes
    // the comparison in the calling test fail with a readable message.
    const bool on = driver.stage().at("buttonSoundOn").visible();
    const bool off = driver.stage().at("buttonSoundOff").visible();
    if (on && off) return "on";
    if (!on && off) return "off";
    if (!on && !off) return "away";
    return "broken: on face without off face";
}

// Used together with cuesSoFar: take the count before an action, then ask for what was added
// since. `from` must not exceed the number of cues played, and 0 asks for the whole run.
Cues cuesSince(PlayDriver& driver, std::size_t from) {
    // Held in a local so that both iterators below belong to the same vector.
    const auto assets = driver.platform().sound.playedAssets();
    return {assets.begin() + static_cast<long>(from), assets.end()};
}

// The count is used as an index into playedAssets, so the two lists have to stay in step, one
// asset name per play.
std::size_t cuesSoFar(PlayDriver& driver) {
    return driver.platform().sound.plays().size();
}

TEST(SoundCues, WithSoundOnEveryCuePlays) {
    PlayDriver driver;
    driver.launchToMenu();
    EXPECT_EQ(switchFace(driver), "on");
    EXPECT_TRUE(driver.state().soundOn);

    driver.tap("buttonStart");
    EXPECT_EQ(cuesSince(driver, 0), Cues{"WinSound"});
    EXPECT_EQ(switchFace(driver), "away");

    std::size_t before = cuesSoFar(driver);
    // Dialling lies inside the measured span, so a single ErrorSound also shows that turning the
    // wheels adds no cue.
    driver.dial(driver.wrongCode());
    driver.submit();
    EXPECT_EQ(cuesSince(driver, before), Cues{"ErrorSound"});

    before = cuesSoFar(driver);
    driver.solveLevel();
    EXPECT_EQ(cuesSince(driver, before), Cues{"WinSound"});

    before = cuesSoFar(driver);
    driver.tap("buttonMenu");
    // The Menu button uses the same cue as Start and a solved level, so a test can tell them apart
    // only by when they were played.
    EXPECT_EQ(cuesSince(driver, before), Cues{"WinSound"});
    EXPECT_EQ(switchFace(driver), "on");
    EXPECT_TRUE(driver.state().soundOn);
}

TEST(SoundCues, WithTheSwitchOffNothingPlaysAndTheSwitchComesBackOff) {
    PlayDriver driver;
    driver.launchToMenu();
    // The on face is the one to tap for switching off; the tap hides it and leaves the off face
    // underneath.
    driver.tap("buttonSoundOn");
    EXPECT_EQ(switchFace(driver), "off");
    EXPECT_FALSE(driver.state().soundOn);

    driver.tap("buttonStart");
    EXPECT_FALSE(driver.state().soundOn);
    driver.dial(driver.wrongCode());
    driver.submit();
    driver.solveLevel();
    driver.tap("buttonMenu");
    // Looks at the complete list of the run, so it covers Start, the wrong code, the solved level
    // and the return at once.
    EXPECT_TRUE(driver.platform().sound.plays().empty());
    EXPECT_EQ(switchFace(driver), "off");
    // The menu switches soundOn on whatever the switch shows; the switch still decides the next start.
    EXPECT_TRUE(driver.state().soundOn);

    // The second round begins with soundOn true while the switch shows off. Start has to take over
    // the switch's setting before its cue is due, or a WinSound would be recorded here.
    driver.tap("buttonStart");
    EXPECT_FALSE(driver.state().soundOn);
    driver.solveLevel();
    driver.tap("buttonMenu");
    EXPECT_TRUE(driver.platform().sound.plays().empty());
    EXPECT_EQ(switchFace(driver), "off");
}

TEST(SoundCues, SwitchTurnedBackOnAfterAReturnPlaysAgain) {
    PlayDriver driver;
    driver.launchToMenu();
    driver.tap("buttonSoundOn");
    driver.tap("buttonStart");
    driver.tap("buttonMenu");
    ASSERT_EQ(switchFace(driver), "off");

    // soundOn was already true after the return, so its check below would pass without this tap.
    // The face of the switch and the cue on the next start are what prove that the tap worked.
    driver.tap("buttonSoundOff");
    EXPECT_EQ(switchFace(driver), "on");
    EXPECT_TRUE(driver.state().soundOn);
    EXPECT_TRUE(driver.platform().sound.plays().empty()) << "the switch itself is silent";
    driver.tap("buttonStart");
    // Counting from 0 also shows that the start and the return made with sound off left no cue
    // behind.
    EXPECT_EQ(cuesSince(driver, 0), Cues{"WinSound"});
    EXPECT_TRUE(driver.state().soundOn);
}

TEST(SoundCues, InfoButtonAfterAReturnWithSoundOffBringsSoundOnIntoLineWithTheSwitch) {
    PlayDriver driver;
    driver.launchToMenu();
    driver.tap("buttonSoundOn");
    driver.tap("buttonStart");
    driver.tap("buttonMenu");
    // Sets out the disagreement the test is about: returning made soundOn true while the switch
    // still shows off.
    ASSERT_TRUE(driver.state().soundOn);
    ASSERT_EQ(switchFace(driver), "off");

    driver.tap("buttonInfo");
    EXPECT_FALSE(driver.state().soundOn);
    driver.tap("infoPage/buttonGoToMenu");
    EXPECT_EQ(switchFace(driver), "off");
    // Closing the overlay must not count as entering the menu, since that entry would set soundOn
    // to true again.
    EXPECT_FALSE(driver.state().soundOn);
    driver.tap("buttonStart");
    EXPECT_TRUE(driver.platform().sound.plays().empty());
}

TEST(SoundCues, LastLevelStartsTheSuccessAndTheFinalCueTogetherOnlyWithSoundOn) {
    for (const bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        PlayDriver driver;
        // With progress at 33, Start opens the last level directly and one solved lock leads to
        // the end screen.
        driver.saveProgress(33.0);
        driver.launchToMenu();
        if (!soundOn) driver.tap("buttonSoundOn");
        driver.tap("buttonStart");
        driver.frames(30);
        // Taken after Start, whose own cue would otherwise be counted with the two final ones.
        const std::size_t before = cuesSoFar(driver);
        driver.solveLevel();
        ASSERT_EQ(driver.screen(), "TheEnd");
        if (soundOn) {
            EXPECT_EQ(cuesSince(driver, before), (Cues{"WinSound", "TotalWinSound"}));
            const auto& plays = driver.platform().sound.plays();
            // Equal times show that the second cue does not wait for the first one to finish.
            EXPECT_EQ(plays[before].at, plays[before + 1].at);
        } else {
            EXPECT_TRUE(driver.platform().sound.plays().empty());
        }
        EXPECT_EQ(switchFace(driver), "away");
    }
}

TEST(SoundSwitch, ShowsOneFaceAtATimeAndTakesTapsOnTheTopOne) {
    PlayDriver driver;
    driver.launchToMenu();
    // shown and canTap answer different questions: the off face counts as shown while the on face
    // above it takes the taps.
    EXPECT_TRUE(driver.shown("buttonSoundOn"));
    EXPECT_TRUE(driver.shown("buttonSoundOff"));
    EXPECT_TRUE(driver.canTap("buttonSoundOn"));
    EXPECT_FALSE(driver.canTap("buttonSoundOff")) << "the on face covers the off face";

    driver.tap("buttonSoundOn");
    EXPECT_FALSE(driver.shown("buttonSoundOn"));
    EXPECT_TRUE(driver.shown("buttonSoundOff"));
    EXPECT_FALSE(driver.canTap("buttonSoundOn"));
    EXPECT_TRUE(driver.canTap("buttonSoundOff"));
    EXPECT_FALSE(driver.state().soundOn);

    driver.tap("buttonSoundOff");
    EXPECT_TRUE(driver.shown("buttonSoundOn"));
    // Switching back on brings the on face back without hiding the off face, which returns the
    // switch to its first state.
    EXPECT_TRUE(driver.shown("buttonSoundOff"));
    EXPECT_TRUE(driver.state().soundOn);
    EXPECT_TRUE(driver.platform().sound.plays().empty());

    driver.tap("buttonStart");
    EXPECT_FALSE(driver.canTap("buttonSoundOn")) << "the switch is in use on the menu only";
    EXPECT_FALSE(driver.canTap("buttonSoundOff"));
}

TEST(SoundSwitch, EveryRunStartsWithTheSwitchOn) {
    PlayDriver firstRun;
    firstRun.launchToMenu();
    firstRun.tap("buttonSoundOn");
    firstRun.tap("buttonStart");
    firstRun.solveLevel();
    firstRun.tap("buttonMenu");
    ASSERT_EQ(switchFace(firstRun), "off");

    // A second driver stands for a new start of the game. The saved level is the one thing handed
    // over, so the switch position of the first run has no way to reach it.
    PlayDriver nextRun;
    const std::optional<double> saved = firstRun.savedLevel();
    // Must stop the test when nothing was saved, because the value is dereferenced next.
    ASSERT_TRUE(saved.has_value());
    nextRun.saveProgress(*saved);
    nextRun.launch();
    // soundOn is false from launch until the menu's first entry turns it on.
    EXPECT_FALSE(nextRun.state().soundOn);
    nextRun.finishLoading();
    nextRun.playIntro();
    EXPECT_EQ(switchFace(nextRun), "on");
    EXPECT_TRUE(nextRun.state().soundOn);
    nextRun.tap("buttonStart");
    EXPECT_EQ(nextRun.platform().sound.playedAssets(), Cues{"WinSound"});
}

TEST(SoundCues, SoundsAreMadeReadyAgainOnEveryMenuEntry) {
    PlayDriver driver;
    driver.launch();
    driver.finishLoading();
    // The intro begins on frame 1, so this many ticks leave it on the last frame but one; the
    // single tick further down reaches the last frame and opens the menu.
    driver.frames(introFrameCount - 2);
    EXPECT_EQ(driver.platform().sound.soundsMade(), 0) << "no sound exists before the menu";
    driver.frames(1);
    ASSERT_EQ(driver.screen(), "Menu");
    EXPECT_EQ(driver.platform().sound.soundsMade(), 3);

    // With launch as the first entry, the total goes 6, 9, 12. The three rounds play two cues
    // apiece, one for Start and one for the way back, which gives the six WinSounds expected
    // below.
    for (int entry = 2; entry <= 4; ++entry) {
        driver.tap("buttonStart");
        driver.tap("buttonMenu");
        EXPECT_EQ(driver.platform().sound.soundsMade(), 3 * entry);
    }
    // Each return's cue was played although new sounds were made right after it.
    EXPECT_EQ(driver.platform().sound.playedAssets(), Cues(6, "WinSound"));

    // Checks a cue other than WinSound as well, using the sounds made at the latest menu entry.
    driver.tap("buttonStart");
    driver.dial(driver.wrongCode());
    driver.submit();
    EXPECT_EQ(driver.platform().sound.playedAssets().back(), "ErrorSound");
}

TEST(SoundCues, SilentControlsPlayNothing) {
    // `prepare` may play cues on its way to the control, while `act` must add none.
    struct Silent {
        const char* what;
        std::function<void(PlayDriver&)> prepare;
        std::function<void(PlayDriver&)> act;
    };
    const auto onLevel = [](int level) {
        // The level is captured by value, since the returned function runs after the outer call,
        // and its parameter, are gone.
        return [level](PlayDriver& d) {
            d.saveProgress(level);
            d.launchToMenu();
            d.tap("buttonStart");
            d.frames(1);
        };
    };
    // Progress 5 leaves lower levels to choose from, so the left arrow has somewhere to go.
    const auto onMenuWithProgress = [](PlayDriver& d) {
        d.saveProgress(5.0);
        d.launchToMenu();
    };
    const auto withInfoOpen = [](PlayDriver& d) {
        d.launchToMenu();
        d.tap("buttonInfo");
    };
    const Silent silents[] = {
        {"selector arrows", onMenuWithProgress,
         [](PlayDriver& d) {
             d.tapTimes("arrowLeftLevel", 3);
             d.tapTimes("arrowRightLevel", 3);
         }},
        {"sound switch", onMenuWithProgress,
         [](PlayDriver& d) {
             // The order matters: the off face can be tapped only once the on face above it is
             // hidden.
             d.tap("buttonSoundOn");
             d.tap("buttonSoundOff");
         }},
        {"exit button", onMenuWithProgress, [](PlayDriver& d) { d.tap("buttonExit"); }},
        {"menu's full-edition button", onMenuWithProgress,
         [](PlayDriver& d) { d.tap("buttonGetFullVersionMenu"); }},
        {"hint with an advertisement", onLevel(1),
         [](PlayDriver& d) {
             // The advertisement can be presented only after the hint was asked for, and closed
             // only after it was presented, so these steps cannot be swapped.
             d.tap("buttonHint");
             d.presentAd();
             d.wait(2000ms);
             d.closeAd();
         }},
        {"hint without a connection", onLevel(1),
         [](PlayDriver& d) {
             d.tap("buttonHint");
             d.failAd();
             d.wait(2000ms);
         }},
        {"wheel steps", onLevel(4),
         [](PlayDriver& d) {
             for (int wheel = 1; wheel <= d.levelOnScreen().wheelCount; ++wheel) {
                 // One step forward and two back take the wheel past the symbol it started on, so
                 // both directions and both sides of that symbol are tried.
                 d.tap(d.wheelPath(wheel, "buttonNumber"));
                 d.tap(d.wheelPath(wheel, "buttonNumberPrevious"));
                 d.tap(d.wheelPath(wheel, "buttonNumberPrevious"));
             }
         }},
        {"overlay links", withInfoOpen,
         [](PlayDriver& d) {
             d.tap("infoPage/linkFacebook");
             d.tap("infoPage/linkTwitter");
             d.tap("infoPage/linkVkontakte");
             d.tap("infoPage/linkMoreGames");
         }},
        {"overlay's full-edition button", withInfoOpen,
         [](PlayDriver& d) { d.tap("infoPage/buttonGetFullVersion"); }},
        {"end screen's full-edition button",
         [](PlayDriver& d) {
             // Reaching the end screen plays several cues, but this happens in the preparation and
             // lies before the measured span.
             d.saveProgress(33.0);
             d.launchToMenu();
             d.tap("buttonStart");
             d.solveLevel();
         },
         [](PlayDriver& d) { d.tap("theend/buttonGetFullVersion"); }},
    };
    for (const Silent& silent : silents) {
        SCOPED_TRACE(silent.what);
        PlayDriver driver;
        silent.prepare(driver);
        ASSERT_TRUE(driver.state().soundOn) << "the controls must be silent although sound is on";
        // Taken after the preparation, because Start has already played its cue in several of the
        // cases.
        const std::size_t before = cuesSoFar(driver);
        silent.act(driver);
        EXPECT_EQ(cuesSince(driver, before), Cues{});
    }
}

}  // namespace
}  // namespace pictolock::headless
