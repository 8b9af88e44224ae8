// The desktop game's command line: where files live, which ads, analytics, the window, and scripted play.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace pictolock::desktop {

struct Options {
    std::optional<std::filesystem::path> dataDir{}, settingsFile{}, script{}, shotsDir{};
    std::string ads = "house";
    std::string renderer{};  // "software" or "accelerated"; empty: by what the machine has
    bool noAnalytics = false, fullscreen = false;
    std::optional<bool> shareUsage{};  // --share-usage yes|no: the player's switch for usage reports
    std::optional<std::pair<int, int>> window{};  // width, height
};

// The game does not start: `text` (ending in a newline) goes to standard output when `status` is 0 (--help,
// --version), else to standard error.
struct CommandLineExit {
    int status;
    std::string text;
};

// Flags come as "--flag VALUE" or "--flag=VALUE"; a later one overrides an earlier one.
std::variant<Options, CommandLineExit> parseCommandLine(int argc, char** argv);

}  // namespace pictolock::desktop
