// One game as a window front end plays it: the game wired to the front end's services, the answer cues
// drawn around its feedback, the notices, and when the loop must tick or wake, and why.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/game.h"
#include "app/layout.h"
#include "app/settings.h"
#include "frontend/ad_providers.h"
#include "frontend/answer_cues.h"
#include "frontend/loop_clock.h"
#include "frontend/scene.h"

namespace pictolock::frontend {

// Why the loop goes on ticking at the animations' pace rather than sleeping until the next event.
enum class TickReason {
    None,
    Animation,    // a control plays its frames (the intro, the info page's pop, the shadow's fade)
    AnswerCue,    // a lock opens or shakes, or confetti falls
    HintRefresh,  // a screen was entered and the hint controls catch up with it on the next tick
};

class PlaySession final : private Feedback {
public:
    // A short line over the game, for the player: how long it stays.
    static constexpr Millis noticeLength{3000};

    // Every service but the stage and the feedback, which the session is itself.
    struct Services {
        LoadingProgress& loading;
        SoundSystem& sound;
        TimerService& timers;
        KeyValueStore& store;
        Browser& browser;
        AppExit& appExit;
        AdService& ads;
        AnalyticsService& analytics;
        const HouseAds* houseAds = nullptr;    // the ads, when they are our own full-screen promotion
        UsageSharing* usageSharing = nullptr;  // the player's say on usage reports; none: nothing is sent
    };

    PlaySession(const Layout& layout, const LoopClock& clock, Services services, Settings settings);
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;
    ~PlaySession() override;

    Stage& stage() { return stage_; }
    const Stage& stage() const { return stage_; }
    const Game& game() const { return *game_; }
    const LevelCatalogue& catalogue() const { return game_->catalogue(); }
    const Layout& layout() const { return layout_; }
    const HouseAds* houseAds() const { return houseAds_; }
    // The level on screen, if a level is.
    const LevelSpec* levelOnScreen() const { return catalogue().levelByLabel(stage_.screen()); }

    // Shows the loading screen.
    void launch() { game_->launch(); }
    // One frame's tick of the game.
    void tick();
    // After anything that may have moved to another screen (a tap, a timer, a tick): a new screen ends a
    // shake under way and starts the end screen's confetti. Answers whether the screen changed.
    bool noteScreen();

    // A short line over the game for `noticeLength`; play goes on under it.
    void showNotice(std::string text);
    // Once per spell of failures: the data folder turned out to refuse the saved progress. A save that
    // works again ends the spell, so the next failure is told again.
    void progressNotSaved();
    void progressSaved() { savingNoticed_ = false; }

    // The player asked the system for less motion: the answer cues keep still (see AnswerCues).
    void setReducedMotion(bool reduced) { cues_.setReducedMotion(reduced); }
    bool reducedMotion() const { return cues_.reducedMotion(); }

    // While the solved level's lock opens the game takes no taps or keys.
    bool holdsInput() const { return cues_.holdsInput(clock_.now()); }
    bool shaking() const { return cues_.shaking(clock_.now()); }
    bool cuesMoving() const { return cues_.moving(clock_.now()); }

    // What the session shows over the control model now: the house advertisement, the answer cues and the
    // notice. The front end adds its own marks (focus, hover, a pressed button).
    FrameLayer layer() const;
    // Why the loop must tick now; TickReason::None when it may sleep until the next event or `nextWake`.
    TickReason tickReason() const;
    // How many ticks from now on leave the picture as it is, the last of them included: an animation drawn
    // frame by frame holds each of its pictures for several ticks, which the loop may sleep through and run
    // together once the last is due. 1 whenever a tick may change what is shown (an answer cue, the hint
    // refresh after a screen entry, a fade or pop, an animation's last frame, where the intro moves on).
    int ticksHeld() const;
    // The next moment something shown changes by itself without ticks (a notice going); nothing if none.
    std::optional<Millis> nextWake() const;

    // Called as a right code is accepted, before the next screen is entered, with the layer the solved
    // level is kept with for its opening (the front end keeps its picture).
    void onLevelSolved(std::function<void(const FrameLayer&)> keep) { keepSolved_ = std::move(keep); }

private:
    void codeAccepted(int levelNumber) override;
    void codeRefused(int levelNumber) override;

    const Layout& layout_;
    const LoopClock& clock_;
    const HouseAds* houseAds_;
    Stage stage_;
    AnswerCues cues_;
    std::string shownScreen_;
    std::string notice_;
    Millis noticeUntil_{0};
    bool savingNoticed_ = false;
    std::function<void(const FrameLayer&)> keepSolved_;
    NoUsageSharing noSharing_;
    std::unique_ptr<Game> game_;
};

}  // namespace pictolock::frontend
