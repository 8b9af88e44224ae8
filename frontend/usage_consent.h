// Whether usage reports leave the device: the player's switch, its default, and the signals a browser
// carries for the player ("Do Not Track", "Global Privacy Control").
#pragma once

#include <optional>

#include "platform/usage_sharing.h"

namespace pictolock::frontend {

struct ConsentInputs {
    bool collectorSet = false;           // the deployer named an analytics server and a site on it
    std::optional<bool> playerChoice{};  // the player's switch, once they have set it
    bool byDefault = false;              // before they have: off on the desktop, the deployer's on the page
    bool doNotTrack = false;             // navigator.doNotTrack, or DO_NOT_TRACK in a desktop's environment
    bool globalPrivacyControl = false;   // navigator.globalPrivacyControl
};

enum class ConsentReason {
    noCollector,    // nowhere to send to: the switch has nothing to switch
    privacySignal,  // the player's browser or system asks not to be tracked, and that is final
    playerChoice,   // as the player set the switch
    byDefault,      // as the default sets it, the player not having chosen
};

struct ConsentDecision {
    bool share = false;
    ConsentReason reason = ConsentReason::noCollector;
    // Whether the info page's switch may be turned: not without a server, nor against a privacy signal
    // (it is then drawn off, with the reason).
    bool switchable = false;
};

ConsentDecision decideConsent(const ConsentInputs& inputs);

// What the info page's switch shows for a decision.
UsageSharing::State switchStateOf(const ConsentDecision& decision);

}  // namespace pictolock::frontend
