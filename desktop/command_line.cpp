// Parsing the command line into Options, with a one-line complaint for anything the game cannot use.
#include "desktop/command_line.h"

#include <charconv>
#include <string>
#include <string_view>

#include "desktop/plain_file.h"
#include "frontend/key_table.h"

namespace pictolock::desktop {
namespace {

// "W 270 to 10000, H 480 to 10000"
std::string windowLimits() {
    const std::string most = std::to_string(maximumWindowSide);
    return "W " + std::to_string(minimumWindowWidth) + " to " + most + ", H " +
           std::to_string(minimumWindowHeight) + " to " + most;
}

}  // namespace

std::string commandLineHelp() {
    return "Usage: pictolock [FLAG]...\n"
           "Pictolock: 33 pictures, each hiding the code that opens its lock.\n"
           "\n"
           "  --help             show this text and quit\n"
           "  --version          show the version and quit\n"
           "  --data-dir DIR     keep the saved progress and the analytics log in DIR\n"
           "  --settings FILE    read the settings from FILE, which must exist\n"
           "  --ads house|none   show the game's own ads (house, the default) or none\n"
           "  --no-analytics     keep no analytics log and send no usage report, whatever the\n"
           "                     settings say\n"
           "  --share-usage yes|no  share anonymous usage reports with the game's maker (when the\n"
           "                     settings name an analytics server), or stop; kept for later runs\n"
           "  --fullscreen       fill the screen\n"
           "  --window WxH       open a window W by H pixels, e.g. 540x960 (" +
           windowLimits() +
           ")\n"
           "  --renderer software|accelerated  draw with the processor or the graphics card\n"
           "                     (by default the card, when the machine has one)\n"
           "  --script FILE      play the steps in FILE instead of taking input, then quit\n"
           "  --shots DIR        put the script's shots in DIR (by default the current folder)\n"
           "\n"
           "Keys (F1 in the game shows them too; H asks for a hint only on a lock without the letter H):\n" +
           frontend::keyTableText();
}

namespace {

// One size in pixels: digits only, within the bounds.
std::optional<int> pixels(std::string_view text, int smallest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < smallest ||
        value > maximumWindowSide)
        return {};
    return value;
}

std::optional<std::pair<int, int>> windowSize(std::string_view text) {
    const std::size_t by = text.find('x');
    if (by == std::string_view::npos) return {};
    const std::optional<int> width = pixels(text.substr(0, by), minimumWindowWidth);
    const std::optional<int> height = pixels(text.substr(by + 1), minimumWindowHeight);
    if (!width || !height) return {};
    return std::pair{*width, *height};
}

// The words of the player's own come through printable(), so a flag with a newline or an escape code stays
// one plain line.
CommandLineExit complaint(const std::string& problem) {
    return {2, "pictolock: " + problem + "; try --help\n"};
}

}  // namespace

std::variant<Options, CommandLineExit> parseCommandLine(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const std::size_t equals = argument.find('=');
        const std::string flag(argument.substr(0, equals));
        const bool isSwitch =
            flag == "--help" || flag == "--version" || flag == "--no-analytics" || flag == "--fullscreen";
        const bool takesValue = flag == "--data-dir" || flag == "--settings" || flag == "--ads" ||
                                flag == "--window" || flag == "--script" || flag == "--shots" ||
                                flag == "--renderer" || flag == "--share-usage";
        if (!isSwitch && !takesValue) {
            return complaint(flag.starts_with("-") ? "unknown flag '" + printable(flag) + "'"
                                                   : "unexpected argument '" + printable(argument) + "'");
        }

        if (isSwitch) {
            if (equals != std::string_view::npos) return complaint(flag + " takes no value");
            if (flag == "--help") return CommandLineExit{0, commandLineHelp()};
            if (flag == "--version") return CommandLineExit{0, "pictolock " PICTOLOCK_VERSION "\n"};
            if (flag == "--fullscreen") options.fullscreen = true;
            if (flag == "--no-analytics") options.noAnalytics = true;
            continue;
        }

        std::string value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        }
        if (value.empty()) return complaint(flag + " needs a value");
        if (flag == "--data-dir") {
            options.dataDir = value;
        } else if (flag == "--settings") {
            options.settingsFile = value;
        } else if (flag == "--script") {
            options.script = value;
        } else if (flag == "--shots") {
            options.shotsDir = value;
        } else if (flag == "--ads") {
            if (value != "house" && value != "none")
                return complaint("--ads takes house or none, not '" + printable(value) + "'");
            options.ads = value;
        } else if (flag == "--share-usage") {
            if (value != "yes" && value != "no")
                return complaint("--share-usage takes yes or no, not '" + printable(value) + "'");
            options.shareUsage = value == "yes";
        } else if (flag == "--renderer") {
            if (value != "software" && value != "accelerated")
                return complaint("--renderer takes software or accelerated, not '" + printable(value) + "'");
            options.renderer = value;
        } else if (const auto size = windowSize(value)) {
            options.window = size;
        } else {
            return complaint("--window takes WxH, " + windowLimits() + " (e.g. 540x960), not '" +
                             printable(value) + "'");
        }
    }
    return options;
}

}  // namespace pictolock::desktop
