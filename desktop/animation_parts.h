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
// picture's own units, which are its box's design units).
struct PicturedParts {
    std::uint32_t paperRgb = 0;
    struct Part {
        std::string file;
        Box box;
    };
    std::vector<Part> parts;
};

// The pictures a parts list describes, by file. A list with a line it cannot read gives none: the frames are
// then drawn whole.
std::map<std::string, PicturedParts> readPartsList(std::string_view text);

// The parts list of the folder of an animation's picture ("intro/frame-3.svg": "intro/parts.txt").
std::string partsListOf(const std::string& picture);

// `scene` with each picture of an animation that `parts` describes replaced by its paper (a rectangle) and
// its parts (art), moved and faded as the picture was.
frontend::Scene withPartsOf(const frontend::Scene& scene, const std::map<std::string, PicturedParts>& parts);

}  // namespace pictolock::desktop
