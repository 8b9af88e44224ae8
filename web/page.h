// The page's JavaScript as the game's front end reaches it: drawing, sound, storage, links, loading, the log.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pictolock::web::page {

// What the page found before the game started: settings checked, the layout file and the address's choices.
std::string settingsLines();  // "key\tvalue" lines, for the keys settings.json set
bool analyticsOn();
bool adsNone();               // the address asked for no advertising (?ads=none)
bool reducedMotion();         // the player's system asks for less motion (prefers-reduced-motion)
bool shareUsageByDefault();   // settings.json's shareUsageByDefault: sharing before the player says
bool doNotTrack();            // navigator.doNotTrack is "1"
bool globalPrivacyControl();  // navigator.globalPrivacyControl is set
std::string layoutText();

// Starts fetching the asset files (one relative path a line); the page reports back to `app` as they come.
void startLoading(const void* app, std::string_view files);
// Whether an art file has arrived and can be drawn at once.
bool artReady(std::string_view file);

// Draws one frame from its commands (see web_app.cpp) and marks it drawn for the tests.
void drawFrame(std::string_view commands);
// The design-space point under a point of the canvas (CSS pixels), nothing in the letterbox bars.
struct Point {
    int x;
    int y;
};
std::optional<Point> pageToDesign(double canvasX, double canvasY);

void playSound(std::string_view assetName);
// The browser's storage (js/storage.js), in which a whole number from 0 to `highestLevel` only ever rises:
// the number under the key, or nothing. A write keeps a higher level stored; the page answers `store` through
// pictolock_storeSaved once the value is on the disk, or refused.
std::optional<double> storeRead(std::string_view key, int highestLevel);
void storeWrite(const void* store, std::string_view key, double value, int highestLevel);
void openUrl(std::string_view url);
void report(std::string_view line);

// The usage reports for the studio's server (js/reports.js). What the page kept before the game started: the
// unsent reports' text (from IndexedDB) and the player's say with the visitor id (beside the progress).
std::string keptReports();
std::string keptSharingRecord();
void keepReports(std::string_view text);
void keepSharingRecord(std::string_view text);
// Sends one bulk request's body to `url`; the page answers `sender` through pictolock_reportsAnswered on a
// later turn of its event loop. `reports` hears through pictolock_reportsNow when what waits should go at
// once (the network is back, the page goes out of sight).
void sendReports(const void* sender, std::string_view url, std::string_view body);
void watchReports(const void* reports);
// The game has ended: the canvas goes, sound stops, the page offers to play again.
void showExited();
// What assistive technology is shown of the frame (frontend/access_mirror.h's lines); the page answers `app`
// through pictolock_focusMirrored and pictolock_pressMirrored.
void showMirror(const void* app, std::string_view lines);
// How many Backs the game takes from where it is (js/history.js keeps an entry for each).
void wantBack(int steps);

}  // namespace pictolock::web::page
