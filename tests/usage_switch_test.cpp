// The info page's switch for sharing anonymous usage reports, as the player meets it on the menu and the
// levels.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/layout.h"
#include "headless/play_driver.h"

namespace pictolock::headless {
namespace {

using State = UsageSharing::State;

// The switch's controls as the layout places them: its faces by their art, its line as the info page's one
// text field.
struct SwitchPaths {
    std::string offFace, onFace, lockedFace, line;
};

SwitchPaths switchPathsFromLayout() {
    std::ifstream file(std::string(PICTOLOCK_ASSET_DIR) + "/layout.txt");
    std::stringstream text;
    text << file.rdbuf();
    const LayoutParse parse = Layout::parse(text.str());
    SwitchPaths paths;
    for (const Layout::Section& section : parse.layout->sections()) {
        for (const LayoutEntry& e : section.entries) {
            if (!e.path.starts_with("infoPage/")) continue;
            if (e.art == "ui/switch-share-off.svg") paths.offFace = e.path;
            if (e.art == "ui/switch-share-on.svg") paths.onFace = e.path;
            if (e.art == "ui/switch-share-locked.svg") paths.lockedFace = e.path;
            if (e.text && e.art.empty()) paths.line = e.path;
        }
    }
    return paths;
}

const SwitchPaths paths = switchPathsFromLayout();

void openInfoPageOnMenu(PlayDriver& driver) {
    driver.launchToMenu();
    driver.tap("buttonInfo");
}

void openInfoPageOnLevel(PlayDriver& driver) {
    driver.launchToMenu();
    driver.tap("buttonStart");
    driver.frames(1);
    driver.tap("buttonInfo");
}

TEST(UsageSwitch, TheInfoPageShowsWhatTheFrontEndKeepsAndOnlyATurnableSwitchTakesTaps) {
    ASSERT_FALSE(paths.offFace.empty() || paths.onFace.empty() || paths.lockedFace.empty() ||
                 paths.line.empty())
        << "the layout places no usage switch on the info page";
    struct Case {
        const char* what;
        State state;
        std::function<void(PlayDriver&)> open;
        bool onShown, offShown, lockedShown;
        const char* line;
    };
    const std::vector<Case> cases{
        {"off, on the menu", State::off, openInfoPageOnMenu, false, true, false, "Share anonymous usage"},
        {"on, on the menu", State::on, openInfoPageOnMenu, true, true, false, "Share anonymous usage"},
        {"on, on a level", State::on, openInfoPageOnLevel, true, true, false, "Share anonymous usage"},
        {"no server", State::noServer, openInfoPageOnMenu, false, false, true, "No usage is sent"},
        {"a privacy signal", State::privacySignal, openInfoPageOnLevel, false, false, true,
         "Off: privacy signal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayDriver driver;
        driver.platform().usageSharing.setState(c.state);
        c.open(driver);
        EXPECT_EQ(driver.shown(paths.onFace), c.onShown);
        EXPECT_EQ(driver.shown(paths.offFace), c.offShown);
        EXPECT_EQ(driver.shown(paths.lockedFace), c.lockedShown);
        EXPECT_EQ(driver.text(paths.line), c.line);
        // The face on top is the one a tap reaches; a locked switch takes none.
        EXPECT_EQ(driver.canTap(paths.onFace), c.onShown);
        EXPECT_EQ(driver.canTap(paths.offFace), c.offShown && !c.onShown);
        EXPECT_TRUE(driver.platform().usageSharing.turns().empty()) << "opening the page turned the switch";
    }
}

TEST(UsageSwitch, TappingTurnsSharingOnThenOffAndTheFaceFollowsAcrossClosingAndOpening) {
    PlayDriver driver;
    driver.platform().usageSharing.setState(State::off);
    openInfoPageOnMenu(driver);

    driver.tap(paths.offFace);
    EXPECT_EQ(driver.platform().usageSharing.turns(), std::vector<bool>{true});
    EXPECT_EQ(driver.platform().usageSharing.sharingState(), State::on);
    EXPECT_TRUE(driver.shown(paths.onFace));
    EXPECT_TRUE(driver.shown("infoPage")) << "the switch closed the page";

    driver.tap("infoPage/buttonGoToMenu");
    driver.tap("buttonStart");
    driver.frames(1);
    driver.tap("buttonInfo");
    EXPECT_TRUE(driver.shown(paths.onFace)) << "the page forgot the switch was on";

    driver.tap(paths.onFace);
    EXPECT_EQ(driver.platform().usageSharing.turns(), (std::vector<bool>{true, false}));
    EXPECT_FALSE(driver.shown(paths.onFace));
    EXPECT_TRUE(driver.canTap(paths.offFace));
    // The switch is the player's say on what is sent, not a report of its own.
    EXPECT_EQ(driver.platform().analytics.screenViews(), (std::vector<std::string>{"Main Menu", "Level 1"}));
}

TEST(UsageSwitch, AStateTheFrontEndChangedWhileThePageWasClosedShowsAtTheNextOpening) {
    PlayDriver driver;
    driver.platform().usageSharing.setState(State::on);
    openInfoPageOnMenu(driver);
    driver.tap("infoPage/buttonGoToMenu");
    driver.platform().usageSharing.setState(State::privacySignal);
    driver.tap("buttonInfo");
    EXPECT_FALSE(driver.shown(paths.onFace));
    EXPECT_TRUE(driver.shown(paths.lockedFace));
    EXPECT_EQ(driver.text(paths.line), "Off: privacy signal");
}

}  // namespace
}  // namespace pictolock::headless
