// The seven settings the game is handed: the advertising unit, the tracking id and five web addresses.
#pragma once

#include <string>

namespace pictolock {

struct Settings {
    std::string adUnitId;
    std::string trackingId;
    std::string facebookPageUrl;
    std::string twitterPageUrl;
    std::string vkontaktePageUrl;
    std::string moreGamesUrl;
    std::string fullEditionUrl;
};

// The values the game ships with; a front end may read others from the player's settings file. No web
// address is set: the game owns no page to send the player to, so its link buttons open nothing until a
// settings file names one (a front end may tell the player the link is not available).
inline Settings defaultSettings() {
    return {
        .adUnitId = "pictolock-hint-interstitial",
        .trackingId = "PL-pictolock-1",
        .facebookPageUrl = "",
        .twitterPageUrl = "",
        .vkontaktePageUrl = "",
        .moreGamesUrl = "",
        .fullEditionUrl = "",
    };
}

}  // namespace pictolock
