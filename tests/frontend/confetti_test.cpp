// The end screen's confetti: pieces in the palette's colours fall in from above, stay on the screen, drift
// the same way every time and fade out over the last fifth of their fall.
#include "frontend/confetti.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/layout.h"

namespace pictolock::frontend {
namespace {

TEST(Confetti, PiecesFallInFromAboveInThePaletteAndStayOnTheScreen) {
    double lowestEarly = -1e9, lowestLater = -1e9;
    for (const ConfettiPiece& p : confettiAt(0.05)) lowestEarly = std::max(lowestEarly, p.y);
    std::set<std::uint32_t> colours;
    for (const ConfettiPiece& p : confettiAt(0.4)) {
        lowestLater = std::max(lowestLater, p.y);
        EXPECT_GE(p.y, -30.0);
        EXPECT_LE(p.y, designHeight);
        EXPECT_GT(p.x, -40.0);
        EXPECT_LT(p.x, designWidth + 40.0);
        // Paper of one width, turning as it falls.
        EXPECT_DOUBLE_EQ(p.width, confettiPieceWidth);
        EXPECT_GE(p.height, confettiEdgeOn);
        EXPECT_LE(p.height, p.width);
        EXPECT_NE(std::find(confettiColours.begin(), confettiColours.end(), p.rgb), confettiColours.end())
            << std::hex << p.rgb;
        colours.insert(p.rgb);
    }
    EXPECT_EQ(colours.size(), confettiColours.size()) << "every colour of the palette falls";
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
