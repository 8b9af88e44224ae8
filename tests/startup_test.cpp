// Start-up as the player sees it: services started once, the loading bar and its percentage, the intro.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "headless/play_driver.h"

namespace pictolock::headless {
namespace {

// Follows the game from launch to the menu and checks what the player sees and which services are
// called on the way. A driver is launched, given loading reports and a completion, and then moved
// frame by frame through the intro. The helpers read the loading bar and the intro's frame, or
// search the platform's journal for lines and their order. The order of calls matters: the bar can
// be read only while the loading screen exists, and the intro's frames count from the completion
// report. Made-up identifiers in the settings let the launch test show that the configured values
// reach the services.
Settings testSettings() {
    Settings settings = defaultSettings();
    settings.adUnitId = "unit-under-test";
    settings.trackingId = "tracker-under-test";
    return settings;
}

long countOf(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

// Returns -1 when no line begins with the prefix. That sorts before any real position, so a test
// comparing two results has to make sure separately that both lines exist, as the launch test
// does.
long firstIndexOf(const std::vector<std::string>& lines, const std::string& prefix) {
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.starts_with(prefix); });
    return found == lines.end() ? -1 : static_cast<long>(found - lines.begin());
}

// Works only while the loading screen is up, because its controls are removed from the stage when
// loading completes.
double barScale(PlayDriver& driver) {
    return driver.stage().at("c_preloader/bar").scaleX();
}
std::string loadingText(PlayDriver& driver) {
    return driver.text("c_preloader/txtloading");
}
int introFrame(PlayDriver& driver) {
    return driver.stage().at("nameMC").currentFrame();
}

// Adds a control before its children and goes down the whole subtree, without asking whether
// anything in it can be seen.
void collectPaths(const Control& control, std::vector<std::string>& out) {
    out.push_back(control.path());
    for (const auto& child : control.children()) collectPaths(*child, out);
}

// Every control the player could put a finger on right now, of any kind: the loading screen and the intro
// have no buttons, so the driver's list of tappable buttons would leave them untried.
std::vector<std::string> tappableControls(PlayDriver& driver) {
    std::vector<std::string> paths;
    for (const Control* top : driver.stage().topLevelControls()) collectPaths(*top, paths);
    // Filters after collecting, so a child is judged by itself even when its parent takes no taps.
    std::erase_if(paths, [&](const std::string& path) { return !driver.canTap(path); });
    return paths;
}

// On `screen`, the shared buttons cannot be tapped, and a tap on each control there changes neither the
// screen nor the outside world.
void expectEveryTapIgnoredOn(PlayDriver& driver, const std::string& screen) {
    // A failed ASSERT in this helper leaves the helper but not the test that called it, so the
    // calling test goes on.
    ASSERT_EQ(driver.screen(), screen);
    for (const char* button : {"buttonHint", "buttonMenu", "buttonInfo", "buttonSoundOn", "buttonSoundOff",
                               "infoPage/buttonGoToMenu"}) {
        EXPECT_FALSE(driver.canTap(button)) << button << " on " << screen;
    }
    // The list is fixed before the first tap, so the loop does not depend on what the taps do to
    // the stage.
    const std::vector<std::string> controls = tappableControls(driver);
    // Without this, an empty list would let the loop below pass without trying a single tap.
    ASSERT_FALSE(controls.empty()) << "nothing on " << screen << " takes a finger";
    const std::size_t mark = driver.platform().journal.mark();
    for (const std::string& path : controls) {
        driver.tap(path);
        EXPECT_EQ(driver.screen(), screen) << path;
    }
    EXPECT_EQ(driver.platform().journal.since(mark), std::vector<std::string>{}) << "taps on " << screen;
}

TEST(StartUp, LaunchStartsAdsAndTrackerOnceBeforeAnyScreenView) {
    PlayDriver driver(testSettings());
    driver.launch();
    EXPECT_EQ(driver.screen(), "Loading");
    // Compares the complete journal, so an additional line, or the two in the other order, would
    // fail as well.
    EXPECT_EQ(
        driver.platform().journal.lines(),
        (std::vector<std::string>{"ads start unit-under-test", "analytics tracker tracker-under-test"}));
    EXPECT_FALSE(driver.shown("buttonHint"));
    EXPECT_FALSE(driver.shown("textHint"));

    driver.reportLoading(300, 1000);
    driver.finishLoading();
    driver.playIntro();
    // Repeated returns would reveal a service start that was tied to entering the menu and not to
    // launching.
    for (int round = 0; round < 3; ++round) {
        driver.tap("buttonStart");
        driver.frames(1);
        driver.tap("buttonMenu");
        driver.frames(1);
    }

    const auto& lines = driver.platform().journal.lines();
    EXPECT_EQ(countOf(lines, "ads start unit-under-test"), 1);
    EXPECT_EQ(countOf(lines, "analytics tracker tracker-under-test"), 1);
    EXPECT_EQ(driver.platform().ads.starts().size(), 1u);
    EXPECT_EQ(driver.platform().analytics.trackers().size(), 1u);
    const long firstView = firstIndexOf(lines, "analytics screenview");
    // Must hold before the comparisons below mean anything: with no screen view at all the index
    // would be -1.
    ASSERT_GE(firstView, 0);
    EXPECT_LT(firstIndexOf(lines, "ads start"), firstView);
    EXPECT_LT(firstIndexOf(lines, "analytics tracker"), firstView);
}

TEST(LoadingBar, ShowsTheFractionAndWholePercentNeverRoundedUp) {
    struct Report {
        std::uint64_t loaded;
        std::uint64_t total;
        double scale;
        const char* text;
    };
    // max64 / 100 drops a remainder of 15, so a hundred times that quotient is still 15 short of
    // the total and shows 0%; one byte more passes the mark and shows 1%. For max64 - 1 the
    // fraction rounds to 1.0 as a double while the text must stay at 99%, so the percentage cannot
    // be taken from the bar's scale.
    constexpr std::uint64_t max64 = std::numeric_limits<std::uint64_t>::max();
    // 29, 57 and 58 of 100 are the fractions whose product with 100 falls just below the whole number.
    const Report reports[] = {
        {0, 1000, 0.0, "0%"},
        {456, 1000, 0.456, "45%"},
        {999, 1000, 0.999, "99%"},
        {1000, 1000, 1.0, "100%"},
        {29, 100, 0.29, "29%"},
        {57, 100, 0.57, "57%"},
        {58, 100, 0.58, "58%"},
        {1, 3, 1.0 / 3.0, "33%"},
        {2, 3, 2.0 / 3.0, "66%"},
        {4'294'967'295, 4'294'967'296, 4'294'967'295.0 / 4'294'967'296.0, "99%"},
        {1500, 1000, 1.0, "100%"},  // more than the total is read as complete
        // Totals past 1.8e17 bytes, where a hundred times the remainder no longer fits in 64 bits.
        {max64 / 100, max64, double(max64 / 100) / double(max64), "0%"},
        {max64 / 100 + 1, max64, double(max64 / 100 + 1) / double(max64), "1%"},
        {max64 / 2 + 1, max64, 0.5, "50%"},
        {max64 - 1, max64, 1.0, "99%"},
        {max64, max64, 1.0, "100%"},
        {std::uint64_t{1} << 62, std::uint64_t{3} << 60, 1.0, "100%"},
        {std::uint64_t{123'456'789'012'345'678}, std::uint64_t{987'654'321'098'765'432},
         123'456'789'012'345'678.0 / 987'654'321'098'765'432.0, "12%"},
    };
    for (const Report& report : reports) {
        SCOPED_TRACE(std::to_string(report.loaded) + " of " + std::to_string(report.total));
        // A new driver for each report keeps the bar of the previous row from passing for the
        // result of this one.
        PlayDriver driver;
        driver.launch();
        driver.reportLoading(report.loaded, report.total);
        EXPECT_DOUBLE_EQ(barScale(driver), report.scale);
        EXPECT_EQ(loadingText(driver), report.text);
        EXPECT_EQ(driver.screen(), "Loading") << "a full bar is not the completion report";
    }
}

TEST(LoadingBar, ReportWithoutATotalLeavesBarAndTextAsTheyWere) {
    PlayDriver driver;
    driver.launch();
    // Nothing has been loaded yet, so this shows that a zero total does not spoil the initial 0%.
    driver.reportLoading(0, 0);
    EXPECT_DOUBLE_EQ(barScale(driver), 0.0);
    EXPECT_EQ(loadingText(driver), "0%");

    driver.reportLoading(400, 1000);
    driver.reportLoading(0, 0);
    // Bytes were loaded but the total is unknown, so no fraction can be formed and the 40% from
    // the earlier report has to stay.
    driver.reportLoading(700, 0);
    EXPECT_DOUBLE_EQ(barScale(driver), 0.4);
    EXPECT_EQ(loadingText(driver), "40%");

    driver.reportLoading(1000, 1000);
    EXPECT_DOUBLE_EQ(barScale(driver), 1.0);
    EXPECT_EQ(loadingText(driver), "100%") << "reports still arrive after one without a total";
}

TEST(LoadingScreen, StaysUntilCompletionThenGoesStraightToTheIntro) {
    PlayDriver driver;
    driver.launch();
    driver.frames(600);
    EXPECT_EQ(driver.screen(), "Loading") << "nothing but the completion report leaves the loading screen";
    EXPECT_DOUBLE_EQ(barScale(driver), 0.0);
    EXPECT_EQ(loadingText(driver), "0%");

    driver.finishLoading();
    EXPECT_EQ(driver.screen(), "Name");
    EXPECT_EQ(introFrame(driver), 1);
    // The loading screen's control must be gone from the stage, not merely hidden.
    EXPECT_EQ(driver.stage().find("c_preloader"), nullptr);
}

TEST(LoadingScreen, ReportsAfterCompletionChangeNothing) {
    PlayDriver driver;
    driver.launch();
    driver.reportLoading(500, 1000);
    driver.finishLoading();
    driver.frames(60);
    // The intro starts on frame 1, so 60 ticks bring it to frame 61.
    ASSERT_EQ(introFrame(driver), 61);
    const std::size_t mark = driver.platform().journal.mark();

    driver.reportLoading(1000, 1000);
    driver.finishLoading();
    // The game has stopped listening, which is why the late reports above can have no effect.
    EXPECT_FALSE(driver.platform().loading.listening());
    EXPECT_EQ(driver.screen(), "Name");
    EXPECT_EQ(introFrame(driver), 61) << "a second completion must not start the intro over";
    EXPECT_EQ(driver.platform().journal.since(mark), std::vector<std::string>{});

    // From the first frame to the last takes introFrameCount - 1 ticks. 60 are used up and one is
    // held back, so the menu must open on the next single tick and not earlier.
    driver.frames(introFrameCount - 1 - 60 - 1);
    EXPECT_EQ(driver.screen(), "Name");
    driver.frames(1);
    EXPECT_EQ(driver.screen(), "Menu");
}

TEST(Intro, HandsOverOnTheFirstTickShowingTheLastFrame) {
    PlayDriver driver;
    driver.launch();
    driver.finishLoading();
    ASSERT_EQ(introFrame(driver), 1);

    // Stops one frame short of the last, where nothing may have been reported yet.
    driver.frames(introFrameCount - 2);
    EXPECT_EQ(driver.screen(), "Name");
    EXPECT_EQ(introFrame(driver), introFrameCount - 1);
    EXPECT_TRUE(driver.platform().analytics.reports().empty());

    driver.frames(1);
    EXPECT_EQ(driver.screen(), "Menu");
    EXPECT_EQ(driver.platform().analytics.screenViews(), std::vector<std::string>{"Main Menu"});

    // Runs two more intro lengths, enough for a timeline still playing to reach its last frame
    // again and enter the menu twice.
    driver.frames(introFrameCount * 2);
    EXPECT_EQ(driver.screen(), "Menu");
    EXPECT_EQ(driver.platform().analytics.screenViews().size(), 1u) << "the menu is entered once";
}

TEST(StartUp, NothingOnTheLoadingScreenOrTheIntroAnswersATap) {
    PlayDriver driver;
    driver.launch();
    driver.reportLoading(250, 1000);
    expectEveryTapIgnoredOn(driver, "Loading");
    EXPECT_EQ(loadingText(driver), "25%");

    driver.finishLoading();
    driver.frames(10);
    expectEveryTapIgnoredOn(driver, "Name");
    // Frame 1 plus ten ticks; the taps between the ticks and this check must not add to it.
    EXPECT_EQ(introFrame(driver), 11) << "taps must not skip the intro";

    // The ten ticks already spent are subtracted from the full count, so a tap that had delayed
    // the intro would leave the menu unopened here.
    driver.frames(introFrameCount - 1 - 10);
    EXPECT_EQ(driver.screen(), "Menu") << "taps did not move the hand-over";
}

TEST(StartUp, RunEndedDuringLoadingOrIntroHasReportedNothing) {
    // introTicks is at most introFrameCount - 2 in the cases below, since one tick more would open
    // the menu and with it the first screen view.
    struct Ending {
        const char* when;
        bool loaded;
        int introTicks;
    };
    const Ending endings[] = {{"during loading", false, 0},
                              {"as the intro starts", true, 0},
                              {"half-way through the intro", true, introFrameCount / 2},
                              {"one tick before the menu", true, introFrameCount - 2}};
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.when);
        PlayDriver driver;
        driver.launch();
        driver.reportLoading(10, 20);
        if (ending.loaded) driver.finishLoading();
        driver.frames(ending.introTicks);
        // Makes sure the run really ended before the menu; otherwise the empty lists below would
        // be the wrong expectation.
        ASSERT_NE(driver.screen(), "Menu");
        EXPECT_TRUE(driver.platform().analytics.reports().empty());
        EXPECT_TRUE(driver.platform().sound.plays().empty());
        EXPECT_TRUE(driver.platform().journal.linesStartingWith("store").empty());
        EXPECT_EQ(driver.platform().journal.lines().size(), 2u)
            << "only the ad service and the tracker started";
    }
}

}  // namespace
}  // namespace pictolock::headless
