// The end screen's confetti: where each paper piece is at a moment of its fall, for any front end to draw.
#pragma once

#include <cstdint>
#include <vector>

namespace pictolock::frontend {

// One paper piece, a plain rectangle in the design space.
struct ConfettiPiece {
    double x, y, width, height;
    std::uint32_t rgb;  // 0xRRGGBB, one of the palette's colours
    double opacity;
};

// Paper pieces in the palette's colours drifting down over the end screen; `t` runs 0..1 over their fall.
// The same `t` always gives the same pieces.
std::vector<ConfettiPiece> confettiAt(double t);

}  // namespace pictolock::frontend
