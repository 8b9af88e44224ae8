// The page's drawing commands: a frame's scene written as the lines the page's JavaScript paints.
#pragma once

#include <string>
#include <string_view>

#include "frontend/scene.h"

namespace pictolock::web {

// A frame goes to the page as one command a line, its fields split by tabs, the first naming the command;
// js/page.js names the fields of each in the same order:
//   S screen                                   the screen the frame shows; the first line
//   P colour                                   the design space filled with its ground
//   A path file x y w h share opacity scale shiftX shiftY animationFrame
//   T path text x y w h size bold colour align opacity scale shiftX shiftY
//   R x y w h colour opacity                   a plain rectangle, its effect's scale and shift applied
//   F path x y w h opacity scale shiftX shiftY  the keyboard's frame round a button, the box its outer edge
// Places are design pixels before the effect (scale about the origin, then shift); colours are "#RRGGBB";
// flags are 1 or 0; align is left, centre or right. Tabs and line ends in a text become spaces.
class FrameCommands {
public:
    // Keeps the solved level's frame as it was drawn when its code was right: while its lock opens, the
    // frames draw it where their SolvedLevel item stands and say they show its `screen`.
    void keepSolvedLevel(std::string screen, const frontend::Scene& scene);

    // The commands of a frame showing `scene` on `screen`. Items nothing of which reaches the screen are
    // left out.
    std::string commands(std::string_view screen, const frontend::Scene& scene) const;

private:
    std::string solvedScreen_;
    std::string solvedItems_;  // its commands after the screen's line
};

}  // namespace pictolock::web
