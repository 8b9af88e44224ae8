// The end screen's confetti: where each paper piece is at a moment of its fall, for any front end to draw.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pictolock::frontend {

// The palette's colours the pieces are cut from, and their size: each is as wide as `confettiPieceWidth`, and
// from `confettiEdgeOn` (seen edge on) to as high as it is wide as it turns.
inline constexpr std::array<std::uint32_t, 5> confettiColours{0xFFD166, 0xEF8354, 0x6BBF8A, 0x4A90C2,
                                                              0x7B5EA7};
inline constexpr double confettiPieceWidth = 14.0;
inline constexpr double confettiEdgeOn = 4.0;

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
