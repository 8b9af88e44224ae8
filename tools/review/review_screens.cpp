// Plays the game headless into each screen worth reviewing and writes every one as a screen-sized SVG.
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "headless/play_driver.h"
#include "tools/review/screen_composer.h"

using namespace pictolock;
using namespace pictolock::headless;

namespace {

// Takes the game through a list of short play scripts, one per screen, and saves what the stage
// shows after each as an SVG named after the shot. The layout is parsed once and shared, while
// every shot gets a driver of its own and is composed straight after its script ends. Trouble in
// one shot is printed and counted and the run goes on, so a single run reports everything and the
// exit code tells whether it was free of problems.
struct Shot {
    std::string name;
    std::function<void(PlayDriver&)> play;
    bool houseAdOnTop = false;
};

// The hand-written shots come first, then one per level. Nothing is played here: the scripts are
// stored and run later, when main hands each one a driver. The commas inside a script run its
// steps strictly left to right.
std::vector<Shot> shots() {
    std::vector<Shot> list{
        {"01-loading", [](PlayDriver& d) { d.launch(), d.reportLoading(45, 100); }},
        {"02-intro-start", [](PlayDriver& d) { d.launch(), d.finishLoading(), d.frames(8); }},
        {"03-intro-end", [](PlayDriver& d) { d.launch(), d.finishLoading(), d.frames(118); }},
        {"04-menu", [](PlayDriver& d) { d.launchToMenu(); }},
        {"05-menu-sound-off-level-12",
         [](PlayDriver& d) {
             d.saveProgress(12);
             d.launchToMenu();
             d.tap("buttonSoundOn");
             d.tapTimes("arrowRightLevel", 11);
         }},
        {"06-info-opening", [](PlayDriver& d) { d.launchToMenu(), d.tap("buttonInfo"), d.frames(4); }},
        {"07-info", [](PlayDriver& d) { d.launchToMenu(), d.tap("buttonInfo"), d.frames(20); }},
        {"08-info-closing",
         [](PlayDriver& d) {
             d.launchToMenu(), d.tap("buttonInfo"), d.frames(20), d.tap("infoPage/buttonGoToMenu"),
                 d.frames(3);
         }},
        {"09-hint-wait", [](PlayDriver& d) { d.launchOnLevel(4), d.frames(1), d.tap("buttonHint"); }},
        {"10-house-ad", [](PlayDriver& d) { d.launchOnLevel(4), d.frames(1), d.tap("buttonHint"); }, true},
        {"11-hint-shown",
         [](PlayDriver& d) {
             d.launchOnLevel(4), d.frames(1), d.tap("buttonHint"), d.presentAd();
             d.wait(std::chrono::milliseconds(2100));
             d.closeAd();
             d.dial("CAAA");
         }},
        {"12-hint-no-internet",
         [](PlayDriver& d) {
             d.launchOnLevel(7), d.frames(1), d.tap("buttonHint"), d.failAd(), d.frames(1);
         }},
        {"13-level-info",
         [](PlayDriver& d) { d.launchOnLevel(9), d.frames(1), d.tap("buttonInfo"), d.frames(20); }},
        {"14-the-end", [](PlayDriver& d) { d.launchOnLevel(33), d.frames(1), d.solveLevel(), d.frames(1); }},
    };
    for (int n = 1; n <= levelCount; ++n) {
        std::ostringstream name;
        // The leading zero keeps the files in level order when sorted by name: 7 gives level-07,
        // 12 gives level-12.
        name << "level-" << (n < 10 ? "0" : "") << n;
        // n is captured by value because the script runs after this loop has ended.
        list.push_back({name.str(), [n](PlayDriver& d) { d.launchOnLevel(n), d.frames(1); }});
    }
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pictolock-review-screens ASSET_DIR OUT_DIR\n";
        return 2;
    }
    const std::filesystem::path assetDir = argv[1], outDir = argv[2];
    std::ifstream in(assetDir / "layout.txt");
    std::stringstream text;
    text << in.rdbuf();
    const LayoutParse parse = Layout::parse(text.str());
    // This check has to come before the layout is dereferenced in the loop below.
    if (parse.error) {
        std::cerr << "layout.txt line " << parse.error->line << ": " << parse.error->message << '\n';
        return 1;
    }
    std::filesystem::create_directories(outDir);
    int problems = 0;
    const LevelCatalogue catalogue;
    for (const Shot& shot : shots()) {
        // No driver carries over between shots, so every script has to launch the game itself.
        PlayDriver driver;
        try {
            shot.play(driver);
        } catch (const DriverError& e) {
            std::cerr << shot.name << ": " << e.what() << '\n';
            ++problems;
            // A shot whose script throws writes no SVG, so a file left by an earlier run stays as
            // it was.
            continue;
        }
        std::vector<const LayoutEntry*> extra;
        // The ad is added from its layout entries, panel first, so that its two buttons are drawn
        // over it.
        if (shot.houseAdOnTop)
            extra = {parse.layout->frontEnd("houseAd"), parse.layout->frontEnd("houseAd/getFullEdition"),
                     parse.layout->frontEnd("houseAd/close")};
        const ComposedScreen screen =
            composeScreen(driver.stage(), *parse.layout, catalogue, assetDir, extra);
        for (const std::string& p : screen.problems) std::cerr << shot.name << ": " << p << '\n';
        problems += static_cast<int>(screen.problems.size());
        // The SVG is written even when the composer reported problems.
        std::ofstream(outDir / (shot.name + ".svg")) << screen.svg;
    }
    return problems == 0 ? 0 : 1;
}
