// The phone page's game loop: touches and clicks become taps, the game ticks while something moves, and a
// frame is drawn only when what it shows has changed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/game.h"
#include "app/layout.h"
#include "app/settings.h"
#include "frontend/answer_cues.h"
#include "platform/feedback.h"
#include "web/page.h"
#include "web/web_platform.h"

namespace pictolock::web {

struct WebConfig {
    Settings settings = defaultSettings();
    bool analytics = true;
    bool houseAds = true;  // false: the provider that answers every request with a failure
};

class WebApp final : private Feedback {
public:
    WebApp(const WebConfig& config, Layout layout);
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;
    ~WebApp() override;

    // Shows the loading screen, listens to the canvas and asks the page for the assets.
    void start();

    // The page's reports on the assets.
    void loadProgress(double loaded, double total);
    void loadComplete();

    // Every art file and sound the layout and the catalogue name, one a line, in the order the game first
    // shows them; sounds without their extension. An animation's frames carry "\tfirst" or "\tframe".
    std::string assetFiles() const;

    // Input, in design-space points.
    void pressAt(int id, std::optional<page::Point> point);
    void releaseAt(int id, std::optional<page::Point> point);
    void forget(int id) { presses_.erase(id); }
    void setHidden(bool hidden);

private:
    // The answer to a code, drawn around the core's cue: the solved level's lock opening, a wrong code's
    // shake.
    void codeAccepted(int levelNumber) override;
    void codeRefused(int levelNumber) override;
    void noteScreen();
    void showNotice(std::string text);
    bool holdsInput() const { return cues_.holdsInput(clock_.now()); }

    std::string targetAt(page::Point p) const;
    void afterEvent();
    bool wantsTicks() const;
    void requestFrames();  // the next animation frame, if anything moves
    void requestFrame();   // the next animation frame, whatever moves
    static int onAnimationFrame(double time, void* app);
    void frame(double time);
    void tick();
    // What a frame shows: the control model's revision and the page's own layer over it (the house
    // advertisement, the answer cues, the notice). Two frames with the same are the same frame.
    struct Shown {
        std::uint64_t revision = 0;
        bool houseAd = false;
        int houseAdCountdown = 0;
        std::optional<double> opening;
        int openedLevel = 0;
        double lockShift = 0.0;
        std::optional<std::vector<std::pair<std::string, std::string>>> heldTexts;
        std::optional<double> confetti;
        std::optional<std::string> notice;

        bool operator==(const Shown&) const = default;
    };
    Shown shownAt(Millis now) const;
    std::string frameCommands(Millis now) const;
    std::string frameWithoutNotice(Millis now) const;
    std::string openingCommands(double t) const;
    void drawIfChanged(bool force);
    void exit();

    Layout layout_;
    std::string fullEditionUrl_;  // the house advertisement's one action
    LevelCatalogue catalogue_;
    frontend::SteadyLoopClock clock_;
    LoopQueue queue_;
    PageTimers timers_;
    Stage stage_;
    PageLoading loading_;
    WebAudioSound sound_;
    LocalStorageStore store_;
    NewTabBrowser browser_;
    PageExit exit_;
    std::unique_ptr<AdService> ads_;
    frontend::HouseAds* houseAds_ = nullptr;
    std::unique_ptr<AnalyticsService> analytics_;
    std::unique_ptr<Game> game_;

    std::map<int, std::string> presses_;  // touch (or the mouse, -1) → the button it went down on
    int ticksWanted_ = 2;
    bool frameRequested_ = false;
    double nextTick_ = -1;  // when the next tick is due; below 0 when the loop was still
    bool postedRunPending_ = false;
    bool hidden_ = false;
    bool exited_ = false;
    std::optional<Shown> lastDrawn_;
    frontend::AnswerCues cues_;
    std::string solvedLevel_;  // the frame of the level whose lock is opening
    std::string shownScreen_;
    std::string notice_;  // a short word for the player, over everything, until `noticeUntil_`
    Millis noticeUntil_{0};
};

}  // namespace pictolock::web
