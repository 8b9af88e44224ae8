// Turning the usage-reports switch: the record, the visitor id and the collector kept in step.
#include "frontend/sharing_switch.h"

#include "frontend/collector_analytics.h"

namespace pictolock::frontend {

SharingSwitch::SharingSwitch(Setup setup)
    : inputs_(setup.inputs),
      record_(setup.kept),
      unixNow_(std::move(setup.unixNow)),
      random_(std::move(setup.random)),
      keep_(std::move(setup.keep)) {
    if (setup.playerSays == true) record_.playerChoice = true;
    if (setup.playerSays == false) withdraw(record_);
    inputs_.playerChoice = record_.playerChoice;
    if (decision().share) renewVisitor(record_, unixNow_(), random_());
    if (record_ != setup.kept) keep_(record_);
}

void SharingSwitch::setSharing(bool share) {
    if (!decision().switchable) return;
    if (share) {
        record_.playerChoice = true;
    } else {
        withdraw(record_);
    }
    inputs_.playerChoice = record_.playerChoice;
    if (decision().share) renewVisitor(record_, unixNow_(), random_());
    keep_(record_);
    if (!collector_) return;
    if (decision().share) {
        collector_->shareAs(record_.visitorId);
    } else {
        collector_->stopSharing();
    }
}

}  // namespace pictolock::frontend
