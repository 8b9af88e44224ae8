// Back as a tap on the info page's close button or on the menu button of a level or the end screen.
#include "frontend/back_step.h"

namespace pictolock::frontend {

std::string backTarget(const Stage& stage) {
    // The info page covers the screen under it: Back closes it first, wherever it was opened.
    for (const char* path : {"infoPage/buttonGoToMenu", "buttonMenu"})
        if (stage.tapRefusal(path) == TapRefusal::None) return path;
    return {};
}

int backSteps(const Stage& stage) {
    int steps = stage.tapRefusal("infoPage/buttonGoToMenu") == TapRefusal::None ? 1 : 0;
    // The menu button is hidden under the info page, but it is there on every level and the end screen.
    if (const Control* menu = stage.find("buttonMenu"); menu && stage.drawnHere(*menu)) ++steps;
    return steps;
}

bool stepBack(Stage& stage) {
    const std::string target = backTarget(stage);
    return !target.empty() && stage.tap(target);
}

}  // namespace pictolock::frontend
