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

// The values the game ships with; a front end may read others from the player's settings file.
inline Settings defaultSettings() {
    return {
        .adUnitId = "pictolock-hint-interstitial",
        .trackingId = "PL-pictolock-1",
        .facebookPageUrl = "https://www.facebook.com/pictolockgame",
        .twitterPageUrl = "https://twitter.com/pictolockgame",
        .vkontaktePageUrl = "https://vk.com/pictolockgame",
        .moreGamesUrl = "https://pictolock.example/games",
        .fullEditionUrl = "https://pictolock.example/full-edition",
    };
}

}  // namespace pictolock
