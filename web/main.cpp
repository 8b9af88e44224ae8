// The phone edition's entry points, called by js/page.js once the page has its settings, fonts and layout.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "web/page.h"
#include "web/web_app.h"

namespace {

using pictolock::web::WebApp;
using pictolock::web::WebConfig;

// The page has already checked every value; a line names a key and its value, split by a tab.
void takeSettings(std::string_view lines, pictolock::Settings& settings) {
    const std::pair<std::string_view, std::string pictolock::Settings::*> keys[] = {
        {"adUnitId", &pictolock::Settings::adUnitId},
        {"trackingId", &pictolock::Settings::trackingId},
        {"facebookPageUrl", &pictolock::Settings::facebookPageUrl},
        {"twitterPageUrl", &pictolock::Settings::twitterPageUrl},
        {"vkontaktePageUrl", &pictolock::Settings::vkontaktePageUrl},
        {"moreGamesUrl", &pictolock::Settings::moreGamesUrl},
        {"fullEditionUrl", &pictolock::Settings::fullEditionUrl},
    };
    while (!lines.empty()) {
        const size_t end = std::min(lines.find('\n'), lines.size());
        const std::string_view line = lines.substr(0, end);
        lines.remove_prefix(std::min(end + 1, lines.size()));
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        for (const auto& [name, member] : keys) {
            if (line.substr(0, tab) == name) settings.*member = std::string(line.substr(tab + 1));
        }
    }
}

// The value of one key among the lines, empty when the page set none.
std::string settingLine(std::string_view lines, std::string_view key) {
    const std::string start = std::string(key) + '\t';
    for (size_t at = 0; at < lines.size();) {
        const size_t end = std::min(lines.find('\n', at), lines.size());
        const std::string_view line = lines.substr(at, end - at);
        if (line.starts_with(start)) return std::string(line.substr(start.size()));
        at = end + 1;
    }
    return "";
}

}  // namespace

extern "C" {

// Starts the game on the canvas; answers the game for the page's later reports, or null when the layout
// cannot be read (the page then says so).
EMSCRIPTEN_KEEPALIVE WebApp* pictolock_start() {
    const pictolock::LayoutParse parse = pictolock::Layout::parse(pictolock::web::page::layoutText());
    if (parse.error) {
        // Without printf, which the game's download otherwise does without.
        const std::string line = "pictolock: assets/layout.txt:" + std::to_string(parse.error->line) + ": " +
                                 parse.error->message + "\n";
        std::fputs(line.c_str(), stderr);
        return nullptr;
    }
    WebConfig config;
    const std::string lines = pictolock::web::page::settingsLines();
    takeSettings(lines, config.settings);
    config.analytics = pictolock::web::page::analyticsOn();
    config.reports = {.analyticsUrl = settingLine(lines, "analyticsUrl"),
                      .shareByDefault = pictolock::web::page::shareUsageByDefault(),
                      .doNotTrack = pictolock::web::page::doNotTrack(),
                      .globalPrivacyControl = pictolock::web::page::globalPrivacyControl()};
    config.houseAds = !pictolock::web::page::adsNone();
    config.reducedMotion = pictolock::web::page::reducedMotion();
    // The game lives as long as the page: the page's own end is the game's.
    auto* app = new WebApp(config, *parse.layout);
    app->start();
    return app;
}

EMSCRIPTEN_KEEPALIVE void pictolock_loadProgress(WebApp* app, double loaded, double total) {
    app->loadProgress(loaded, total);
}

EMSCRIPTEN_KEEPALIVE void pictolock_loadComplete(WebApp* app) {
    app->loadComplete();
}

// A key the page passed on (see Key in frontend/keyboard_play.h for `kind`); answers 1 when the game reads
// it, so the browser does nothing more with it.
EMSCRIPTEN_KEEPALIVE int pictolock_key(WebApp* app, int kind, int symbol, int shift) {
    return app->keyDown(kind, symbol, shift != 0) ? 1 : 0;
}

// The page's own focus or press on the button mirrored at `index` of the last mirror (js/mirror.js).
EMSCRIPTEN_KEEPALIVE void pictolock_focusMirrored(WebApp* app, int index) {
    app->focusMirrored(index);
}
EMSCRIPTEN_KEEPALIVE void pictolock_pressMirrored(WebApp* app, int index) {
    app->pressMirrored(index);
}

// The player's system asks for less motion, or no longer does.
EMSCRIPTEN_KEEPALIVE void pictolock_setReducedMotion(WebApp* app, int reduced) {
    app->setReducedMotion(reduced != 0);
}

// The browser's Back, taken by the game (js/history.js).
EMSCRIPTEN_KEEPALIVE void pictolock_back(WebApp* app) {
    app->back();
}

// The page covers the game (a phone held sideways) or uncovers it.
EMSCRIPTEN_KEEPALIVE void pictolock_setCovered(WebApp* app, int covered) {
    app->setCovered(covered != 0);
}

}  // extern "C"
