// The control paths of a level's lock: each wheel's step buttons and display, and the submit button.
#pragma once

#include <string>

#include "levels/level_catalogue.h"

namespace pictolock {

enum class LockPart {
    StepForward,  // the arrow above a wheel
    StepBack,     // the arrow below it
    Display,      // the wheel's face
    DisplayText,  // the symbol written on the face
    Submit,       // the OK button; it has no wheel
};

// "level83/buttonNumber2", "level1/codeDecimal/codeDecimalText", "level6/buttonSend": a lock of one wheel
// numbers nothing, a lock of several numbers its wheels from 1 on the left.
inline std::string lockPath(const LevelSpec& level, LockPart part, int wheel = 1) {
    const std::string picture(level.pictureKey);
    if (part == LockPart::Submit) return picture + "/buttonSend";
    const std::string suffix = level.wheelCount == 1 ? std::string() : std::to_string(wheel);
    switch (part) {
        case LockPart::StepForward: return picture + "/buttonNumber" + suffix;
        case LockPart::StepBack: return picture + "/buttonNumberPrevious" + suffix;
        case LockPart::Display: return picture + "/codeDecimal" + suffix;
        default: return picture + "/codeDecimal" + suffix + "/codeDecimalText";
    }
}

}  // namespace pictolock
