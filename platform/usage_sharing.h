// The player's say on sharing anonymous usage reports with the game's maker, as the front end keeps it.
#pragma once

namespace pictolock {

class UsageSharing {
public:
    // What the info page's switch shows.
    enum class State {
        off,            // nothing is sent; the player may turn it on
        on,             // reports are sent; the player may turn it off
        noServer,       // the game has nowhere to send them: drawn off, and it cannot be turned
        privacySignal,  // the player's browser or system asks not to be tracked: drawn off, final
    };

    virtual ~UsageSharing() = default;
    virtual State sharingState() const = 0;
    // The player turned the switch; the front end keeps the choice with the progress.
    virtual void setSharing(bool share) = 0;
};

// The front end that sends nothing anywhere.
class NoUsageSharing final : public UsageSharing {
public:
    State sharingState() const override { return State::noServer; }
    void setSharing(bool) override {}
};

}  // namespace pictolock
