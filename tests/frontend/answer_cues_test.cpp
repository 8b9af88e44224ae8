// The timing of a code's answer in the window: a short opening that holds input, a shake that swings and
// settles, the wrong code held for its first moment, and confetti that ends so the loop can sleep.
#include "frontend/answer_cues.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/game.h"

namespace pictolock::frontend {
namespace {

TEST(AnswerCues, ARightCodeOpensForWellUnderASecondAndHoldsInputMeanwhile) {
    AnswerCues cues;
    EXPECT_FALSE(cues.opening(Millis{0}));
    cues.opened(7, Millis{1000});
    EXPECT_EQ(cues.openedLevel(), 7);
    EXPECT_LT(AnswerCues::openingLength, Millis{1000});
    const std::pair<Millis, std::optional<double>> timeline[] = {{Millis{999}, std::nullopt},
                                                                 {Millis{1000}, 0.0},
                                                                 {Millis{1225}, 0.5},
                                                                 {Millis{1449}, 449.0 / 450.0},
                                                                 {Millis{1450}, std::nullopt}};
    for (const auto& [at, progress] : timeline) {
        SCOPED_TRACE(at.count());
        ASSERT_EQ(cues.opening(at).has_value(), progress.has_value());
        if (progress) {
            EXPECT_DOUBLE_EQ(*cues.opening(at), *progress);
        }
        EXPECT_EQ(cues.holdsInput(at), progress.has_value());
        EXPECT_EQ(cues.moving(at), progress.has_value());
    }
}

TEST(AnswerCues, AWrongCodeSwingsTheLockBothWaysAndComesToRestWithTheWrongSymbolsHeldFirst) {
    AnswerCues cues;
    cues.refused({{"level8/codeDecimal1/codeDecimalText", "7"}}, Millis{0});
    EXPECT_FALSE(cues.holdsInput(Millis{10})) << "a player may dial again during the shake";
    double left = 0, right = 0;
    for (Millis t{0}; t < AnswerCues::shakeLength; t += Millis{1}) {
        const double x = cues.shakeOffset(t);
        EXPECT_LE(std::abs(x), AnswerCues::shakeAmplitude);
        left = std::min(left, x), right = std::max(right, x);
        EXPECT_TRUE(cues.shaking(t));
    }
    EXPECT_GT(right, AnswerCues::shakeAmplitude / 2);
    EXPECT_LT(left, -AnswerCues::shakeAmplitude / 2);
    EXPECT_NEAR(cues.shakeOffset(AnswerCues::shakeLength - Millis{1}), 0.0, 0.5) << "it settles";
    EXPECT_EQ(cues.shakeOffset(AnswerCues::shakeLength), 0.0);
    EXPECT_FALSE(cues.moving(AnswerCues::shakeLength));

    ASSERT_NE(cues.heldSymbols(Millis{0}), nullptr);
    EXPECT_EQ(cues.heldSymbols(Millis{0})->front().second, "7");
    EXPECT_NE(cues.heldSymbols(AnswerCues::wrongCodeHeld - Millis{1}), nullptr);
    EXPECT_EQ(cues.heldSymbols(AnswerCues::wrongCodeHeld), nullptr) << "then the wheels are seen turned back";
}

TEST(AnswerCues, WithLessMotionTheLockOpensInABlinkNeverShakesAndNoConfettiFalls) {
    AnswerCues cues;
    cues.setReducedMotion(true);
    cues.opened(3, Millis{0});
    EXPECT_TRUE(cues.holdsInput(AnswerCues::reducedOpeningLength - Millis{1}));
    EXPECT_FALSE(cues.opening(AnswerCues::reducedOpeningLength));
    EXPECT_LT(AnswerCues::reducedOpeningLength, AnswerCues::openingLength);

    cues.refused({{"level8/codeDecimal1/codeDecimalText", "7"}}, Millis{1000});
    for (Millis t{1000}; t < Millis{1000} + AnswerCues::shakeLength; t += Millis{1}) {
        EXPECT_EQ(cues.shakeOffset(t), 0.0);
        EXPECT_EQ(cues.refusal(t), 0.0) << "the wrong code's mark stays as it came, without fading";
    }
    EXPECT_FALSE(cues.refusal(Millis{1000} + AnswerCues::shakeLength)) << "and goes with the shake's time";
    EXPECT_NE(cues.heldSymbols(Millis{1000}), nullptr) << "the wrong code is still seen for a moment";

    cues.screenShown("TheEnd", Millis{5000});
    EXPECT_FALSE(cues.confetti(Millis{5000}));
    EXPECT_FALSE(cues.moving(Millis{5000}));
}

TEST(AnswerCues, ARightCodeDuringAShakeEndsTheShakeAndLeavingTheScreenEndsIt) {
    AnswerCues cues;
    cues.refused({}, Millis{0});
    cues.opened(3, Millis{100});
    EXPECT_FALSE(cues.shaking(Millis{100}));
    cues.refused({}, Millis{1000});
    cues.stopShake();
    EXPECT_FALSE(cues.moving(Millis{1001}));
}

TEST(AnswerCues, TheConfettiEndsSoNothingWakesTheLoopAfterwards) {
    AnswerCues cues;
    cues.endReached(Millis{5000});
    EXPECT_TRUE(cues.moving(Millis{5000}));
    EXPECT_TRUE(cues.moving(Millis{5000} + AnswerCues::confettiLength - Millis{1}));
    EXPECT_FALSE(cues.moving(Millis{5000} + AnswerCues::confettiLength));
    EXPECT_FALSE(cues.confetti(Millis{60'000}));
    cues.endReached(Millis{70'000});
    cues.stopConfetti();  // the end screen was left
    EXPECT_FALSE(cues.moving(Millis{70'001}));
}

TEST(AnswerCues, ANewScreenEndsTheShakeAndOnlyTheEndScreenBringsConfetti) {
    AnswerCues cues;
    cues.refused({}, Millis{0});
    cues.screenShown("L2", Millis{10});
    EXPECT_FALSE(cues.shaking(Millis{10}));
    EXPECT_FALSE(cues.confetti(Millis{10}));
    cues.screenShown("TheEnd", Millis{100});
    EXPECT_EQ(cues.confetti(Millis{100}), 0.0);
    cues.refused({}, Millis{200});
    cues.screenShown("Menu", Millis{300});
    EXPECT_FALSE(cues.moving(Millis{300})) << "leaving the end screen ends its confetti";
}

TEST(AnswerCues, TheWrongCodeHeldIsWhatEveryWheelOfTheLevelShows) {
    const LevelCatalogue catalogue;
    Stage stage;
    designControls(stage, catalogue);
    struct Case {
        int level;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {1, {"level1/codeDecimal/codeDecimalText"}},
        {8,
         {"level15/codeDecimal1/codeDecimalText", "level15/codeDecimal2/codeDecimalText",
          "level15/codeDecimal3/codeDecimalText", "level15/codeDecimal4/codeDecimalText"}},
    };
    for (const Case& c : cases) {
        const LevelSpec& level = *catalogue.levelByNumber(c.level);
        stage.setScreen(level.label);
        stage.at(c.paths.back()).setText("7");
        const auto texts = wheelTexts(stage, level);
        ASSERT_EQ(texts.size(), c.paths.size()) << level.label;
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].first, c.paths[i]);
            EXPECT_EQ(texts[i].second, stage.at(c.paths[i]).text());
        }
        EXPECT_EQ(texts.back().second, "7");
    }
}

}  // namespace
}  // namespace pictolock::frontend
