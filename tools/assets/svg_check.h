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

// Checks where the art's texts and shapes land, read as the game reads them (frontend/svg/), for a
// file that passes checkSvg: every text keeps 6 px (3 px on a small phone) inside the edge of the box it sits
// in (the smallest rectangle or circle drawn under its middle), and nothing in a group clipped to a
// rectangle, such as a level picture's card, is cut off by the clip, except bands that run across the whole
// clip (a sky, the sea, the ground). Answers every fault found.
std::vector<std::string> checkArtLayout(std::string_view text);

}  // namespace pictolock
