// Checks that an SVG of the game's art is well formed, self-contained and safe to hand to a renderer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictolock {

struct SvgReport {
    std::vector<std::string> faults;  // empty when the file passes
    // The root's view box, when it has a well-formed one.
    std::optional<double> viewWidth;
    std::optional<double> viewHeight;

    bool ok() const { return faults.empty(); }
};

// Reads the whole text as XML and answers every fault found: broken markup, anything that reaches outside
// the file (other files, the network, scripts, embedded pictures), styles, fonts other than DejaVu Sans
// and text smaller than 28 units.
SvgReport checkSvg(std::string_view text);

}  // namespace pictolock
