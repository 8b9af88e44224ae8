// The consent decision: no server, no sending; a privacy signal wins over everything; then the player's say.
#include "frontend/usage_consent.h"

namespace pictolock::frontend {

ConsentDecision decideConsent(const ConsentInputs& inputs) {
    if (!inputs.collectorSet) return {false, ConsentReason::noCollector, false};
    if (inputs.doNotTrack || inputs.globalPrivacyControl) return {false, ConsentReason::privacySignal, false};
    if (inputs.playerChoice) return {*inputs.playerChoice, ConsentReason::playerChoice, true};
    return {inputs.byDefault, ConsentReason::byDefault, true};
}

UsageSharing::State switchStateOf(const ConsentDecision& decision) {
    if (decision.reason == ConsentReason::noCollector) return UsageSharing::State::noServer;
    if (decision.reason == ConsentReason::privacySignal) return UsageSharing::State::privacySignal;
    return decision.share ? UsageSharing::State::on : UsageSharing::State::off;
}

}  // namespace pictolock::frontend
