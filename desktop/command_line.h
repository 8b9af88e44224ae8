// The desktop game's command line: where files live, which ads, analytics, the window, and scripted play.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace pictolock::desktop {

// The window's size limits in screen pixels: the smallest keeps the game's portrait shape and every button a
// fair target (the 88 px buttons come out 33 px across); the largest is far beyond any screen.
inline constexpr int minimumWindowWidth = 270;
inline constexpr int minimumWindowHeight = 480;
inline constexpr int maximumWindowSide = 10000;

// What --help prints: the flags, then the keys.
std::string commandLineHelp();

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
