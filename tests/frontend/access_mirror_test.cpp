// What assistive technology is told of a frame, read as play: every pressable button named from the spoken
// names in the keyboard's reading order, the screen's title, and a sentence for each code's answer and hint.
#include "frontend/access_mirror.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/screen_id.h"
#include "headless/headless_platform.h"
#include "levels/lock_paths.h"

namespace pictolock::frontend {
namespace {

std::string assetText(const std::string& name) {
    std::ifstream file(std::string(PICTOLOCK_ASSET_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

SpokenNames shippedNames() {
    std::string fault;
    auto names = SpokenNames::parse(assetText("spoken_names.txt"), fault);
    EXPECT_TRUE(names) << fault;
    return names ? *names : SpokenNames{};
}

class AccessMirrorTest : public ::testing::Test {
protected:
    AccessMirrorTest() {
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
    void tap(const std::string& path) {
        session.stage().tap(path);
        session.noteScreen();
        frames(1);
    }
    Mirror mirror() const { return mirrorOf(session, keyboard, names); }

    Layout layout = *Layout::parse(assetText("layout.txt")).layout;
    SpokenNames names = shippedNames();
    VirtualLoopClock clock;
    headless::HeadlessPlatform platform;
    PlaySession session{
        layout, clock,
        PlaySession::Services{platform.loading, platform.sound, platform.clock, platform.store,
                              platform.browser, platform.appExit, platform.ads, platform.analytics},
        defaultSettings()};
    KeyboardPlay keyboard{session, nullptr, platform.browser, ""};
};

TEST(SpokenNames, EveryButtonOfTheLayoutHasWordsInTheFile) {
    const SpokenNames names = shippedNames();
    const Layout layout = *Layout::parse(assetText("layout.txt")).layout;
    const auto isButton = [](const std::string& path) {
        const std::string last = path.substr(path.rfind('/') + 1);
        return last.starts_with("button") || last.starts_with("arrow") || last.starts_with("link");
    };
    for (const Layout::Section& section : layout.sections()) {
        for (const LayoutEntry& e : section.entries) {
            if (section.name.starts_with("lock")) {
                const std::string path = "{pictureKey}/" + e.path;
                if (isButton(e.path)) {
                    EXPECT_FALSE(names.wordsFor(path).empty()) << path;
                }
            } else if (isButton(e.path) || e.path.starts_with("houseAd/")) {
                if (e.path == "houseAd/countdown") continue;
                EXPECT_FALSE(names.wordsFor(e.path).empty()) << e.path;
            }
        }
    }
    for (const char* phrase : {"Loading", "Name", "Menu", "level", "TheEnd", "infoPage", "keys", "houseAd",
                               "right", "wrong", "hint"})
        EXPECT_FALSE(names.phrase(phrase).empty()) << phrase;
}

TEST(SpokenNames, AFaultyLineIsRefusedWithItsNumber) {
    std::string fault;
    EXPECT_FALSE(SpokenNames::parse("# names\nbuttonMenu Menu\nbuttonHint\n", fault));
    EXPECT_EQ(fault, "line 3: buttonHint has no words");
    EXPECT_FALSE(SpokenNames::parse("buttonMenu Menu\nbuttonMenu Back\n", fault));
    EXPECT_EQ(fault, "line 2: buttonMenu is named twice");
}

TEST_F(AccessMirrorTest, TheMenuMirrorsTheKeyboardsButtonsInItsOrderEachNamedWithItsBox) {
    const Mirror menu = mirror();
    EXPECT_EQ(menu.title, filledIn(names.phrase("Menu"), {{"n", "1"}}));
    std::vector<std::string> paths;
    for (const MirroredButton& b : menu.buttons) {
        paths.push_back(b.path);
        EXPECT_EQ(b.name, filledIn(names.wordsFor(b.path), {{"n", "1"}}));
        EXPECT_EQ(b.box, layout.place(session.catalogue(), "Menu", b.path)->entry->box);
    }
    EXPECT_EQ(paths, keyboard.focusableButtons());
    const std::string lines = mirrorLines(menu, "");
    EXPECT_TRUE(lines.starts_with("M\t" + menu.title + "\t\t\t\n")) << lines;
    EXPECT_NE(lines.find("B\tbuttonStart\tPlay level 1\t"), std::string::npos) << lines;
}

TEST_F(AccessMirrorTest, ALevelSaysItsTitleTheWheelsThenEachCodesAnswer) {
    const Mirror before = mirror();
    tap("buttonStart");
    const LevelSpec& level = *session.catalogue().levelByNumber(1);
    const Mirror entered = mirror();
    EXPECT_EQ(announcement(before, entered, names), filledIn(names.phrase("level"), {{"n", "1"}}));
    const auto named = [&](const Mirror& m, const std::string& path) {
        for (const MirroredButton& b : m.buttons)
            if (b.path == path) return b.name;
        return std::string("(not mirrored)");
    };
    const std::string step = lockPath(level, LockPart::StepForward);
    const std::string answer(level.answer);
    const char wrong = answer[0] == '9' ? '1' : static_cast<char>(answer[0] + 1);
    for (char c = '0'; c != wrong; ++c) tap(step);
    const Mirror dialled = mirror();
    EXPECT_EQ(named(dialled, step),
              filledIn(names.wordsFor("{pictureKey}/buttonNumber"), {{"shows", {wrong}}}));
    EXPECT_EQ(named(dialled, lockPath(level, LockPart::Submit)),
              filledIn(names.wordsFor("{pictureKey}/buttonSend"), {{"code", {wrong}}}));
    EXPECT_EQ(announcement(entered, dialled, names), "") << "turning a wheel says nothing by itself";

    tap(lockPath(level, LockPart::Submit));
    const Mirror refused = mirror();
    EXPECT_EQ(refused.cue, "wrong");
    EXPECT_EQ(announcement(dialled, refused, names), names.phrase("wrong"));

    frames(40);  // the shake is over
    const Mirror still = mirror();
    for (char c = '0'; c != answer[0]; ++c) tap(step);
    tap(lockPath(level, LockPart::Submit));
    const Mirror solved = mirror();
    EXPECT_EQ(solved.cue, "right");
    EXPECT_EQ(announcement(still, solved, names),
              names.phrase("right") + ". " + filledIn(names.phrase("level"), {{"n", "2"}}));
}

TEST_F(AccessMirrorTest, TheKeysListAndTheInfoPageTitleTheMirrorOverTheScreen) {
    tap("buttonInfo");
    EXPECT_EQ(mirror().title, names.phrase("infoPage"));
    keyboard.press({.key = Key::F1});
    const Mirror keys = mirror();
    EXPECT_EQ(keys.title, names.phrase("keys"));
    EXPECT_TRUE(keys.buttons.empty()) << "nothing under the list can be reached";
}

}  // namespace
}  // namespace pictolock::frontend
