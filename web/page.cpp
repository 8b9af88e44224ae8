// The page's JavaScript reached through EM_JS: each call hands plain values to `pictolockPage` (js/page.js),
// for the saved progress to `pictolockStorage` (js/storage.js), for assistive technology to `pictolockMirror`
// (js/mirror.js).
#include "web/page.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};
using OwnedText = std::unique_ptr<char, FreeText>;

std::string taken(char* text) {
    const OwnedText owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

}  // namespace

// Text handed back to C++ is copied into the module's memory; the caller frees it.
EM_JS(char*, pictolock_page_text, (int which), {
    var text = pictolockPage.textFor(which);
    var size = lengthBytesUTF8(text) + 1;
    var at = _malloc(size);
    stringToUTF8(text, at, size);
    return at;
});
EM_JS(int, pictolock_page_flag, (int which), { return pictolockPage.flagFor(which) ? 1 : 0; });
EM_JS(void, pictolock_page_start_loading, (const void* app, const char* files, int length),
      { pictolockPage.startLoading(app, UTF8ToString(files, length)); });
EM_JS(int, pictolock_page_art_ready, (const char* file, int length),
      { return pictolockPage.artReady(UTF8ToString(file, length)) ? 1 : 0; });
EM_JS(void, pictolock_page_draw, (const char* commands, int length),
      { pictolockPage.draw(UTF8ToString(commands, length)); });
EM_JS(int, pictolock_page_to_design, (double x, double y), { return pictolockPage.pageToDesign(x, y); });
EM_JS(void, pictolock_page_play, (const char* name, int length),
      { pictolockPage.playSound(UTF8ToString(name, length)); });
EM_JS(double, pictolock_page_store_read, (const char* key, int length, int highest),
      { return pictolockStorage.read(UTF8ToString(key, length), highest); });
EM_JS(void, pictolock_page_store_write,
      (const void* store, const char* key, int length, double value, int highest), {
          pictolockStorage.write(
              UTF8ToString(key, length), value, highest,
              function(saved) { Module._pictolock_storeSaved(store, saved ? 1 : 0); });
      });
EM_JS(void, pictolock_page_open, (const char* url, int length),
      { pictolockPage.openUrl(UTF8ToString(url, length)); });
EM_JS(void, pictolock_page_report, (const char* line, int length),
      { pictolockPage.report(UTF8ToString(line, length)); });
EM_JS(void, pictolock_page_exited, (), { pictolockPage.showExited(); });
EM_JS(void, pictolock_page_mirror, (const void* app, const char* lines, int length),
      { pictolockMirror.show(app, UTF8ToString(lines, length)); });
EM_JS(void, pictolock_page_keep_reports, (const char* text, int length),
      { pictolockReports.keepQueue(UTF8ToString(text, length)); });
EM_JS(void, pictolock_page_keep_record, (const char* text, int length),
      { pictolockReports.keepRecord(UTF8ToString(text, length)); });
EM_JS(void, pictolock_page_send_reports,
      (const void* sender, const char* url, int urlLength, const char* body, int bodyLength), {
          pictolockReports.send(
              UTF8ToString(url, urlLength), UTF8ToString(body, bodyLength),
              function(outcome) { Module._pictolock_reportsAnswered(sender, outcome); });
      });
EM_JS(void, pictolock_page_watch_reports, (const void* reports),
      { pictolockReports.onSendNow(function() { Module._pictolock_reportsNow(reports); }); });
EM_JS(void, pictolock_page_want_back, (int steps), { pictolockHistory.want(steps); });

namespace pictolock::web::page {

namespace {
// The numbers js/page.js answers textFor and flagFor by.
constexpr int settingsText = 0, layoutFile = 1, keptReportsText = 2, sharingRecordText = 3;
constexpr int analyticsFlag = 0, noAdsFlag = 1, reducedMotionFlag = 2, shareByDefaultFlag = 3, doNotTrackFlag = 4,
              privacyControlFlag = 5;

int length(std::string_view text) {
    return static_cast<int>(text.size());
}
}  // namespace

std::string settingsLines() {
    return taken(pictolock_page_text(settingsText));
}
std::string layoutText() {
    return taken(pictolock_page_text(layoutFile));
}
bool analyticsOn() {
    return pictolock_page_flag(analyticsFlag) != 0;
}
bool adsNone() {
    return pictolock_page_flag(noAdsFlag) != 0;
}
bool reducedMotion() {
    return pictolock_page_flag(reducedMotionFlag) != 0;
}
bool shareUsageByDefault() {
    return pictolock_page_flag(shareByDefaultFlag) != 0;
}
bool doNotTrack() {
    return pictolock_page_flag(doNotTrackFlag) != 0;
}
bool globalPrivacyControl() {
    return pictolock_page_flag(privacyControlFlag) != 0;
}

void startLoading(const void* app, std::string_view files) {
    pictolock_page_start_loading(app, files.data(), length(files));
}
bool artReady(std::string_view file) {
    return pictolock_page_art_ready(file.data(), length(file)) != 0;
}

void drawFrame(std::string_view commands) {
    pictolock_page_draw(commands.data(), length(commands));
}

std::optional<Point> pageToDesign(double canvasX, double canvasY) {
    const int packed = pictolock_page_to_design(canvasX, canvasY);
    if (packed < 0) return std::nullopt;
    return Point{packed >> 12, packed & 0xFFF};  // the design space is 720 x 1280: twelve bits each
}

void playSound(std::string_view assetName) {
    pictolock_page_play(assetName.data(), length(assetName));
}

std::optional<double> storeRead(std::string_view key, int highestLevel) {
    const double value = pictolock_page_store_read(key.data(), length(key), highestLevel);
    if (std::isnan(value)) return std::nullopt;
    return value;
}
void storeWrite(const void* store, std::string_view key, double value, int highestLevel) {
    pictolock_page_store_write(store, key.data(), length(key), value, highestLevel);
}
void openUrl(std::string_view url) {
    pictolock_page_open(url.data(), length(url));
}
void report(std::string_view line) {
    pictolock_page_report(line.data(), length(line));
}
void showExited() {
    pictolock_page_exited();
}
void showMirror(const void* app, std::string_view lines) {
    pictolock_page_mirror(app, lines.data(), length(lines));
}

std::string keptReports() {
    return taken(pictolock_page_text(keptReportsText));
}
std::string keptSharingRecord() {
    return taken(pictolock_page_text(sharingRecordText));
}
void keepReports(std::string_view text) {
    pictolock_page_keep_reports(text.data(), length(text));
}
void keepSharingRecord(std::string_view text) {
    pictolock_page_keep_record(text.data(), length(text));
}
void sendReports(const void* sender, std::string_view url, std::string_view body) {
    pictolock_page_send_reports(sender, url.data(), length(url), body.data(), length(body));
}
void watchReports(const void* reports) {
    pictolock_page_watch_reports(reports);
}
void wantBack(int steps) {
    pictolock_page_want_back(steps);
}

}  // namespace pictolock::web::page
