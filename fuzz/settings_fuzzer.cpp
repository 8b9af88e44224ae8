// Fuzzes the readers of the player's TOML files: any settings text is refused with one plain line or gives
// addresses the game opens; any window state is refused or gives a size a window can have.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "desktop/settings_file.h"
#include "desktop/system_browser.h"
#include "desktop/window_state.h"
#include "frontend/web_address.h"
#include "fuzz/fuzz_rules.h"

using namespace pictolock;
using namespace pictolock::desktop;
using pictolock::fuzz::plainLine;
using pictolock::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > maxSettingsBytes) return 0;  // the reader refuses such a file before parsing it
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto state = parseWindowState(text))
        require("window state", state->width > 0 && state->height > 0, "a kept window has a size");
    const auto read = parseSettings(text, "settings.toml");
    if (const auto* error = std::get_if<SettingsError>(&read)) {
        require("settings", plainLine(error->message()), "a refusal is one line with no control characters");
        require("settings", error->message().starts_with("settings.toml:"), "a refusal names the file");
        return 0;
    }
    const DesktopSettings& settings = std::get<DesktopSettings>(read);
    const Settings& game = settings.game;
    for (const std::string* url : {&game.facebookPageUrl, &game.twitterPageUrl, &game.vkontaktePageUrl,
                                   &game.moreGamesUrl, &game.fullEditionUrl}) {
        // An address left unset opens nothing (the window says it is not available); any other is one the
        // browser is handed, so it must be a web address.
        require("settings", url->empty() || SystemBrowser::isWebAddress(*url),
                "every address taken is one the game opens");
    }
    // Usage reports go to no address but an encrypted one (or one on this machine) the game would open.
    require("settings",
            settings.analyticsUrl.empty() || (frontend::hasCollectorScheme(settings.analyticsUrl) &&
                                              SystemBrowser::isWebAddress(settings.analyticsUrl)),
            "the analytics server's address is one reports may go to");
    return 0;
}
