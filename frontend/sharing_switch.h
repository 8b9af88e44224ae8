// The player's say on usage reports while the game runs: decided from the kept record and the signals the
// front end found, the record renewed and kept as it changes, and the reports' collector told at each turn.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "frontend/sharing_record.h"
#include "frontend/usage_consent.h"
#include "platform/usage_sharing.h"

namespace pictolock::frontend {

class CollectorAnalytics;

class SharingSwitch final : public UsageSharing {
public:
    struct Setup {
        ConsentInputs inputs;                            // its playerChoice is taken from the record
        SharingRecord kept;                              // as the last run kept it
        std::optional<bool> playerSays{};                // the player set the switch before the game started
        std::function<std::int64_t()> unixNow;           // the wall clock, in seconds: the visitor id's month
        std::function<std::uint64_t()> random;           // a new visitor id
        std::function<void(const SharingRecord&)> keep;  // keeps the record with the progress
    };

    // Applies what the player said, draws this month's visitor id when sharing, and keeps the record when any
    // of that changed it.
    explicit SharingSwitch(Setup setup);

    ConsentDecision decision() const { return decideConsent(inputs_); }
    // The visitor the reports go under now; empty while nothing is shared.
    std::string visitorId() const { return decision().share ? record_.visitorId : std::string(); }
    const SharingRecord& record() const { return record_; }

    // The collector hears every turn from here on: on queues under the visitor id, off forgets what waits.
    void attach(CollectorAnalytics* collector) { collector_ = collector; }

    State sharingState() const override { return switchStateOf(decision()); }
    // A turn the decision does not allow (no server, a privacy signal) changes nothing.
    void setSharing(bool share) override;

private:
    ConsentInputs inputs_;
    SharingRecord record_;
    std::function<std::int64_t()> unixNow_;
    std::function<std::uint64_t()> random_;
    std::function<void(const SharingRecord&)> keep_;
    CollectorAnalytics* collector_ = nullptr;
};

}  // namespace pictolock::frontend
