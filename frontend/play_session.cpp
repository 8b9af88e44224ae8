// The game wired to a window front end, with its answer cues, notices and the loop's reasons to tick.
#include "frontend/play_session.h"

#include <algorithm>

#include "frontend/draw_list.h"

namespace pictolock::frontend {

PlaySession::PlaySession(const Layout& layout, const LoopClock& clock, Services services, Settings settings)
    : layout_(layout), clock_(clock), houseAds_(services.houseAds) {
    game_ = std::make_unique<Game>(
        PlatformServices{.stage = stage_,
                         .loading = services.loading,
                         .sound = services.sound,
                         .timers = services.timers,
                         .store = services.store,
                         .browser = services.browser,
                         .appExit = services.appExit,
                         .ads = services.ads,
                         .analytics = services.analytics,
                         .feedback = *this,
                         .usageSharing = services.usageSharing ? *services.usageSharing : noSharing_},
        std::move(settings));
}

PlaySession::~PlaySession() = default;

void PlaySession::tick() {
    stage_.tick();
    noteScreen();
}

bool PlaySession::noteScreen() {
    if (stage_.screen() == shownScreen_) return false;
    shownScreen_ = stage_.screen();
    cues_.screenShown(shownScreen_, clock_.now());
    return true;
}

void PlaySession::showNotice(std::string text) {
    notice_ = std::move(text);
    noticeUntil_ = clock_.now() + noticeLength;
}

void PlaySession::progressNotSaved() {
    if (savingNoticed_) return;
    savingNoticed_ = true;
    showNotice("Progress cannot be saved");
}

void PlaySession::codeAccepted(int levelNumber) {
    // The last level's way to the end screen has its own cue and its own confetti.
    if (levelNumber >= static_cast<int>(catalogue().rows().size())) return;
    if (keepSolved_) keepSolved_(solvedLevelLayer(layer()));
    cues_.opened(levelNumber, clock_.now());
}

void PlaySession::codeRefused(int levelNumber) {
    if (const LevelSpec* level = catalogue().levelByNumber(levelNumber))
        cues_.refused(wheelTexts(stage_, *level), clock_.now());
}

FrameLayer PlaySession::layer() const {
    const Millis now = clock_.now();
    FrameLayer layer;
    if (houseAds_ && houseAds_->onScreen()) {
        layer.houseAdShown = true;
        layer.houseAdCountdown = houseAds_->secondsBeforeClose();
    }
    layer.lockShift = cues_.shakeOffset(now);
    layer.refusal = cues_.refusal(now);
    if (const auto* held = cues_.heldSymbols(now)) layer.heldTexts = *held;
    layer.opening = cues_.opening(now);
    if (layer.opening) layer.openedLevel = cues_.openedLevel();
    layer.confetti = cues_.confetti(now);
    if (now < noticeUntil_) layer.notice = notice_;
    return layer;
}

TickReason PlaySession::tickReason() const {
    if (cues_.moving(clock_.now())) return TickReason::AnswerCue;
    // The hint controls follow a screen entry on the tick after it.
    if (game_->state().levelChanged) return TickReason::HintRefresh;
    for (const DrawItem& item : drawList(stage_, layout_, catalogue()))
        if (item.control->playing()) return TickReason::Animation;
    return TickReason::None;
}

int PlaySession::ticksHeld() const {
    if (cues_.moving(clock_.now()) || game_->state().levelChanged) return 1;
    std::optional<int> held;
    for (const DrawItem& item : drawList(stage_, layout_, catalogue())) {
        const Control& control = *item.control;
        if (!control.playing()) continue;
        const LayoutEntry* entry = item.place.entry;
        if (!entry || entry->frames == 0 || entry->animate != Animate::None) return 1;
        // Up to the tick that shows another picture, or that reaches the last frame, whichever comes first.
        const int count = control.frameCount();
        const std::string now = item.place.artForFrame(control.currentFrame(), count);
        int frame = control.currentFrame() + 1;
        while (frame < count && item.place.artForFrame(frame, count) == now) ++frame;
        const int ticks = frame - control.currentFrame();
        held = held ? std::min(*held, ticks) : ticks;
    }
    return held.value_or(1);
}

std::optional<Millis> PlaySession::nextWake() const {
    if (clock_.now() < noticeUntil_) return noticeUntil_;
    return std::nullopt;
}

}  // namespace pictolock::frontend
