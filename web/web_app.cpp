// The loop of the page: input and timers wake it, animation frames tick it only while something moves, and
// each frame goes to the page as a list of drawing commands.
#include "web/web_app.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "frontend/back_step.h"
#include "frontend/draw_list.h"
#include "web/spoken_names_text.h"

namespace pictolock::web {

namespace {

// The game's animations count frames for 60 ticks a second (the intro's 120 frames last two seconds), so the
// loop ticks at that pace whatever the display's refresh rate.
constexpr double tickMillis = 1000.0 / 60.0;
constexpr int mouseId = -1;

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

int onTouch(int type, const EmscriptenTouchEvent* event, void* data) {
    auto& app = *static_cast<WebApp*>(data);
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& t = event->touches[i];
        if (!t.isChanged) continue;
        const int id = static_cast<int>(t.identifier & 0x3FFFFFFF);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
            app.pressAt(id, page::pageToDesign(t.targetX, t.targetY));
        else if (type == EMSCRIPTEN_EVENT_TOUCHEND)
            app.releaseAt(id, page::pageToDesign(t.targetX, t.targetY));
        else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
            app.moveTo(id, page::pageToDesign(t.targetX, t.targetY));
        else
            app.forget(id);
    }
    // The touch's end is the game's, with no mouse events made up after it. Its start is left to the browser,
    // whose touch-action lets a second finger pinch a zoom but never pans or zooms on a double tap.
    return type == EMSCRIPTEN_EVENT_TOUCHEND ? EM_TRUE : EM_FALSE;
}

int onMouse(int type, const EmscriptenMouseEvent* event, void* data) {
    if (event->button != 0) return EM_FALSE;
    auto& app = *static_cast<WebApp*>(data);
    const auto point = page::pageToDesign(event->targetX, event->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        app.pressAt(mouseId, point);
    else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE)
        app.moveTo(mouseId, point);
    else if (type == EMSCRIPTEN_EVENT_MOUSELEAVE)
        app.moveTo(mouseId, std::nullopt);
    else
        app.releaseAt(mouseId, point);
    return EM_TRUE;
}

int onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* data) {
    static_cast<WebApp*>(data)->setHidden(event->hidden);
    return EM_FALSE;
}

}  // namespace

WebApp::WebApp(const WebConfig& config, Layout layout)
    : layout_(std::move(layout)),
      fullEditionUrl_(config.settings.fullEditionUrl),
      timers_(clock_, [this] { afterEvent(); }),
      exit_([this] { exit(); }) {
    if (config.houseAds) {
        auto house = std::make_unique<PageHouseAds>(queue_, timers_);
        houseAds_ = house.get();
        ads_ = std::move(house);
    } else {
        ads_ = std::make_unique<NoAds>(queue_);
    }
    PageReportsSetup reports = config.reports;
    reports.enabled = config.analytics;
    reports.trackingId = config.settings.trackingId;
    analytics_ = std::make_unique<PageUsageReports>(reports, timers_);
    session_ =
        std::make_unique<frontend::PlaySession>(layout_, clock_,
                                                frontend::PlaySession::Services{.loading = loading_,
                                                                                .sound = sound_,
                                                                                .timers = timers_,
                                                                                .store = store_,
                                                                                .browser = browser_,
                                                                                .appExit = exit_,
                                                                                .ads = *ads_,
                                                                                .analytics = *analytics_,
                                                                                .houseAds = houseAds_,
                                                                                .usageSharing = analytics_.get()},
                                                config.settings);
    session_->setReducedMotion(config.reducedMotion);
    keyboard_ = std::make_unique<frontend::KeyboardPlay>(*session_, houseAds_, browser_, fullEditionUrl_);
    std::string fault;
    if (auto names = frontend::SpokenNames::parse(spokenNamesText(), fault))
        names_ = std::move(*names);
    else
        std::fputs(("pictolock: assets/spoken_names.txt: " + fault + "\n").c_str(), stderr);
    // The solved level's frame is kept, as it was, for its lock to open over.
    session_->onLevelSolved([this](const frontend::FrameLayer& kept) {
        commands_.keepSolvedLevel(stage().screen(),
                                  frontend::composeScene(stage(), layout_, session_->catalogue(), kept));
    });
    browser_.onNothingToOpen([this] { showNotice("Not available"); });
    store_.setSaveFailedListener([this] { queue_.post([this] { showNotice("Progress cannot be saved"); }); });
    // Work posted by the ad providers runs on a later turn of the browser's event loop.
    queue_.setWakeUp([this] {
        if (postedRunPending_) return;
        postedRunPending_ = true;
        emscripten_set_timeout(
            [](void* data) {
                auto& app = *static_cast<WebApp*>(data);
                app.postedRunPending_ = false;
                if (app.exited_) return;
                if (app.queue_.runPosted()) app.afterEvent();
            },
            0, this);
    });
}

WebApp::~WebApp() {
    queue_.setWakeUp(nullptr);
    timers_.stop();
}

void WebApp::start() {
    session_->launch();
    emscripten_set_touchstart_callback("#game", this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback("#game", this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback("#game", this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback("#game", this, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback("#game", this, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback("#game", this, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback("#game", this, EM_TRUE, onMouse);
    emscripten_set_mouseleave_callback("#game", this, EM_TRUE, onMouse);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
    drawIfChanged(true);
    requestFrames();
    page::startLoading(this, assetFiles());
}

std::string WebApp::assetFiles() const {
    std::vector<std::string> files;
    const auto add = [&](const std::string& art, int frames) {
        if (art.empty()) return;
        if (frames == 0) return files.push_back(art);
        // An animation's first frame is wanted the moment it starts; the others follow while it plays.
        files.push_back(replaced(art, "{n}", "1") + "\tfirst");
        for (int n = 2; n <= frames; ++n)
            files.push_back(replaced(art, "{n}", std::to_string(n)) + "\tframe");
    };
    for (const Layout::Section& section : layout_.sections()) {
        if (section.name == "front-end") {
            for (const LayoutEntry& e : section.entries)
                if (e.path != "wheelFocus") add(e.art, e.frames);  // the keyboard's focus is not ours
            continue;
        }
        for (const LayoutEntry& e : section.entries) {
            if (e.art.find("{pictureKey}") == std::string::npos) {
                add(e.art, e.frames);
                continue;
            }
            for (const LevelSpec& level : session_->catalogue().rows())
                add(replaced(e.art, "{pictureKey}", level.pictureKey), e.frames);
        }
    }
    // In the layout's order, the levels in play: near enough the order the game first shows them.
    std::string list;
    std::set<std::string> listed;
    for (const std::string& f : files)
        if (listed.insert(f).second) list += f + '\n';
    for (const char* cue : {"ErrorSound", "WinSound", "TotalWinSound"})
        list += std::string("sounds/") + cue + '\n';
    return list;
}

void WebApp::loadProgress(double loaded, double total) {
    if (exited_) return;
    loading_.progress(static_cast<std::uint64_t>(std::max(loaded, 0.0)),
                      static_cast<std::uint64_t>(std::max(total, 0.0)));
    afterEvent();
}

void WebApp::loadComplete() {
    if (exited_) return;
    loading_.complete();
    // The intro's first frame goes on screen at once; its later frames may still be on their way to the page.
    drawIfChanged(false);
    afterEvent();
}

std::string WebApp::targetAt(page::Point p) const {
    if (houseAds_ && houseAds_->onScreen()) {
        // The advertisement covers the game and takes every tap; its close button (once its countdown is
        // over) and its one action do something.
        for (const char* name : {"houseAd/close", "houseAd/getFullEdition"}) {
            const LayoutEntry* e = layout_.frontEnd(name);
            if (e && e->box.contains(p.x, p.y) &&
                (fullEditionUrl_.size() > 0 || std::string_view(name) != "houseAd/getFullEdition"))
                return name;
        }
        return "";
    }
    return frontend::buttonAt(frontend::drawList(stage(), layout_, session_->catalogue()), p.x, p.y);
}

void WebApp::pressAt(int id, std::optional<page::Point> point) {
    if (exited_ || holdsInput()) return;  // no taps while the solved level's lock opens
    presses_[id] = {.target = point ? targetAt(*point) : std::string()};
    // The button sinks in under the finger at once; what it does waits for the finger to lift.
    drawIfChanged(false);
}

// A finger that slides off its button lets it up; back on it, the button sinks in again.
void WebApp::moveTo(int id, std::optional<page::Point> point) {
    const auto press = presses_.find(id);
    if (press == presses_.end() || exited_) return;
    const bool over = point && !press->second.target.empty() && targetAt(*point) == press->second.target;
    if (over == press->second.over) return;
    press->second.over = over;
    drawIfChanged(false);
}

void WebApp::forget(int id) {
    if (presses_.erase(id) > 0) drawIfChanged(false);
}

std::string WebApp::pressedButton() const {
    for (const auto& [id, press] : presses_) {
        if (press.over && !press.target.empty() && stage().tapRefusal(press.target) == TapRefusal::None)
            return press.target;
    }
    return {};
}

void WebApp::back() {
    if (exited_) return;
    presses_.clear();
    if (houseAds_ && houseAds_->onScreen()) {
        // The advertisement goes back as its close button would, once that button is there.
        if (houseAds_->secondsBeforeClose() <= 0) houseAds_->close();
    } else if (!holdsInput()) {
        frontend::stepBack(stage());
    }
    drawIfChanged(false);
    afterEvent();
}

// A tap is a press and a release on the same button, as the player sees it.
void WebApp::releaseAt(int id, std::optional<page::Point> point) {
    const auto press = presses_.find(id);
    if (press == presses_.end() || exited_) return;
    const std::string target = press->second.target;
    presses_.erase(press);
    if (keyboard_->closeKeysOnTap()) {  // a tap on the keys list only closes it
        drawIfChanged(false);
        afterEvent();
        return;
    }
    if (target.empty() || !point || holdsInput() || targetAt(*point) != target) {
        drawIfChanged(false);  // no tap, but the button it held down comes back up
        return;
    }
    if (target == "houseAd/close")
        houseAds_->close();
    else if (target == "houseAd/getFullEdition")
        browser_.openUrl(fullEditionUrl_);
    else
        stage().tap(target);
    if (exited_) return;
    keyboard_->afterPointer();
    noteScreen();
    // The tap's effect is drawn now, in the same frame as the touch, not at the next animation frame.
    drawIfChanged(false);
    afterEvent();
}

bool WebApp::keyDown(int kind, int symbol, bool shift) {
    using frontend::Key;
    if (exited_ || kind <= static_cast<int>(Key::Other) || kind > static_cast<int>(Key::Symbol)) return false;
    const auto key = static_cast<Key>(kind);
    if (key == Key::Symbol && (symbol <= 0 || symbol > 127)) return false;
    keyboard_->press(
        {.key = key, .symbol = static_cast<char>(key == Key::Symbol ? symbol : 0), .shift = shift});
    if (exited_) return true;
    noteScreen();
    drawIfChanged(false);
    afterEvent();
    return true;
}

void WebApp::focusMirrored(int index) {
    if (exited_ || index < 0 || static_cast<size_t>(index) >= mirror_.buttons.size()) return;
    keyboard_->focusOn(mirror_.buttons[static_cast<size_t>(index)].path);
    drawIfChanged(false);
    afterEvent();
}

// As Space on the framed button: the page's own activation of the button (a screen reader's double tap,
// Enter or Space on it) taps what it stands for.
void WebApp::pressMirrored(int index) {
    if (exited_ || index < 0 || static_cast<size_t>(index) >= mirror_.buttons.size()) return;
    const std::string path = mirror_.buttons[static_cast<size_t>(index)].path;
    keyboard_->focusOn(path);
    if (keyboard_->focusedButton() != path) return;
    keyboard_->press({.key = frontend::Key::Space});
    if (exited_) return;
    noteScreen();
    drawIfChanged(false);
    afterEvent();
}

void WebApp::setReducedMotion(bool reduced) {
    session_->setReducedMotion(reduced);
}

void WebApp::noteScreen() {
    if (session_->noteScreen()) keyboard_->screenChanged();
}

// What assistive technology is shown changes with the frame: sent when it changed, with what to announce.
void WebApp::showMirror() {
    frontend::Mirror now = frontend::mirrorOf(*session_, *keyboard_, names_);
    if (mirrorShown_ && now == mirror_) return;
    const std::string said = frontend::announcement(mirror_, now, names_);
    mirror_ = std::move(now);
    mirrorShown_ = true;
    page::showMirror(this, frontend::mirrorLines(mirror_, said));
}

void WebApp::setHidden(bool hidden) {
    pageHidden_ = hidden;
    pause();
}

void WebApp::setCovered(bool covered) {
    covered_ = covered;
    pause();
}

void WebApp::pause() {
    const bool paused = pageHidden_ || covered_;
    if (hidden_ == paused) return;
    hidden_ = paused;
    presses_.clear();
    if (!hidden_ && !exited_) {
        drawIfChanged(true);
        requestFrames();
    }
}

// Something happened: what changed is drawn at the next animation frame, once however many reports came in
// between, and the loop ticks on while the session has a reason to.
void WebApp::afterEvent() {
    if (exited_) return;
    noteScreen();
    drawWanted_ = true;
    requestFrames();
}

bool WebApp::wantsTicks() const {
    return session_->tickReason() != frontend::TickReason::None;
}

void WebApp::requestFrames() {
    if (!frameRequested_ && (drawWanted_ || wantsTicks())) requestFrame();
}

void WebApp::requestFrame() {
    if (frameRequested_ || hidden_ || exited_) return;
    frameRequested_ = true;
    emscripten_request_animation_frame(&WebApp::onAnimationFrame, this);
}

int WebApp::onAnimationFrame(double time, void* app) {
    static_cast<WebApp*>(app)->frame(time);
    return EM_FALSE;  // each frame asks for the next one only if it wants it
}

void WebApp::frame(double time) {
    frameRequested_ = false;
    if (hidden_ || exited_) {
        nextTick_ = -1;
        return;
    }
    if (nextTick_ < 0) nextTick_ = time;  // waking from a still screen: tick now, without catching up
    // A slow frame catches up a few ticks; a long stall skips them rather than bursting.
    for (int caught = 0; time >= nextTick_ && caught < 4 && wantsTicks() && !exited_; ++caught) {
        tick();
        nextTick_ += tickMillis;
    }
    if (exited_) return;
    if (time - nextTick_ > tickMillis) nextTick_ = time;
    // Asked before the frame is drawn, and not asked again after it: what stops moving while the frame is
    // drawn (the lock's opening ending mid-draw on a slow canvas) is then drawn at rest by the next frame,
    // rather than left on its last moving frame with no frame to follow.
    const bool moving = wantsTicks();
    drawIfChanged(false);
    if (moving)
        requestFrame();
    else
        nextTick_ = -1;
}

void WebApp::tick() {
    session_->tick();
}

// The notice goes by itself: its timer wakes the loop, which draws the frame without it.
void WebApp::showNotice(std::string text) {
    session_->showNotice(std::move(text));
    timers_.fireOnceAfter(frontend::PlaySession::noticeLength, [] {});
}

frontend::FrameLayer WebApp::layer() const {
    frontend::FrameLayer layer = session_->layer();
    keyboard_->addTo(layer);
    layer.houseAdAction = !fullEditionUrl_.empty();  // with nowhere to lead, the ad offers no action
    layer.pressedButton = pressedButton();
    return layer;
}

void WebApp::drawIfChanged(bool force) {
    if (exited_) return;
    noteScreen();
    tellBack();
    drawWanted_ = false;
    // Only a frame that shows something new goes to the page.
    auto shown = std::pair(stage().revision(), layer());
    if (!force && shown == lastDrawn_) return;
    const frontend::Scene scene =
        frontend::composeScene(stage(), layout_, session_->catalogue(), shown.second);
    page::drawFrame(commands_.commands(stage().screen(), scene));
    lastDrawn_ = std::move(shown);
    showMirror();
}

// The page keeps a history entry for each step back the game takes from here.
void WebApp::tellBack() {
    const int steps = frontend::backSteps(stage());
    if (backTold_ == steps) return;
    backTold_ = steps;
    page::wantBack(steps);
}

// The page cannot close its own tab: the game stops here, at once, and the page offers to play again.
void WebApp::exit() {
    if (exited_) return;
    exited_ = true;
    timers_.stop();
    presses_.clear();
    emscripten_html5_remove_all_event_listeners();
    page::showExited();
}

}  // namespace pictolock::web
