// The info overlay over the menu and the levels: its cues, what closing restores, its links and taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "headless/play_driver.h"

namespace pictolock::headless {
namespace {

// Plays the game through PlayDriver and checks what the info overlay changes and what it must
// leave alone. Tests reach the menu or a level, tap buttonInfo, and mostly close again with
// infoPage/buttonGoToMenu. Effects are read back from the recorded sounds, browser openings,
// analytics reports and journal, usually as the difference from a count taken just before a tap.
// This list is kept in name order, because it is compared whole with the sorted result of
// tappableInNameOrder; a new overlay button has to go in at its sorted place.
const std::vector<std::string> overlayButtons{
    "infoPage/buttonGetFullVersion", "infoPage/buttonGoToMenu", "infoPage/linkFacebook",
    "infoPage/linkMoreGames",        "infoPage/linkTwitter",    "infoPage/linkVkontakte",
};

// The five addresses all differ, so a link wired to another link's page fails its comparison. The
// other settings keep their defaults.
Settings addressesUnderTest() {
    Settings settings = defaultSettings();
    settings.facebookPageUrl = "https://social.test/facebook-of-the-maker";
    settings.twitterPageUrl = "https://social.test/twitter-of-the-maker";
    settings.vkontaktePageUrl = "https://social.test/vkontakte-of-the-maker";
    settings.moreGamesUrl = "https://store.test/developer/maker";
    settings.fullEditionUrl = "https://store.test/app/full-edition";
    return settings;
}

// The buttons the player could tap now, in name order.
std::vector<std::string> tappableInNameOrder(const PlayDriver& driver) {
    std::vector<std::string> buttons = driver.tappableButtons();
    std::sort(buttons.begin(), buttons.end());
    return buttons;
}

// The sounds played since `before` plays had been recorded.
std::vector<std::string> playsSince(PlayDriver& driver, size_t before) {
    // A local copy, so that both iterators below come from the same vector.
    const auto all = driver.platform().sound.playedAssets();
    // `before` must not exceed the number of plays recorded. With 2 counted before and 3 recorded
    // now, the result holds only the third.
    return {all.begin() + static_cast<long>(before), all.end()};
}

bool visible(PlayDriver& driver, std::string_view path) {
    return driver.stage().at(path).visible();
}

// Away means that neither face of the switch is visible, as on the levels.
enum class Switch { On, Off, Away };

// The on face lies over the off face, so sound on shows as both visible and sound off as the off
// face alone. Testing only the off face could not tell the two apart.
Switch switchState(PlayDriver& driver) {
    const bool on = visible(driver, "buttonSoundOn");
    const bool off = visible(driver, "buttonSoundOff");
    if (on && off) return Switch::On;
    if (!on && off) return Switch::Off;
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning
    // Switch cannot do.
    EXPECT_FALSE(on) << "the on face never shows without the off face beneath it";
    return Switch::Away;
}

// Each row reaches a screen with a new driver, opens and closes the overlay once, and states the
// expected cues and controls. The rows with sound off expect silence at both steps, and soundOn
// must stay false throughout.
TEST(InfoOverlay, OpeningAndClosingOnTheMenuAndOnLevels) {
    struct Case {
        const char* where;
        std::function<void(PlayDriver&)> reach;
        const char* screen;
        bool cueOnOpening;
        // Checked twice: while the overlay is open and again after it has closed.
        bool soundOnWhileOpen;
        bool cueOnClosing;
        // On the menu this also decides whether the next tap on buttonStart is expected to play
        // the cue.
        Switch switchAfterClosing;
        bool selectorAfterClosing;
        bool menuButtonAfterClosing;
    };
    const std::vector<Case> cases{
        {"menu, switch on", [](PlayDriver& d) { d.launchToMenu(); }, "Menu", true, true, true, Switch::On,
         true, false},
        {"menu, switch off after a return",
         [](PlayDriver& d) {
             // The sound is turned off and a level is visited before the overlay opens, so the row
             // also covers a switch state that has to survive the return to the menu.
             d.launchToMenu();
             d.tap("buttonSoundOn");
             d.tap("buttonStart");
             d.tap("buttonMenu");
         },
         "Menu", false, false, false, Switch::Off, true, false},
        {"level 1, sound on",
         [](PlayDriver& d) {
             d.launchToMenu();
             d.tap("buttonStart");
         },
         "L1", true, true, true, Switch::Away, false, true},
        {"level 20, sound on",
         [](PlayDriver& d) {
             d.launchOnLevel(20);
             d.frames(1);
         },
         "L20", true, true, true, Switch::Away, false, true},
        {"level 1, sound off",
         [](PlayDriver& d) {
             // On a level the switch is not shown, so here only soundOn and the missing cues tell
             // that the choice made on the menu still holds.
             d.launchToMenu();
             d.tap("buttonSoundOn");
             d.tap("buttonStart");
         },
         "L1", false, false, false, Switch::Away, false, true},
    };
    const std::vector<std::string> cue{"WinSound"};
    const std::vector<std::string> silence{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        PlayDriver driver;
        c.reach(driver);
        // A fatal failure here leaves the whole test, so the rows after it are not run.
        ASSERT_EQ(driver.screen(), c.screen);

        // Counted after reach, so that sounds played on the way to the screen are not taken for
        // the opening cue.
        size_t plays = driver.platform().sound.plays().size();
        driver.tap("buttonInfo");
        EXPECT_TRUE(driver.shown("infoPage"));
        // The whole list is compared, so a cue played twice fails as surely as a missing one.
        EXPECT_EQ(playsSince(driver, plays), c.cueOnOpening ? cue : silence);
        EXPECT_EQ(driver.state().soundOn, c.soundOnWhileOpen);

        plays = driver.platform().sound.plays().size();
        driver.tap("infoPage/buttonGoToMenu");
        EXPECT_EQ(playsSince(driver, plays), c.cueOnClosing ? cue : silence);
        EXPECT_EQ(driver.screen(), c.screen);
        EXPECT_FALSE(driver.shown("infoPage"));
        EXPECT_TRUE(driver.canTap("buttonInfo"));
        EXPECT_EQ(switchState(driver), c.switchAfterClosing);
        EXPECT_EQ(visible(driver, "levelMenuText"), c.selectorAfterClosing);
        EXPECT_EQ(visible(driver, "buttonMenu"), c.menuButtonAfterClosing);
        EXPECT_EQ(driver.state().soundOn, c.soundOnWhileOpen) << "closing leaves soundOn as it was";

        // Only the menu has buttonStart, so the level rows stop here.
        if (driver.screen() == "Menu") {
            plays = driver.platform().sound.plays().size();
            driver.tap("buttonStart");
            EXPECT_EQ(playsSince(driver, plays), c.switchAfterClosing == Switch::On ? cue : silence)
                << "the next start follows the switch";
        }
    }
}

// Compares the complete list of tappable controls, so one control left reachable beneath the
// overlay is enough to fail. It is run on the menu and on a level, whose controls differ.
TEST(InfoOverlay, OpenOverlayTakesEveryTapFromWhatLiesBeneath) {
    PlayDriver driver;
    driver.launchToMenu();
    ASSERT_TRUE(driver.canTap("buttonStart"));
    driver.tap("buttonInfo");
    EXPECT_EQ(tappableInNameOrder(driver), overlayButtons);
    // The reason matters as well as the refusal: BehindOverlay shows that the overlay stopped the
    // tap, not some state of the button itself.
    EXPECT_EQ(driver.stage().tapRefusal("buttonStart"), TapRefusal::BehindOverlay);
    EXPECT_EQ(driver.stage().tapRefusal("buttonSoundOn"), TapRefusal::BehindOverlay);
    driver.tap("infoPage/buttonGoToMenu");
    EXPECT_TRUE(driver.canTap("buttonStart"));

    // Progress is saved while the menu is already up. A level is entered and left before the start
    // that must land on L2.
    driver.saveProgress(2.0);
    driver.tap("buttonStart");
    driver.tap("buttonMenu");
    driver.tap("buttonStart");  // level 2: a lock of several wheels
    driver.frames(1);
    ASSERT_EQ(driver.screen(), "L2");
    ASSERT_TRUE(driver.canTap("buttonHint"));
    driver.tap("buttonInfo");
    EXPECT_EQ(tappableInNameOrder(driver), overlayButtons);
    EXPECT_EQ(driver.stage().tapRefusal(driver.wheelPath(1, "buttonNumber")), TapRefusal::BehindOverlay);
    EXPECT_EQ(driver.stage().tapRefusal("buttonMenu"), TapRefusal::BehindOverlay);
}

TEST(InfoOverlay, LinksOpenTheirAddressesAndLeaveTheOverlayOpen) {
    const Settings settings = addressesUnderTest();
    const std::vector<std::pair<std::string, std::string>> links{
        {"infoPage/linkFacebook", settings.facebookPageUrl},
        {"infoPage/linkTwitter", settings.twitterPageUrl},
        {"infoPage/linkVkontakte", settings.vkontaktePageUrl},
        {"infoPage/linkMoreGames", settings.moreGamesUrl},
    };
    PlayDriver driver(settings);
    driver.launchToMenu();
    // The order counts: one driver serves both rounds, and the second leaves the menu through
    // buttonStart, which can be tapped only because the first round closed the overlay.
    for (const bool onLevel : {false, true}) {
        SCOPED_TRACE(onLevel ? "on level 1" : "on the menu");
        if (onLevel) driver.tap("buttonStart");
        const std::string screen = driver.screen();
        driver.tap("buttonInfo");
        // Taken after the overlay has opened, so its opening cue is already counted and the links
        // must add nothing.
        const size_t plays = driver.platform().sound.plays().size();
        const size_t reports = driver.platform().analytics.reports().size();
        for (const auto& [path, url] : links) {
            SCOPED_TRACE(path);
            const size_t opened = driver.platform().browser.opened().size();
            driver.tap(path);
            // Fatal, so that back() below is read only when this tap has added exactly one entry.
            ASSERT_EQ(driver.platform().browser.opened().size(), opened + 1);
            EXPECT_EQ(driver.platform().browser.opened().back(), url);
            EXPECT_TRUE(driver.shown("infoPage"));
            EXPECT_EQ(driver.screen(), screen);
        }
        EXPECT_EQ(driver.platform().sound.plays().size(), plays) << "links are silent";
        EXPECT_EQ(driver.platform().analytics.reports().size(), reports) << "links report nothing";

        driver.tap("infoPage/buttonGoToMenu");
        // Still measured from the count before the links, so the closing cue must be the one sound
        // since the overlay opened.
        EXPECT_EQ(playsSince(driver, plays), std::vector<std::string>{"WinSound"});
        EXPECT_FALSE(driver.shown("infoPage"));
    }
}

TEST(InfoOverlay, FullEditionButtonOpensTheStorePageThenReportsOneEvent) {
    const Settings settings = addressesUnderTest();
    PlayDriver driver(settings);
    driver.launchToMenu();
    driver.tap("buttonInfo");
    // The journal records browser and analytics entries in one sequence, which lets the comparison
    // below check their order; separate counts could not.
    const size_t mark = driver.platform().journal.mark();
    driver.tap("infoPage/buttonGetFullVersion");
    EXPECT_EQ(driver.platform().journal.since(mark),
              (std::vector<std::string>{"browser " + settings.fullEditionUrl,
                                        "analytics event uiEvents/click/Button GetFullVersion"}));
    EXPECT_EQ(driver.screen(), "Menu");
    EXPECT_TRUE(driver.shown("infoPage"));
}

// Covers two kinds of state a close could reset: the dialled wheels of a level and the level
// chosen on the menu.
TEST(InfoOverlay, ClosingLeavesTheScreenAndItsControlsAsTheyWere) {
    {
        SCOPED_TRACE("level 4, a lock of letter wheels");
        PlayDriver driver;
        driver.launchOnLevel(4);
        driver.frames(1);
        ASSERT_EQ(driver.screen(), "L4");
        // No wheel is left on A, the first letter, so a reset of any one of the four would show.
        driver.dial("CZYB");
        // Held by value, so it keeps the counters as they were before the overlay opened.
        const GameState dialled = driver.state();
        driver.tap("buttonInfo");
        driver.tap("infoPage/buttonGoToMenu");
        EXPECT_EQ(driver.screen(), "L4");
        EXPECT_EQ(driver.shownCode(), "CZYB");
        EXPECT_EQ(driver.state().counter1, dialled.counter1);
        EXPECT_EQ(driver.state().counter2, dialled.counter2);
        EXPECT_EQ(driver.state().counter3, dialled.counter3);
        EXPECT_EQ(driver.state().counter4, dialled.counter4);
        EXPECT_EQ(driver.state().currentLevel, 4);
        EXPECT_EQ(driver.text("levelNumber"), "4");
    }
    {
        SCOPED_TRACE("the menu with a level chosen");
        PlayDriver driver;
        driver.saveProgress(5.0);
        driver.launchToMenu();
        // Two steps down from the saved level 5 give level 3. Falling back to the saved progress
        // would show 5 and start L5.
        driver.tapTimes("arrowLeftLevel", 2);
        driver.tap("buttonInfo");
        driver.tap("infoPage/buttonGoToMenu");
        EXPECT_EQ(driver.screen(), "Menu");
        EXPECT_EQ(driver.text("levelMenuText"), "3");
        driver.tap("buttonStart");
        EXPECT_EQ(driver.screen(), "L3");
    }
}

TEST(InfoOverlay, OpeningPlaysTheOverlayAndClosingPlaysTheShadow) {
    PlayDriver driver;
    driver.launchToMenu();
    // References, so every later check reads the control's present state.
    const Control& overlay = driver.stage().at("infoPage");
    const Control& shadow = driver.stage().at("shadow");
    EXPECT_FALSE(overlay.playing());
    EXPECT_FALSE(shadow.playing());

    driver.tap("buttonInfo");
    EXPECT_TRUE(overlay.playing());
    EXPECT_EQ(overlay.currentFrame(), 1);
    EXPECT_FALSE(shadow.playing());
    // Opening puts the overlay on frame 1, and five more frames bring it to 6.
    driver.frames(5);
    EXPECT_EQ(overlay.currentFrame(), 6);

    driver.tap("infoPage/buttonGoToMenu");
    EXPECT_TRUE(shadow.playing());
    EXPECT_EQ(shadow.currentFrame(), 1);
    // From frame 1 the last frame is shadowFrameCount - 1 steps away. The extra step shows that
    // the shadow stays there instead of starting again.
    driver.frames(shadowFrameCount);
    EXPECT_FALSE(shadow.playing()) << "the shadow plays once";
    EXPECT_EQ(shadow.currentFrame(), shadowFrameCount);

    driver.tap("buttonInfo");
    EXPECT_TRUE(overlay.playing());
    // The overlay had moved on to frame 6 before it was closed, so frame 1 proves a restart.
    EXPECT_EQ(overlay.currentFrame(), 1) << "each opening plays the overlay from its start";
}

// Entering the menu must hide the overlay in two situations: at the first arrival after loading
// and the intro, and when showScreen moves there from a level with the overlay open.
TEST(InfoOverlay, EnteringTheMenuClosesAnOpenOverlay) {
    PlayDriver driver;
    driver.launch();
    ASSERT_TRUE(driver.stage().at("infoPage").visible()) << "the overlay is designed open";
    driver.finishLoading();
    driver.playIntro();
    EXPECT_FALSE(driver.shown("infoPage"));
    EXPECT_TRUE(driver.canTap("buttonStart"));

    // The open overlay takes the menu button's tap, so the move is made as the game makes it.
    driver.tap("buttonStart");
    driver.tap("buttonInfo");
    ASSERT_TRUE(driver.shown("infoPage"));
    driver.game().showScreen("Menu");
    EXPECT_FALSE(driver.shown("infoPage"));
    EXPECT_TRUE(driver.canTap("buttonStart"));
}

}  // namespace
}  // namespace pictolock::headless
