// Draws what the stage shows into one SVG, with the layout's boxes and the shipped art, for the review sheet.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/layout.h"
#include "ui/control_model.h"

namespace pictolock {

struct ComposedScreen {
    std::string svg;
    std::vector<std::string> problems;  // shown controls the layout does not place, art that cannot be read
};

// The current screen of `stage` as the player sees it: background, then every shown control in drawing order.
// Extra art (the house advertisement, say) is drawn on top when given.
ComposedScreen composeScreen(const Stage& stage, const Layout& layout, const LevelCatalogue& catalogue,
                             const std::filesystem::path& assetDir,
                             const std::vector<const LayoutEntry*>& extraOnTop = {});

}  // namespace pictolock
