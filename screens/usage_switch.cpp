// The info page's switch for sharing anonymous usage reports with the game's maker: it shows what the front
// end keeps of the player's say, and hands each turn of it to the front end.
#include "app/game.h"

namespace pictolock {

namespace {

// The line beside the switch: what it does, or why it cannot be turned.
const char* usageSwitchLine(UsageSharing::State state) {
    switch (state) {
        case UsageSharing::State::off:
        case UsageSharing::State::on: return "Share anonymous usage";
        case UsageSharing::State::noServer: return "No usage is sent";
        case UsageSharing::State::privacySignal: return "Off: privacy signal";
    }
    return "";
}

}  // namespace

// On: both faces, "on" on top. Off: only the "off" face. Neither when it cannot be turned: the locked face
// shows it off.
void Game::showUsageSwitch() {
    const UsageSharing::State state = services_.usageSharing.sharingState();
    const bool switchable = state == UsageSharing::State::on || state == UsageSharing::State::off;
    Control& offFace = stage_.at("infoPage/buttonShareUsageOff");
    Control& onFace = stage_.at("infoPage/buttonShareUsageOn");
    Control& locked = stage_.at("infoPage/shareUsageLocked");
    if (switchable) {
        offFace.show();
        locked.hide();
    } else {
        offFace.hide();
        locked.show();
    }
    if (state == UsageSharing::State::on) {
        onFace.show();
    } else {
        onFace.hide();
    }
    stage_.at("infoPage/textShareUsage").setText(usageSwitchLine(state));
}

void Game::buttonShareUsageOffClick() {
    services_.usageSharing.setSharing(true);
    showUsageSwitch();
}

void Game::buttonShareUsageOnClick() {
    services_.usageSharing.setSharing(false);
    showUsageSwitch();
}

}  // namespace pictolock
