// Typing a symbol, the mouse wheel and a click on a wheel's face, read as play on the lock of a level.
#include "frontend/lock_input.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "headless/play_driver.h"
#include "levels/lock_paths.h"

namespace pictolock::frontend {
namespace {

Layout shippedLayout() {
    std::ifstream file(std::string(PICTOLOCK_ASSET_DIR) + "/layout.txt");
    std::stringstream text;
    text << file.rdbuf();
    return *Layout::parse(text.str()).layout;
}

// The first level whose lock turns through `alphabet`.
int levelWith(const LevelCatalogue& catalogue, WheelAlphabet alphabet) {
    for (const LevelSpec& level : catalogue.rows())
        if (level.alphabet == alphabet) return level.number;
    return 0;
}

TEST(LockInput, ATypedSymbolTurnsTheChosenWheelForwardToItWhateverItsCaseAndAlphabet) {
    const LevelCatalogue catalogue;
    struct Case {
        WheelAlphabet alphabet;
        int wheel;
        std::string typed;  // one after the other, each from where the last left the wheel
        std::string shown;  // what the wheel shows after each
    };
    const Case cases[] = {
        {WheelAlphabet::Digits, 1, "739", "739"},  // back round through 0 to 3
        {WheelAlphabet::Letters, 2, "kZa", "KZA"},
        {WheelAlphabet::CompassLetters, 1, "wsN", "WSN"},
        {WheelAlphabet::CrossLetters, 2, "EtX", "ETX"},
    };
    for (const Case& c : cases) {
        headless::PlayDriver driver;
        const int number = levelWith(catalogue, c.alphabet);
        ASSERT_GT(number, 0);
        driver.launchOnLevel(number);
        const LevelSpec& level = driver.levelOnScreen();
        const std::string display = lockPath(level, LockPart::DisplayText, c.wheel);
        for (size_t i = 0; i < c.typed.size(); ++i) {
            for (const std::string& tap : tapsToDial(driver.stage(), level, c.wheel, c.typed[i]))
                driver.tap(tap);
            EXPECT_EQ(driver.stage().find(display)->text(), std::string(1, c.shown[i])) << c.typed;
        }
        // The other wheels never moved.
        for (int w = 1; w <= level.wheelCount; ++w) {
            if (w == c.wheel) continue;
            EXPECT_EQ(driver.stage().find(lockPath(level, LockPart::DisplayText, w))->text(),
                      std::string(1, firstSymbol(level.alphabet)));
        }
    }
}

TEST(LockInput, ASymbolTheLockHasNotOrAWheelItHasNotTurnsNothing) {
    headless::PlayDriver driver;
    const LevelCatalogue catalogue;
    driver.launchOnLevel(levelWith(catalogue, WheelAlphabet::CompassLetters));
    const LevelSpec& level = driver.levelOnScreen();
    for (const char typed : {'A', '7', ' ', '?'})
        EXPECT_TRUE(tapsToDial(driver.stage(), level, 1, typed).empty()) << typed;
    EXPECT_TRUE(tapsToDial(driver.stage(), level, 1, 'N').empty()) << "it shows N already";
    EXPECT_TRUE(tapsToDial(driver.stage(), level, 0, 'W').empty());
    EXPECT_TRUE(tapsToDial(driver.stage(), level, level.wheelCount + 1, 'W').empty());
}

TEST(LockInput, TheMouseFindsAWheelByItsWholeColumnAndAFaceByItsOwnBox) {
    const Layout layout = shippedLayout();
    const LevelCatalogue catalogue;
    const LevelSpec& level = *catalogue.levelByNumber(2);  // three wheels
    for (int w = 1; w <= level.wheelCount; ++w) {
        const Box up =
            layout.place(catalogue, level.label, lockPath(level, LockPart::StepForward, w))->entry->box;
        const Box face =
            layout.place(catalogue, level.label, lockPath(level, LockPart::Display, w))->entry->box;
        const Box down =
            layout.place(catalogue, level.label, lockPath(level, LockPart::StepBack, w))->entry->box;
        for (const Box& b : {up, face, down})
            EXPECT_EQ(wheelAt(layout, catalogue, level, b.x + b.width / 2, b.y + b.height / 2), w);
        EXPECT_EQ(wheelFaceAt(layout, catalogue, level, face.x + face.width / 2, face.y + face.height / 2),
                  w);
        EXPECT_EQ(wheelFaceAt(layout, catalogue, level, up.x + up.width / 2, up.y + up.height / 2),
                  std::nullopt);
    }
    const Box picture = layout.place(catalogue, level.label, std::string(level.pictureKey))->entry->box;
    EXPECT_EQ(wheelAt(layout, catalogue, level, picture.x + picture.width / 2, picture.y + 10), std::nullopt);
}

}  // namespace
}  // namespace pictolock::frontend
