// An animation's pictures as the parts each is made of (its folder's parts.txt), so a window draws each frame
// from small pictures rastered once, moved only where they change, instead of a window-sized picture a frame.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/layout.h"
#include "frontend/scene.h"

namespace pictolock::desktop {

// One picture of an animation: its paper, then its parts bottom first, each an SVG drawn over its box (in the
// picture's own units, which are its box's design units), faded and cut as the picture shows it. A part that
// several pictures show faded or cut differently (the name fading in, the flourish as it is written) is one
// file, rastered once.
struct PicturedParts {
    std::uint32_t paperRgb = 0;
    struct Part {
        std::string file;
        Box box;
        double opacity = 1.0;       // 0..1
        std::optional<Box> clip{};  // only this box of it shows, in its own units from its box's corner
    };
    std::vector<Part> parts;
};

// The pictures a parts list describes, by file. Its lines, after any `#` comments:
//   frame FILE paper=#RRGGBB                         a picture, with the colour of its paper
//   PART X Y WIDTH HEIGHT [opacity=O] [clip=CLIP]    a part of the picture above, its box in whole units
// where O is 0 to 1 (1 when left out) and CLIP is WIDTH (its left WIDTH units, its whole height) or
// X,Y,WIDTH,HEIGHT, inside the part's box in its own units. A list with a line it cannot read gives none, and
// `problem`, when given, says which line and why: the frames are then drawn whole.
std::map<std::string, PicturedParts> readPartsList(std::string_view text, std::string* problem = nullptr);

// The parts list of the folder of an animation's picture ("intro/frame-3.svg": "intro/parts.txt").
std::string partsListOf(const std::string& picture);

// `scene` with each picture of an animation that `parts` describes replaced by its paper (a rectangle) and
// its parts (art), moved and faded as the picture was, each faded and cut as its line says.
frontend::Scene withPartsOf(const frontend::Scene& scene, const std::map<std::string, PicturedParts>& parts);

}  // namespace pictolock::desktop
