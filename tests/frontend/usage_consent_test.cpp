// Whether a player's reports leave the device: each input's say, as a table of players.
#include "frontend/usage_consent.h"

#include <gtest/gtest.h>

namespace pictolock::frontend {
namespace {

TEST(UsageConsent, EachPlayersSayDecidesAndAPrivacySignalOverridesIt) {
    struct Case {
        const char* player;
        ConsentInputs inputs;
        bool share;
        ConsentReason reason;
        bool switchable;
    };
    const Case cases[] = {
        {"a desktop player out of the box", {.collectorSet = true}, false, ConsentReason::byDefault, true},
        {"on a page whose deployer shares by default",
         {.collectorSet = true, .byDefault = true},
         true,
         ConsentReason::byDefault,
         true},
        {"who switched it on",
         {.collectorSet = true, .playerChoice = true},
         true,
         ConsentReason::playerChoice,
         true},
        {"who switched it off on a page sharing by default",
         {.collectorSet = true, .playerChoice = false, .byDefault = true},
         false,
         ConsentReason::playerChoice,
         true},
        {"with no server named, whatever they chose",
         {.playerChoice = true, .byDefault = true},
         false,
         ConsentReason::noCollector,
         false},
        {"whose browser sends Do Not Track",
         {.collectorSet = true, .playerChoice = true, .doNotTrack = true},
         false,
         ConsentReason::privacySignal,
         false},
        {"whose browser sends Global Privacy Control",
         {.collectorSet = true, .byDefault = true, .globalPrivacyControl = true},
         false,
         ConsentReason::privacySignal,
         false},
    };
    for (const Case& c : cases) {
        const ConsentDecision decision = decideConsent(c.inputs);
        EXPECT_EQ(decision.share, c.share) << c.player;
        EXPECT_EQ(decision.reason, c.reason) << c.player;
        EXPECT_EQ(decision.switchable, c.switchable) << c.player;
    }
}

}  // namespace
}  // namespace pictolock::frontend
