// The window's state file: what was written comes back, a bad file is ignored, a write is all or nothing.
#include "desktop/window_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "tests/desktop/temp_folder.h"

namespace pictolock::desktop {
namespace {

class WindowStateTest : public TempFolderTest {
protected:
    void put(const std::string& text) { std::ofstream(file()) << text; }
    std::filesystem::path file() const { return folder / "window-state.toml"; }
};

TEST_F(WindowStateTest, LivesBesideTheSettingsFile) {
    EXPECT_EQ(windowStateFile("/home/p/.config/pictolock/settings.toml"),
              std::filesystem::path("/home/p/.config/pictolock/window-state.toml"));
}

TEST_F(WindowStateTest, WhatWasWrittenComesBackAndReplacesTheOldWithNothingLeftBeside) {
    for (const WindowState& state :
         {WindowState{10, 20, 450, 800, false}, WindowState{-1200, 0, 270, 480, true},
          WindowState{3840, 2160, 1080, 1920, false}}) {
        ASSERT_TRUE(writeWindowState(file(), state));
        EXPECT_EQ(readWindowState(file()), state);
    }
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST_F(WindowStateTest, MakesItsFolderWhenTheSettingsFolderIsNotThereYet) {
    const std::filesystem::path nested = folder / "config" / "pictolock" / "window-state.toml";
    ASSERT_TRUE(writeWindowState(nested, {1, 2, 300, 500, false}));
    EXPECT_EQ(readWindowState(nested), (WindowState{1, 2, 300, 500, false}));
}

TEST_F(WindowStateTest, ABadFileIsIgnored) {
    const char* const bad[] = {
        "",
        "not toml at all {",
        "x = 1\ny = 2\nwidth = 300\nheight = 500\n",                    // no full-screen state
        "x = 1\ny = 2\nwidth = 0\nheight = 500\nfullscreen = false\n",  // no size
        "x = 1\ny = 2\nwidth = -300\nheight = 500\nfullscreen = false\n",
        "x = 1\ny = 2\nwidth = 300\nheight = 99999999\nfullscreen = false\n",  // no screen is that tall
        "x = 1e9\ny = 2\nwidth = 300\nheight = 500\nfullscreen = false\n",
        "x = \"left\"\ny = 2\nwidth = 300\nheight = 500\nfullscreen = false\n",
        "x = 1\ny = 2\nwidth = 300.5\nheight = 500\nfullscreen = false\n",
        "x = 1\ny = 2\nwidth = 300\nheight = 500\nfullscreen = \"yes\"\n",
        // A mark of another script where the parser expects a space: read through the settings' guard, never
        // handed to the parser as it is.
        "x = 1 \u0363\ny = 2\nwidth = 300\nheight = 500\nfullscreen = false\n",
        "x = 1\ny = 2\nwidth = 300\nheight = 500\nfullscreen = false\n\u3000\n",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        put(text);
        EXPECT_EQ(readWindowState(file()), std::nullopt);
    }
    put("# the player's own note: caf\u00e9\nx = 1\ny = 2\nwidth = 300\nheight = 500\nfullscreen = false\n");
    EXPECT_EQ(readWindowState(file()), (WindowState{1, 2, 300, 500, false})) << "any script in a comment";
    put(std::string(5000, '#'));
    EXPECT_EQ(readWindowState(file()), std::nullopt) << "too large to be ours";
    std::filesystem::remove(file());
    EXPECT_EQ(readWindowState(file()), std::nullopt) << "missing";
}

TEST_F(WindowStateTest, ASizeBeyondWhatSdlMakesComesBackAsTheLargestItDoes) {
    put("x = 0\ny = 0\nwidth = 17000\nheight = 640\nfullscreen = false\n");
    EXPECT_EQ(readWindowState(file()), (WindowState{0, 0, largestWindow, 640, false}));
}

TEST(WindowFit, AKeptWindowFitsTheScreenItsCentreIsOnAndIsSeenWhole) {
    const std::vector<ScreenArea> screens = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1024}};
    struct Case {
        WindowState kept;
        WindowState fitted;
        const char* why;
    };
    const Case cases[] = {
        {{100, 50, 450, 800, false}, {100, 50, 450, 800, false}, "a window that fits stays as it was"},
        {{0, 0, 17000, 640, false}, {0, 0, 1920, 640, false}, "wider than the screen"},
        {{100, 100, 16384, 16384, true},
         {0, 0, 1920, 1050, true},
         "the size SDL allows, but no screen shows"},
        {{2000, 900, 450, 800, false}, {2000, 224, 450, 800, false}, "off the bottom of the second screen"},
        {{1700, 10, 450, 500, false}, {1920, 10, 450, 500, false}, "its centre is on the second screen"},
        {{-5000, 40, 450, 800, false}, {-5000, 40, 450, 800, false}, "no screen there: opened in the middle"},
        {{10, 10, 100, 100, false}, {10, 10, 270, 480, false}, "never smaller than the smallest window"},
    };
    for (const Case& c : cases) EXPECT_EQ(fitToScreens(c.kept, screens, 270, 480), c.fitted) << c.why;
    EXPECT_EQ(fitToScreens({0, 0, 20000, 900, false}, {}, 270, 480),
              (WindowState{0, 0, largestWindow, 900, false}))
        << "with no screen known, no larger than SDL makes";
}

TEST_F(WindowStateTest, AWriteThatCannotHappenLeavesTheOldStateAlone) {
    ASSERT_TRUE(writeWindowState(file(), {5, 6, 400, 700, true}));
    // A folder where the file's folder should be: the write fails and the old file stays.
    const std::filesystem::path blocked = folder / "blocked";
    std::ofstream(blocked) << "a file, not a folder";
    EXPECT_FALSE(writeWindowState(blocked / "window-state.toml", {1, 1, 1, 1, false}));
    EXPECT_EQ(readWindowState(file()), (WindowState{5, 6, 400, 700, true}));
}

}  // namespace
}  // namespace pictolock::desktop
