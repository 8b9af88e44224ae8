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
#include "frontend/access_mirror.h"
#include "frontend/keyboard_play.h"
#include "frontend/play_session.h"
#include "frontend/scene.h"
#include "frontend/spoken_names.h"
#include "platform/feedback.h"
#include "web/frame_commands.h"
#include "web/page.h"
#include "web/web_platform.h"

namespace pictolock::web {

struct WebConfig {
    Settings settings = defaultSettings();
    bool analytics = true;
    PageReportsSetup reports;  // the usage reports for the studio's server and the player's say on them
    bool houseAds = true;  // false: the provider that answers every request with a failure
    bool reducedMotion = false;
};

class WebApp final {
public:
    WebApp(const WebConfig& config, Layout layout);
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;
    ~WebApp();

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
    void moveTo(int id, std::optional<page::Point> point);
    void forget(int id);
    // The browser's Back: a step back in the game (frontend/back_step.h).
    void back();
    // The page is out of sight, or covered by the page's own notice: the game is paused until both end.
    void setHidden(bool hidden);
    // A key (frontend::Key's number, and the symbol typed for Key::Symbol); answers whether the game reads
    // it.
    bool keyDown(int kind, int symbol, bool shift);
    // The page's focus on, or a press of, a button of the last mirror, by its place in it.
    void focusMirrored(int index);
    void pressMirrored(int index);
    void setReducedMotion(bool reduced);
    void setCovered(bool covered);

private:
    void showNotice(std::string text);
    bool holdsInput() const { return session_->holdsInput(); }
    Stage& stage() { return session_->stage(); }
    const Stage& stage() const { return session_->stage(); }

    std::string targetAt(page::Point p) const;
    void pause();
    // The button drawn pressed in: the one a finger (or the mouse) went down on, while it is still over it.
    std::string pressedButton() const;
    void tellBack();
    void afterEvent();
    void noteScreen();  // a new screen: the keyboard's frame starts again
    void showMirror();
    bool wantsTicks() const;
    void requestFrames();  // the next animation frame, if anything moves
    void requestFrame();   // the next animation frame, whatever moves
    static int onAnimationFrame(double time, void* app);
    void frame(double time);
    void tick();
    // What the page shows over the control model now: the session's layer (the house advertisement, the
    // answer cues, the notice) and whether the advertisement has an action to offer.
    frontend::FrameLayer layer() const;
    void drawIfChanged(bool force);
    void exit();

    Layout layout_;
    std::string fullEditionUrl_;  // the house advertisement's one action
    frontend::SteadyLoopClock clock_;
    LoopQueue queue_;
    PageTimers timers_;
    PageLoading loading_;
    WebAudioSound sound_;
    BrowserStore store_;
    NewTabBrowser browser_;
    PageExit exit_;
    std::unique_ptr<AdService> ads_;
    frontend::HouseAds* houseAds_ = nullptr;
    std::unique_ptr<PageUsageReports> analytics_;
    std::unique_ptr<frontend::PlaySession> session_;
    std::unique_ptr<frontend::KeyboardPlay> keyboard_;
    frontend::SpokenNames names_;
    frontend::Mirror mirror_;  // what assistive technology was last shown
    bool mirrorShown_ = false;

    struct Press {
        std::string target;  // the button it went down on
        bool over = true;    // it is over that button now
    };
    std::map<int, Press> presses_;  // touch (or the mouse, -1) → its press
    bool drawWanted_ = true;        // something happened that the next animation frame is to draw
    bool frameRequested_ = false;
    double nextTick_ = -1;  // when the next tick is due; below 0 when the loop was still
    bool postedRunPending_ = false;
    bool hidden_ = false;  // paused: the page is out of sight or covered
    bool pageHidden_ = false;
    bool covered_ = false;
    int backTold_ = 0;  // the Backs the game takes, as the page was last told
    bool exited_ = false;
    // What the last frame drawn showed: the control model's revision and the layer over it.
    std::optional<std::pair<std::uint64_t, frontend::FrameLayer>> lastDrawn_;
    FrameCommands commands_;  // keeps the solved level's frame for its lock's opening
};

}  // namespace pictolock::web
