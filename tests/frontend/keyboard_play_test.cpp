// Playing by keyboard as every front end with keys does: each key's effect on the menu and on a level, the
// Tab key's frame in reading order, and the keys list (F1), on a virtual clock.
#include "frontend/keyboard_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/screen_id.h"
#include "frontend/key_table.h"
#include "headless/headless_platform.h"
#include "levels/code_wheel.h"
#include "levels/lock_paths.h"

namespace pictolock::frontend {
namespace {

Layout shippedLayout() {
    std::ifstream file(std::string(PICTOLOCK_ASSET_DIR) + "/layout.txt");
    std::stringstream text;
    text << file.rdbuf();
    return *Layout::parse(text.str()).layout;
}

KeyPress key(Key k, bool shift = false) {
    return {.key = k, .shift = shift};
}
KeyPress typed(char symbol) {
    return {.key = Key::Symbol, .symbol = symbol};
}

class KeyboardPlayTest : public ::testing::Test {
protected:
    KeyboardPlayTest() {
        // Every level is open, so the menu's arrows reach any of them.
        platform.store.putDurable("savedLevelSharedObject", "savedLevel", 33.0);
        session.launch();
        platform.loading.complete();
        for (int i = 0; i < 600 && session.stage().screen() != ScreenId::menu().name(); ++i) frames(1);
        frames(1);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock.advanceTo(clock.now() + Millis{16});
            session.tick();
        }
    }
    void press(const KeyPress& k) {
        keyboard.press(k);
        if (session.noteScreen()) keyboard.screenChanged();
        frames(1);
    }
    // From the menu, which opens on the last level reached, by keys alone.
    void goToLevel(int number) {
        const std::string label = ScreenId::level(number).name();
        for (int i = 0; i < 40 && session.stage().find("levelMenuText")->text() != std::to_string(number);
             ++i)
            press(key(Key::Left));
        press(key(Key::Enter));
        ASSERT_EQ(session.stage().screen(), label);
    }
    const LevelSpec& levelWith(int wheels, WheelAlphabet alphabet) {
        for (const LevelSpec& level : session.catalogue().rows())
            if (level.wheelCount == wheels && level.alphabet == alphabet) return level;
        ADD_FAILURE() << "no level of " << wheels << " wheels in that alphabet";
        return *session.catalogue().levelByNumber(1);
    }
    std::string shown(const LevelSpec& level, int wheel) const {
        return session.stage().find(lockPath(level, LockPart::DisplayText, wheel))->text();
    }
    // The buttons the layout puts on this screen that can be pressed now, row by row from the top.
    std::vector<std::string> readingOrderFromLayout() const {
        std::vector<std::pair<Box, std::string>> found;
        for (const Layout::Section& section : layout.sections()) {
            for (const LayoutEntry& e : section.entries) {
                const auto place = layout.place(session.catalogue(), session.stage().screen(), e.path);
                const Control* c = session.stage().find(e.path);
                if (place && c && c->kind() == ControlKind::Button &&
                    session.stage().tapRefusal(e.path) == TapRefusal::None &&
                    std::none_of(found.begin(), found.end(),
                                 [&](const auto& f) { return f.second == e.path; }))
                    found.emplace_back(place->entry->box, e.path);
            }
        }
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return std::pair(a.first.y, a.first.x) < std::pair(b.first.y, b.first.x);
        });
        std::vector<std::string> paths;
        for (const auto& f : found) paths.push_back(f.second);
        return paths;
    }

    Layout layout = shippedLayout();
    VirtualLoopClock clock;
    headless::HeadlessPlatform platform;
    PlaySession session{
        layout, clock,
        PlaySession::Services{platform.loading, platform.sound, platform.clock, platform.store,
                              platform.browser, platform.appExit, platform.ads, platform.analytics},
        defaultSettings()};
    KeyboardPlay keyboard{session, nullptr, platform.browser, ""};
};

TEST_F(KeyboardPlayTest, TheArrowsAndEnterOnTheMenuChooseAndStartALevel) {
    ASSERT_EQ(session.stage().find("levelMenuText")->text(), "33");
    press(key(Key::Left));
    press(key(Key::Left));
    EXPECT_EQ(session.stage().find("levelMenuText")->text(), "31");
    press(key(Key::Right));
    press(key(Key::Enter));
    EXPECT_EQ(session.stage().screen(), ScreenId::level(32).name());
    press(key(Key::Escape));
    EXPECT_EQ(session.stage().screen(), ScreenId::menu().name());
}

TEST_F(KeyboardPlayTest, EachKeyOnALevelDoesWhatItsRowOfTheTableSays) {
    const LevelSpec& digits = levelWith(4, WheelAlphabet::Digits);
    goToLevel(digits.number);
    struct Case {
        KeyPress key;
        int chosenWheel;   // after the key
        std::string code;  // the four wheels after the key
    };
    // Each row starts where the row above left the lock.
    const Case cases[] = {
        {key(Key::Up), 1, "1000"},     // the first wheel is chosen by the first key that needs one
        {key(Key::Right), 2, "1000"},  //
        {key(Key::Down), 2, "1900"},   // back round from 0
        {typed('7'), 3, "1700"},       // the chosen wheel dials it, and the next is chosen
        {typed('4'), 4, "1740"},       //
        {typed('2'), 4, "1742"},       // the last wheel stays chosen
        {key(Key::Right), 4, "1742"},  // no wheel past the last
        {key(Key::Left), 3, "1742"},   //
        {typed('X'), 3, "1742"},       // a letter on a lock of digits does nothing
    };
    for (const Case& c : cases) {
        press(c.key);
        FrameLayer layer;
        keyboard.addTo(layer);
        EXPECT_EQ(layer.focusedWheel, c.chosenWheel) << c.code;
        std::string code;
        for (int w = 1; w <= 4; ++w) code += shown(digits, w);
        EXPECT_EQ(code, c.code);
    }
    press(key(Key::Escape));
    EXPECT_EQ(session.stage().screen(), ScreenId::menu().name());
    FrameLayer layer;
    keyboard.addTo(layer);
    EXPECT_EQ(layer.focusedWheel, 0) << "a new screen starts with no wheel chosen";
}

TEST_F(KeyboardPlayTest, EnterTriesTheCodeTheKeysDialled) {
    const LevelSpec& level = *session.catalogue().levelByNumber(1);
    goToLevel(1);
    for (char symbol : level.answer) press(typed(symbol));
    press(key(Key::Enter));
    EXPECT_EQ(session.stage().screen(), ScreenId::level(2).name());
}

TEST_F(KeyboardPlayTest, HAsksForAHintOnlyOnALockWithoutTheLetterHWhileQuestionMarkAlwaysDoes) {
    const LevelSpec& letters = levelWith(4, WheelAlphabet::Letters);
    goToLevel(letters.number);
    frames(1);
    const size_t asked = platform.ads.requests().size();
    press(typed('h'));
    EXPECT_EQ(shown(letters, 1), "H");
    EXPECT_EQ(platform.ads.requests().size(), asked) << "on letters H is a letter";
    press(typed('?'));
    EXPECT_EQ(platform.ads.requests().size(), asked + 1);
    press(key(Key::Escape));

    const LevelSpec& digits = levelWith(4, WheelAlphabet::Digits);
    goToLevel(digits.number);
    frames(1);
    const size_t before = platform.ads.requests().size();
    press(typed('H'));
    EXPECT_EQ(platform.ads.requests().size(), before + 1);
}

TEST_F(KeyboardPlayTest, TabFramesTheShownButtonsInReadingOrderRoundAndBackAndSpacePressesTheFramedOne) {
    const std::vector<std::string> order = readingOrderFromLayout();
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(keyboard.focusableButtons(), order);
    for (const std::string& expected : order) {
        press(key(Key::Tab));
        EXPECT_EQ(keyboard.focusedButton(), expected);
    }
    press(key(Key::Tab));
    EXPECT_EQ(keyboard.focusedButton(), order.front()) << "round again from the first";
    press(key(Key::Tab, true));
    EXPECT_EQ(keyboard.focusedButton(), order.back()) << "Shift+Tab goes back";

    // The sound switch gives way to its other half in the same place, and the frame stays on it.
    keyboard.focusOn("buttonSoundOn");
    ASSERT_EQ(keyboard.focusedButton(), "buttonSoundOn");
    press(key(Key::Space));
    EXPECT_EQ(keyboard.focusedButton(), "buttonSoundOff");
    EXPECT_TRUE(session.stage().isShown("buttonSoundOff"));

    // Enter on the framed start button opens the level, whose screen starts without a frame.
    keyboard.focusOn("buttonStart");
    press(key(Key::Enter));
    EXPECT_EQ(session.stage().screen(), ScreenId::level(33).name());
    EXPECT_EQ(keyboard.focusedButton(), "");
}

TEST_F(KeyboardPlayTest, TheFrameGoesOnlyToAButtonThatCanBePressedNow) {
    keyboard.focusOn("buttonHint");  // not on the menu
    EXPECT_EQ(keyboard.focusedButton(), "");
    keyboard.focusOn("buttonInfo");
    EXPECT_EQ(keyboard.focusedButton(), "buttonInfo");
}

TEST_F(KeyboardPlayTest, F1ShowsTheKeysOverTheGameWhichTakesNoKeyUntilF1OrEscapeClosesIt) {
    for (Key closing : {Key::F1, Key::Escape}) {
        press(key(Key::F1));
        ASSERT_TRUE(keyboard.keysShown());
        EXPECT_TRUE(keyboard.focusableButtons().empty());
        press(key(Key::Enter));
        press(key(Key::Tab));
        EXPECT_EQ(session.stage().screen(), ScreenId::menu().name());
        press(key(closing));
        EXPECT_FALSE(keyboard.keysShown());
        EXPECT_EQ(session.stage().screen(), ScreenId::menu().name()) << "Escape only closed the list";
    }
    press(key(Key::F1));
    EXPECT_TRUE(keyboard.closeKeysOnTap());
    EXPECT_FALSE(keyboard.keysShown());
    EXPECT_FALSE(keyboard.closeKeysOnTap()) << "with no list a tap is the game's";
}

TEST_F(KeyboardPlayTest, TheKeysListDrawsEveryRowOfTheTableForItsFrontEnd) {
    press(key(Key::F1));
    for (bool desktop : {false, true}) {
        FrameLayer layer = session.layer();
        keyboard.addTo(layer);
        layer.desktopKeys = desktop;
        const Scene scene = composeScene(session.stage(), layout, session.catalogue(), layer);
        const auto drawn = [&](std::string_view words) {
            return std::any_of(scene.begin(), scene.end(), [&](const SceneItem& item) {
                return item.kind == SceneItemKind::Text && item.path.starts_with("keys/") &&
                       item.text == words;
            });
        };
        EXPECT_TRUE(drawn("Keys"));
        for (const KeyRow& row : keyTable()) {
            EXPECT_EQ(drawn(row.does), desktop || !row.desktopOnly)
                << row.does << (desktop ? " on the desktop" : "");
            EXPECT_TRUE(drawn(row.where) || (row.desktopOnly && !desktop)) << row.where;
        }
        // Every line stays inside the design space, so a phone-wide page shows it whole.
        for (const SceneItem& item : scene) {
            if (!item.path.starts_with("keys/")) continue;
            EXPECT_GE(item.box.x, 0);
            EXPECT_GE(item.box.y, 0);
            EXPECT_LE(item.box.x + item.box.width, designWidth);
            EXPECT_LE(item.box.y + item.box.height, designHeight);
            EXPECT_GE(item.style.size, 26) << "legible at half the design's size";
        }
    }
}

}  // namespace
}  // namespace pictolock::frontend
