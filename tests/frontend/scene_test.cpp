// What a frame shows, read as play: the items of the scene for a screen and the front end's layer over it.
#include "frontend/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/screen_id.h"
#include "headless/play_driver.h"
#include "levels/lock_paths.h"

namespace pictolock::frontend {
namespace {

const Layout& shippedLayout() {
    static const Layout layout = [] {
        std::ifstream file(std::string(PICTOLOCK_ASSET_DIR) + "/layout.txt");
        std::stringstream text;
        text << file.rdbuf();
        LayoutParse parse = Layout::parse(text.str());
        if (!parse.layout) throw std::runtime_error("the shipped layout does not read");
        return std::move(*parse.layout);
    }();
    return layout;
}

class SceneTest : public ::testing::Test {
protected:
    Scene scene(const FrameLayer& layer = {}) const {
        return composeScene(driver.stage(), shippedLayout(), catalogue, layer);
    }
    Box boxOf(const std::string& path) const {
        return shippedLayout().place(catalogue, driver.stage().screen(), path)->entry->box;
    }
    const LevelSpec& level(int number) const { return *catalogue.levelByNumber(number); }

    headless::PlayDriver driver;
    LevelCatalogue catalogue;
};

// The first item of the scene that draws `path` as `kind`, or nothing.
const SceneItem* find(const Scene& scene, std::string_view path, SceneItemKind kind) {
    const auto at = std::find_if(scene.begin(), scene.end(),
                                 [&](const SceneItem& i) { return i.path == path && i.kind == kind; });
    return at == scene.end() ? nullptr : &*at;
}

std::ptrdiff_t indexOf(const Scene& scene, const SceneItem* item) {
    return item ? item - scene.data() : -1;
}

TEST_F(SceneTest, AMenuIsItsPaperBackgroundAndShownButtonsWithNothingOfTheFrontEnd) {
    driver.launchToMenu();
    const Scene s = scene();
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[0].kind, SceneItemKind::Paper);
    EXPECT_EQ(s[1].path, "@background");
    EXPECT_EQ(s[1].art, shippedLayout().background(catalogue, "Menu")->art);
    const SceneItem* start = find(s, "buttonStart", SceneItemKind::Art);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->box, boxOf("buttonStart"));
    EXPECT_EQ(start->effect, Effect{});
    for (const SceneItem& item : s) {
        EXPECT_NE(item.kind, SceneItemKind::FocusFrame);
        EXPECT_FALSE(item.path.starts_with("houseAd")) << item.path;
    }
    // The hidden level's lock is in no menu's frame.
    EXPECT_EQ(find(s, lockPath(level(1), LockPart::Submit), SceneItemKind::Art), nullptr);
}

TEST_F(SceneTest, TheChosenWheelIsFramedRoundItsWholeColumnAndShakesWithTheLock) {
    driver.launchOnLevel(2);  // three wheels
    const LevelSpec& l = level(2);
    const Box up = boxOf(lockPath(l, LockPart::StepForward, 2));
    const Box down = boxOf(lockPath(l, LockPart::StepBack, 2));
    for (const double shift : {0.0, 12.0}) {
        const Scene s = scene({.focusedWheel = 2, .lockShift = shift});
        const SceneItem* frame = find(s, "wheelFocus", SceneItemKind::Art);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->box.x, up.x - wheelFocusMargin + static_cast<int>(shift));
        EXPECT_EQ(frame->box.y, up.y - wheelFocusMargin);
        EXPECT_EQ(frame->box.y + frame->box.height, down.y + down.height + wheelFocusMargin);
        // The lock's parts move with the shake; the picture stays.
        const SceneItem* send = find(s, lockPath(l, LockPart::Submit), SceneItemKind::Art);
        ASSERT_NE(send, nullptr);
        EXPECT_EQ(send->effect.shiftX, shift);
        const SceneItem* picture = find(s, std::string(l.pictureKey), SceneItemKind::Art);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->effect.shiftX, 0.0);
    }
    // A wheel the lock does not have is framed nowhere.
    const Scene noSuchWheel = scene({.focusedWheel = 4});
    EXPECT_EQ(find(noSuchWheel, "wheelFocus", SceneItemKind::Art), nullptr);
}

TEST_F(SceneTest, AWrongCodeStaysInTheWheelsWhileItIsHeld) {
    driver.launchOnLevel(2);
    const std::string wheel1 = lockPath(level(2), LockPart::DisplayText, 1);
    const FrameLayer held{.heldTexts = std::vector<std::pair<std::string, std::string>>{{wheel1, "7"}}};
    const Scene whileHeld = scene(held), after = scene();
    const SceneItem* text = find(whileHeld, wheel1, SceneItemKind::Text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "7");
    EXPECT_EQ(find(after, wheel1, SceneItemKind::Text)->text, driver.stage().find(wheel1)->text());
}

TEST_F(SceneTest, AWrongCodeRingsEveryWheelUnderItsSymbolAsItShakesAndTheRingsFadeAsItSettles) {
    const LayoutEntry& ring = *shippedLayout().frontEnd("lockWrongWheel");
    for (int wheels = 1; wheels <= 4; ++wheels) {
        const auto first = std::find_if(catalogue.rows().begin(), catalogue.rows().end(),
                                        [&](const LevelSpec& l) { return l.wheelCount == wheels; });
        ASSERT_NE(first, catalogue.rows().end());
        SCOPED_TRACE(first->label);
        headless::PlayDriver onLevel;
        onLevel.launchOnLevel(first->number);
        const auto sceneOn = [&](const FrameLayer& layer) {
            return composeScene(onLevel.stage(), shippedLayout(), catalogue, layer);
        };
        const Scene shaking = sceneOn({.lockShift = 12.0, .refusal = 0.2});
        int rings = 0;
        for (int w = 1; w <= wheels; ++w) {
            const std::string display = lockPath(*first, LockPart::Display, w);
            const SceneItem* face = find(shaking, display, SceneItemKind::Art);
            const SceneItem* symbol =
                find(shaking, lockPath(*first, LockPart::DisplayText, w), SceneItemKind::Text);
            ASSERT_NE(face, nullptr);
            ASSERT_NE(symbol, nullptr);
            // Right over the wheel's face and under its symbol, moving with the lock.
            const SceneItem& item = shaking[static_cast<size_t>(indexOf(shaking, face)) + 1];
            EXPECT_EQ(item.path, ring.path);
            EXPECT_EQ(item.art, ring.art);
            EXPECT_EQ(item.box, shippedLayout().place(catalogue, first->label, display)->entry->box);
            EXPECT_LT(indexOf(shaking, &item), indexOf(shaking, symbol));
            EXPECT_EQ(item.effect, face->effect);
            EXPECT_EQ(item.effect.shiftX, 12.0);
        }
        for (const SceneItem& item : shaking) rings += item.path == ring.path ? 1 : 0;
        EXPECT_EQ(rings, wheels);

        const Scene settles = sceneOn({.refusal = 0.9});
        const SceneItem* settling = find(settles, ring.path, SceneItemKind::Art);
        ASSERT_NE(settling, nullptr);
        EXPECT_GT(settling->effect.opacity, 0.0);
        EXPECT_LT(settling->effect.opacity, 1.0);
        EXPECT_EQ(find(sceneOn({}), ring.path, SceneItemKind::Art), nullptr)
            << "no ring once the lock is at rest";
    }
}

TEST_F(SceneTest, AWrongCodeOffALevelRingsNothing) {
    driver.launchToMenu();
    EXPECT_EQ(find(scene({.refusal = 0.1}), "lockWrongWheel", SceneItemKind::Art), nullptr);
}

TEST_F(SceneTest, TheFocusFrameFollowsItsButtonAboveItAndRoundIt) {
    driver.launchOnLevel(1);
    const std::string send = lockPath(level(1), LockPart::Submit);
    for (const FrameLayer& layer :
         {FrameLayer{.focusedButton = send}, FrameLayer{.focusedButton = send, .lockShift = -9.0}}) {
        const Scene s = scene(layer);
        const SceneItem* button = find(s, send, SceneItemKind::Art);
        const SceneItem* frame = find(s, send, SceneItemKind::FocusFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_GT(indexOf(s, frame), indexOf(s, button));
        EXPECT_EQ(frame->effect, button->effect);
        const Box b = boxOf(send);
        EXPECT_EQ(frame->box, (Box{b.x - buttonFocusMargin, b.y - buttonFocusMargin,
                                   b.width + 2 * buttonFocusMargin, b.height + 2 * buttonFocusMargin}));
    }
}

TEST_F(SceneTest, TheHouseAdvertisementCoversTheGameCountsDownThenOffersItsCloseButton) {
    driver.launchOnLevel(1);
    struct Case {
        int countdown;
        bool closeShown;
        std::string countdownText;
    };
    for (const Case& c : {Case{3, false, "3"}, Case{1, false, "1"}, Case{0, true, ""}}) {
        const Scene s = scene({.houseAdShown = true,
                               .houseAdCountdown = c.countdown,
                               .focusedButton = "houseAd/getFullEdition"});
        const SceneItem* ad = find(s, "houseAd", SceneItemKind::Art);
        ASSERT_NE(ad, nullptr);
        // Above every control of the level.
        EXPECT_GT(indexOf(s, ad), indexOf(s, find(s, "buttonHint", SceneItemKind::Art)));
        EXPECT_EQ(find(s, "houseAd/close", SceneItemKind::Art) != nullptr, c.closeShown) << c.countdown;
        const SceneItem* count = find(s, "houseAd/countdown", SceneItemKind::Text);
        EXPECT_EQ(count ? count->text : "", c.countdownText);
        // The Tab key's frame is drawn on the advertisement's own action, too.
        const SceneItem* frame = find(s, "houseAd/getFullEdition", SceneItemKind::FocusFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_GT(indexOf(s, frame), indexOf(s, find(s, "houseAd/getFullEdition", SceneItemKind::Art)));
    }
    // With nowhere to lead (no full edition's address), the advertisement offers no action.
    const Scene noAction = scene({.houseAdShown = true, .houseAdAction = false});
    EXPECT_NE(find(noAction, "houseAd", SceneItemKind::Art), nullptr);
    EXPECT_EQ(find(noAction, "houseAd/getFullEdition", SceneItemKind::Art), nullptr);
}

TEST_F(SceneTest, TheMouseLiftsAButtonAndAFingerPressesItInAboutItsCentre) {
    driver.launchToMenu();
    const Box b = boxOf("buttonStart");
    for (const auto& [layer, grows] :
         {std::pair{FrameLayer{.hoveredButton = "buttonStart"}, true},
          std::pair{FrameLayer{.pressedButton = "buttonStart"}, false},
          std::pair{FrameLayer{.hoveredButton = "buttonStart", .pressedButton = "buttonStart"}, false}}) {
        const Scene s = scene(layer);
        const Effect e = find(s, "buttonStart", SceneItemKind::Art)->effect;
        EXPECT_EQ(e.scale > 1.0, grows);
        EXPECT_NE(e.scale, 1.0);
        // The centre stays where it was.
        EXPECT_DOUBLE_EQ(e.scale * (b.x + b.width / 2.0) + e.shiftX, b.x + b.width / 2.0);
        EXPECT_DOUBLE_EQ(e.scale * (b.y + b.height / 2.0) + e.shiftY, b.y + b.height / 2.0);
    }
}

TEST_F(SceneTest, ASolvedLockOpensOverTheKeptPictureOfItsLevelAndTheNoticeStaysOnTop) {
    driver.launchOnLevel(2);
    driver.solveLevel();  // the game is on level 3 already; the opening shows level 2
    const LevelSpec& solved = level(2);
    const Layout& layout = shippedLayout();
    const Scene start = scene({.opening = 0.0, .openedLevel = 2, .notice = "Progress cannot be saved"});
    const Scene end = scene({.opening = 1.0, .openedLevel = 2});
    ASSERT_FALSE(start.empty());
    EXPECT_EQ(start[0].kind, SceneItemKind::SolvedLevel);
    EXPECT_EQ(start.back().path, "notice");
    // Nothing of the level now on screen is drawn while the lock opens.
    for (const SceneItem& item : start) EXPECT_NE(item.path, std::string(level(3).pictureKey));
    // A light over each of the solved level's wheels, coming on.
    std::vector<Box> lit;
    for (const SceneItem& item : end)
        if (item.path == "lockOpenWheel") lit.push_back(item.box);
    ASSERT_EQ(lit.size(), static_cast<size_t>(solved.wheelCount));
    for (int w = 1; w <= solved.wheelCount; ++w)
        EXPECT_EQ(lit[w - 1],
                  layout.place(catalogue, solved.label, lockPath(solved, LockPart::Display, w))->entry->box);
    EXPECT_EQ(find(start, "lockOpenWheel", SceneItemKind::Art)->effect.opacity, 0.0);
    EXPECT_EQ(find(end, "lockOpenWheel", SceneItemKind::Art)->effect.opacity, 1.0);
    // The shackle springs up.
    const Box shackle = layout.frontEnd("lockOpenShackle")->box;
    EXPECT_EQ(find(start, "lockOpenShackle", SceneItemKind::Art)->box.y, shackle.y);
    EXPECT_EQ(find(end, "lockOpenShackle", SceneItemKind::Art)->box.y, shackle.y - shackleRise);
    // What is kept for the opening is the level as it was, without the opening or a notice.
    const FrameLayer kept = solvedLevelLayer({.focusedWheel = 1, .opening = 0.5, .notice = "x"});
    EXPECT_FALSE(kept.opening);
    EXPECT_TRUE(kept.notice.empty());
    EXPECT_EQ(kept.focusedWheel, 1);
}

TEST_F(SceneTest, ConfettiFallsOnlyOnTheEndScreen) {
    const auto confettiCount = [](const Scene& s) {
        return std::count_if(s.begin(), s.end(),
                             [](const SceneItem& i) { return i.kind == SceneItemKind::Rectangle; });
    };
    driver.launchOnLevel(33);
    EXPECT_EQ(confettiCount(scene({.confetti = 0.5})), 0);
    driver.solveLevel();
    ASSERT_EQ(driver.stage().screen(), ScreenId::theEnd().name());
    EXPECT_GT(confettiCount(scene({.confetti = 0.5})), 0);
    EXPECT_EQ(confettiCount(scene()), 0);
}

TEST_F(SceneTest, TheIntroNamesThePictureItTurnsToNextUntilItsLast) {
    driver.launch();
    driver.finishLoading();
    ASSERT_EQ(driver.stage().screen(), "Name");
    const Scene start = scene();
    const SceneItem* first = find(start, "nameMC", SceneItemKind::Art);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->animationFrame);
    SceneItem was = *first;
    EXPECT_FALSE(was.comingArt.empty());
    int turns = 0;
    while (driver.stage().screen() == "Name") {
        const Scene s = scene();
        const SceneItem* now = find(s, "nameMC", SceneItemKind::Art);
        ASSERT_NE(now, nullptr);
        if (now->art != was.art) {
            EXPECT_EQ(now->art, was.comingArt) << "the picture it turned to is the one it named";
            ++turns;
        }
        EXPECT_NE(now->comingArt, now->art);
        was = *now;
        driver.frames(1);
    }
    EXPECT_GT(turns, 1);
    EXPECT_TRUE(was.comingArt.empty()) << "the last picture has none to come";
    for (const SceneItem& item : scene())
        EXPECT_TRUE(item.comingArt.empty()) << item.path;  // the menu is still
}

TEST_F(SceneTest, TheInfoPagePopsInWithItsChildrenAndTheShadowFadesAsItCloses) {
    driver.launchToMenu();
    driver.tap("buttonInfo");
    driver.frames(1);  // the page's pop has begun
    const Scene s = scene();
    const SceneItem* page = find(s, "infoPage", SceneItemKind::Art);
    const SceneItem* close = find(s, "infoPage/buttonGoToMenu", SceneItemKind::Art);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_LT(page->effect.scale, 1.0);
    EXPECT_EQ(close->effect.scale, page->effect.scale);  // a child moves with its page
    EXPECT_GT(indexOf(s, close), indexOf(s, page));
    driver.frames(120);
    driver.tap("infoPage/buttonGoToMenu");
    driver.frames(1);
    const Scene closing = scene();
    const SceneItem* fading = find(closing, "shadow", SceneItemKind::Art);
    ASSERT_NE(fading, nullptr);
    EXPECT_GT(fading->effect.opacity, 0.0);
    EXPECT_LT(fading->effect.opacity, 1.0);
    driver.frames(120);
    const Scene closed = scene();
    const SceneItem* gone = find(closed, "shadow", SceneItemKind::Art);
    EXPECT_TRUE(!gone || gone->invisible());
}

}  // namespace
}  // namespace pictolock::frontend
