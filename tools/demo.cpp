// A short headless demonstration: a first launch played through the first levels, printed as it happens.
#include <iostream>

#include "headless/play_driver.h"

using namespace pictolock;
using namespace pictolock::headless;

namespace {

void printNewJournalLines(PlayDriver& driver, std::size_t& seen) {
    const auto& lines = driver.platform().journal.lines();
    for (; seen < lines.size(); ++seen) std::cout << "      " << lines[seen] << '\n';
}

}  // namespace

int main() {
    PlayDriver driver;
    std::size_t seen = 0;
    auto step = [&](const std::string& what) {
        std::cout << "[" << driver.screen() << "] " << what << '\n';
        printNewJournalLines(driver, seen);
    };

    driver.launch();
    step("launch");
    for (std::uint64_t loaded : {250'000u, 640'000u, 1'000'000u}) {
        driver.reportLoading(loaded, 1'000'000);
        step("loading " + driver.text("c_preloader/txtloading"));
    }
    driver.finishLoading();
    step("loading complete, the intro plays");
    driver.playIntro();
    step("the intro hands over to the main menu; selector shows " + driver.text("levelMenuText"));

    driver.tap("buttonStart");
    driver.frames(1);
    step("start: level " + driver.text("levelNumber") + ", hint button " +
         (driver.shown("buttonHint") ? "shown" : "hidden"));

    for (int i = 0; i < 3; ++i) {
        const LevelSpec& level = driver.levelOnScreen();
        driver.dial(level.answer);
        step("dial " + driver.shownCode() + " on " + std::string(level.pictureKey));
        driver.submit();
        driver.frames(1);
        step("submit: now on level " + driver.text("levelNumber"));
    }

    driver.tap("buttonHint");
    step("ask for a hint: " + driver.text("textHint"));
    driver.presentAd();
    driver.wait(std::chrono::milliseconds(2000));
    driver.closeAd();
    step("after the advertisement, the hint reads \"" + driver.text("textHint") + "\"");

    driver.tap("buttonMenu");
    driver.frames(1);
    step("back to the menu; selector shows " + driver.text("levelMenuText"));
    driver.tap("buttonExit");
    step("exit");
    return 0;
}
