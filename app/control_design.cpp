// Every control of the game as it first appears: the shared controls and each screen's own controls.
#include <string>
#include <vector>

#include "app/game.h"

namespace pictolock {

namespace {

ControlDesign button(std::string name) {
    return {.name = std::move(name), .kind = ControlKind::Button};
}

ControlDesign text(std::string name, std::string content = "") {
    return {.name = std::move(name), .kind = ControlKind::Text, .text = std::move(content)};
}

std::vector<std::string> screenNames(ScreenId from, ScreenId to) {
    std::vector<std::string> names;
    for (int p = from.position(); p <= to.position(); ++p) names.push_back(ScreenId::atPosition(p).name());
    return names;
}

// A level's picture holds its lock: wheel displays, their step buttons and the submit button. The single
// wheel of a one-wheel lock has unnumbered controls.
ControlDesign levelPicture(const LevelSpec& level) {
    ControlDesign picture{.name = std::string(level.pictureKey)};
    const std::string first(1, firstSymbol(level.alphabet));
    for (int w = 1; w <= level.wheelCount; ++w) {
        const std::string suffix = level.wheelCount == 1 ? "" : std::to_string(w);
        ControlDesign display{.name = "codeDecimal" + suffix};
        display.children.push_back(text("codeDecimalText", first));
        picture.children.push_back(display);
        picture.children.push_back(button("buttonNumber" + suffix));
        picture.children.push_back(button("buttonNumberPrevious" + suffix));
    }
    picture.children.push_back(button("buttonSend"));
    return picture;
}

}  // namespace

void designControls(Stage& stage, const LevelCatalogue& catalogue) {
    const auto everyScreen = screenNames(ScreenId::loading(), ScreenId::theEnd());
    const auto menuAndLevels = screenNames(ScreenId::menu(), ScreenId::level(levelCount));
    const auto levels = screenNames(ScreenId::level(1), ScreenId::level(levelCount));
    const auto levelsAndEnd = screenNames(ScreenId::level(1), ScreenId::theEnd());
    const std::vector<std::string> menuOnly{"Menu"};

    stage.addSharedControl({.name = "shadow", .kind = ControlKind::Animation, .frameCount = shadowFrameCount},
                           menuAndLevels);
    stage.addSharedControl(text("levelNumber"), levels);
    stage.addSharedControl(text("levelMenuText", "1"), menuOnly);
    ControlDesign soundOff = button("buttonSoundOff");
    soundOff.coveredBy = "buttonSoundOn";
    stage.addSharedControl(soundOff, menuOnly);
    stage.addSharedControl(button("buttonSoundOn"), menuOnly);
    stage.addSharedControl(button("buttonMenu"), levelsAndEnd);
    stage.addSharedControl(button("buttonInfo"), menuAndLevels);
    stage.addSharedControl(button("buttonHint"), everyScreen);
    stage.addSharedControl(text("textHint"), everyScreen);
    // The usage switch: its "off" face lies under the "on" one, like the sound switch; the locked face stands
    // in for both when the switch cannot be turned.
    ControlDesign shareUsageOff = button("buttonShareUsageOff");
    shareUsageOff.coveredBy = "buttonShareUsageOn";
    stage.addSharedControl(
        {.name = "infoPage",
         .frameCount = infoPageFrameCount,
         .modal = true,
         .children = {button("buttonGoToMenu"),
                      button("linkFacebook"),
                      button("linkTwitter"),
                      button("linkVkontakte"),
                      button("linkMoreGames"),
                      button("buttonGetFullVersion"),
                      text("textShareUsage"),
                      shareUsageOff,
                      {.name = "buttonShareUsageOn", .kind = ControlKind::Button, .visible = false},
                      {.name = "shareUsageLocked", .visible = false}}},
        menuAndLevels);

    stage.addScreen("Loading", {{.name = "c_preloader",
                                 .children = {{.name = "bar", .scaleX = 0.0}, text("txtloading", "0%")}}});
    stage.addScreen("Name", {{.name = "nameMC",
                              .kind = ControlKind::Animation,
                              .frameCount = introFrameCount,
                              .playsOnAppear = true,
                              .loops = true}});
    stage.addScreen("Menu", {button("buttonStart"), button("buttonExit"), button("arrowLeftLevel"),
                             button("arrowRightLevel"), button("buttonGetFullVersionMenu")});
    for (const LevelSpec& level : catalogue.rows())
        stage.addScreen(std::string(level.label), {levelPicture(level)});
    stage.addScreen("TheEnd", {{.name = "theend", .children = {button("buttonGetFullVersion")}}});
}

}  // namespace pictolock
