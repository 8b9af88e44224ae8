// How an animated control moves and fades what it draws, and which controls are the lock that shakes.
#pragma once

#include <map>

#include "app/layout.h"
#include "levels/level_catalogue.h"
#include "ui/control_model.h"

namespace pictolock::frontend {

// How animated controls move and fade what they and their children draw: a point p of the design space
// lands at scale * p + shift and is drawn at `opacity`.
struct Effect {
    double opacity = 1.0;
    double scale = 1.0;
    double shiftX = 0.0;
    double shiftY = 0.0;
    bool hidden = false;

    bool operator==(const Effect&) const = default;

    // This effect applied on top of an inner one (a parent's over its child's).
    Effect around(const Effect& inner) const {
        return {opacity * inner.opacity, scale * inner.scale, scale * inner.shiftX + shiftX,
                scale * inner.shiftY + shiftY, hidden || inner.hidden};
    }
};

// The control's own effect at its animation's present frame: the overlay pops in from 90 % about its
// centre while fading in; the shadow shows only while it fades out.
Effect ownEffect(const LayoutEntry& entry, const Control& control);

// The effects of one frame's controls, met in drawing order (parents before their children): each control's
// effect holds those of its animated ancestors.
class FrameEffects {
public:
    // The effect the control is drawn with, given its own; kept for its children.
    Effect drawnWith(const Control& control, const Effect& own);

private:
    std::map<const Control*, Effect> effects_;
};

// A lock's part of the level on screen: a wheel's display or step buttons, or the submit button.
bool isLockPart(const Control& control, const LevelSpec& level);

}  // namespace pictolock::frontend
