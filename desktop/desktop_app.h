// The desktop game: one window, one thread running events, frame ticks and drawing, and scripted play.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/settings.h"
#include "desktop/renderer.h"

namespace pictolock::desktop {

struct AppConfig {
    Settings settings;
    bool analytics = true;           // false: no report is logged or sent
    std::string analyticsUrl;        // where usage reports go when the player shares them; empty: nowhere
    std::optional<bool> shareUsage;  // the player's switch, set from the command line
    bool houseAds = true;            // false: the provider that answers every request with a failure
    bool fullscreen = false;
    std::optional<std::pair<int, int>> window;  // width x height in window points
    std::string renderer;                       // "software", "accelerated" or empty: by the machine
    std::filesystem::path dataDir;
    std::filesystem::path assetDir;
    FontFiles fonts;
    std::optional<std::filesystem::path> script;  // scripted play on a virtual clock
    std::filesystem::path shotsDir = ".";         // where a script's shots go, and nowhere else
    // Where the window's size, place and full-screen state are kept between runs; none for scripted play.
    std::optional<std::filesystem::path> windowStateFile;
};

// Runs the game until the player quits (or the script ends); answers the process's exit status.
int runDesktopGame(const AppConfig& config);

}  // namespace pictolock::desktop
