// The end screen's confetti: pieces in the palette's colours fall in from above, stay on the screen, drift
// the same way every time and fade out over the last fifth of their fall.
#include "frontend/confetti.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/layout.h"

namespace pictolock::frontend {
namespace {

TEST(Confetti, PiecesFallInFromAboveInThePaletteAndStayOnTheScreen) {
    const std::uint32_t palette[] = {0xFFD166, 0xEF8354, 0x6BBF8A, 0x4A90C2, 0x7B5EA7};
    double lowestEarly = -1e9, lowestLater = -1e9;
    for (const ConfettiPiece& p : confettiAt(0.05)) lowestEarly = std::max(lowestEarly, p.y);
    for (const ConfettiPiece& p : confettiAt(0.4)) {
        lowestLater = std::max(lowestLater, p.y);
        EXPECT_GE(p.y, -30.0);
        EXPECT_LE(p.y, designHeight);
        EXPECT_GT(p.x, -40.0);
        EXPECT_LT(p.x, designWidth + 40.0);
        EXPECT_DOUBLE_EQ(p.width, 14.0);
        EXPECT_GE(p.height, 4.0);
        EXPECT_LE(p.height, 14.0);
        EXPECT_NE(std::find(std::begin(palette), std::end(palette), p.rgb), std::end(palette))
            << std::hex << p.rgb;
    }
    EXPECT_LT(lowestEarly, designHeight / 4.0) << "the first pieces have only begun to fall";
    EXPECT_GT(lowestLater, lowestEarly);
    EXPECT_FALSE(confettiAt(0.4).empty());
}

TEST(Confetti, TheSameMomentShowsTheSamePiecesAndTheLastFifthFadesAway) {
    const auto a = confettiAt(0.5), b = confettiAt(0.5);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
        EXPECT_EQ(a[i].height, b[i].height);
        EXPECT_EQ(a[i].rgb, b[i].rgb);
    }
    const std::pair<double, double> fades[] = {{0.5, 1.0}, {0.8, 1.0}, {0.9, 0.5}, {1.0, 0.0}};
    for (const auto& [t, opacity] : fades) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(confettiAt(t).empty());
        for (const ConfettiPiece& p : confettiAt(t)) EXPECT_NEAR(p.opacity, opacity, 1e-9);
    }
}

}  // namespace
}  // namespace pictolock::frontend
