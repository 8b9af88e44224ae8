// The confetti's fall: a fixed pseudo-random field of pieces, each with its own start, speed and sway.
#include "frontend/confetti.h"

#include <algorithm>
#include <cmath>

#include "app/layout.h"

namespace pictolock::frontend {

std::vector<ConfettiPiece> confettiAt(double t) {
    constexpr int pieces = 70;
    std::uint32_t seed = 0x5EED;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    const double fade = t > 0.8 ? (1.0 - t) / 0.2 : 1.0;  // the last fifth fades away
    std::vector<ConfettiPiece> out;
    for (int i = 0; i < pieces; ++i) {
        const double x = next() * designWidth, delay = next() * 0.35, speed = 0.8 + next() * 0.6;
        const double sway = 10.0 + next() * 24.0, phase = next() * 6.28;
        const double fall = std::max(0.0, t - delay) * speed;
        const double y = -30.0 + fall * (designHeight + 60.0);
        if (t < delay || y > designHeight) continue;
        const double dx = sway * std::sin(phase + fall * 9.0);
        const double tilt = std::abs(std::cos(phase + fall * 12.0));  // the paper turns as it falls
        out.push_back({x + dx, y, confettiPieceWidth,
                       confettiEdgeOn + (confettiPieceWidth - confettiEdgeOn) * tilt,
                       confettiColours[i % confettiColours.size()], fade});
    }
    return out;
}

}  // namespace pictolock::frontend
