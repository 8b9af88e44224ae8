// What the window shows, in drawing order, and which button a point of the design space falls on.
#pragma once

#include <string>
#include <vector>

#include "app/layout.h"
#include "ui/control_model.h"

namespace pictolock::frontend {

struct DrawItem {
    const Control* control;
    Placement place;
};

// Every shown control of the current screen that the layout places, top-level controls by their z (stable in
// the model's order) and each control's children right after it. The screen's background is not in it.
std::vector<DrawItem> drawList(const Stage& stage, const Layout& layout, const LevelCatalogue& catalogue);

// The path of the topmost button of the list whose box holds the point; empty when there is none. A tap
// there still goes through the stage, which refuses it behind an open overlay.
std::string buttonAt(const std::vector<DrawItem>& items, int x, int y);

}  // namespace pictolock::frontend
