// The loop of the page: input and timers wake it, animation frames tick it only while something moves, and
// each frame goes to the page as a list of drawing commands.
#include "web/web_app.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "frontend/confetti.h"
#include "frontend/control_effects.h"
#include "frontend/draw_list.h"

namespace pictolock::web {

namespace {

using frontend::Effect;
using frontend::isLockPart;
using frontend::ownEffect;

// The game's animations count frames for 60 ticks a second (the intro's 120 frames last two seconds), so the
// loop ticks at that pace whatever the display's refresh rate.
constexpr double tickMillis = 1000.0 / 60.0;
constexpr int mouseId = -1;
constexpr Millis noticeLength{3000};

// A field of a command: tabs and line ends would split it, so they become spaces.
void field(std::string& out, std::string_view text) {
    out += '\t';
    for (char c : text) out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
}

void field(std::string& out, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "\t%.4g", value);
    out += text;
}

void boxFields(std::string& out, const Box& box) {
    for (int v : {box.x, box.y, box.width, box.height}) field(out, static_cast<double>(v));
}

void effectFields(std::string& out, const Effect& effect) {
    for (double v : {effect.opacity, effect.scale, effect.shiftX, effect.shiftY}) field(out, v);
}

// "A", path, art file, box, width share, opacity, scale, shift x, shift y, whether it is an animation's
// frame.
void artCommand(std::string& out, std::string_view path, std::string_view file, const Box& box, double share,
                const Effect& effect, bool animationFrame) {
    out += 'A';
    field(out, path);
    field(out, file);
    boxFields(out, box);
    field(out, share);
    effectFields(out, effect);
    field(out, animationFrame ? 1.0 : 0.0);
    out += '\n';
}

// "T", path, text, box, pixel size, bold, colour, alignment, opacity, scale, shift x, shift y.
void textCommand(std::string& out, std::string_view path, std::string_view text, const Box& box,
                 const TextStyle& style, const Effect& effect) {
    out += 'T';
    field(out, path);
    field(out, text);
    boxFields(out, box);
    field(out, static_cast<double>(style.size));
    field(out, style.bold ? 1.0 : 0.0);
    field(out, style.colour);
    field(out, style.align == TextAlign::Left    ? "left"
               : style.align == TextAlign::Right ? "right"
                                                 : "centre");
    effectFields(out, effect);
    out += '\n';
}

// "R", x, y, width, height, colour, opacity: a plain rectangle in the design space.
void rectCommand(std::string& out, double x, double y, double width, double height, std::string_view colour,
                 double opacity) {
    out += 'R';
    for (double v : {x, y, width, height}) field(out, v);
    field(out, colour);
    field(out, opacity);
    out += '\n';
}

// Paper pieces drifting down over the end screen; `t` runs 0..1 over their fall.
void confettiCommands(std::string& out, double t) {
    for (const frontend::ConfettiPiece& p : frontend::confettiAt(t)) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(p.rgb));
        rectCommand(out, p.x, p.y, p.width, p.height, colour, p.opacity);
    }
}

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
        else
            app.forget(id);
    }
    return EM_TRUE;  // no zoom, no scroll and no mouse events made up after the touch
}

int onMouse(int type, const EmscriptenMouseEvent* event, void* data) {
    if (event->button != 0) return EM_FALSE;
    auto& app = *static_cast<WebApp*>(data);
    const auto point = page::pageToDesign(event->targetX, event->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        app.pressAt(mouseId, point);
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
    if (config.analytics)
        analytics_ = std::make_unique<PageAnalytics>();
    else
        analytics_ = std::make_unique<NoAnalytics>();
    game_ = std::make_unique<Game>(PlatformServices{.stage = stage_,
                                                    .loading = loading_,
                                                    .sound = sound_,
                                                    .timers = timers_,
                                                    .store = store_,
                                                    .browser = browser_,
                                                    .appExit = exit_,
                                                    .ads = *ads_,
                                                    .analytics = *analytics_,
                                                    .feedback = *this},
                                   config.settings);
    browser_.onNothingToOpen([this] { showNotice("Not available"); });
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
    game_->launch();
    emscripten_set_touchstart_callback("#game", this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback("#game", this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback("#game", this, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback("#game", this, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback("#game", this, EM_TRUE, onMouse);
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
            for (const LevelSpec& level : catalogue_.rows())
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
            if (e && e->box.contains(p.x, p.y)) return name;
        }
        return "";
    }
    return frontend::buttonAt(frontend::drawList(stage_, layout_, catalogue_), p.x, p.y);
}

void WebApp::pressAt(int id, std::optional<page::Point> point) {
    if (exited_ || holdsInput()) return;  // no taps while the solved level's lock opens
    presses_[id] = point ? targetAt(*point) : std::string();
}

// A tap is a press and a release on the same button, as the player sees it.
void WebApp::releaseAt(int id, std::optional<page::Point> point) {
    const auto press = presses_.find(id);
    if (press == presses_.end() || exited_) return;
    const std::string target = press->second;
    presses_.erase(press);
    if (target.empty() || !point || holdsInput() || targetAt(*point) != target) return;
    if (target == "houseAd/close")
        houseAds_->close();
    else if (target == "houseAd/getFullEdition")
        browser_.openUrl(fullEditionUrl_);
    else
        stage_.tap(target);
    if (exited_) return;
    // The tap's effect is drawn now, in the same frame as the touch, not at the next animation frame.
    drawIfChanged(false);
    afterEvent();
}

void WebApp::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    presses_.clear();
    if (!hidden_ && !exited_) {
        drawIfChanged(true);
        requestFrames();
    }
}

// Something happened: the loop ticks on for the refreshes that follow a screen entry and draws what changed
// at the next animation frame, once however many reports came in between.
void WebApp::afterEvent() {
    if (exited_) return;
    ticksWanted_ = std::max(ticksWanted_, 2);
    requestFrames();
}

bool WebApp::wantsTicks() const {
    if (ticksWanted_ > 0 || cues_.moving(clock_.now())) return true;
    for (const frontend::DrawItem& item : frontend::drawList(stage_, layout_, catalogue_)) {
        if (item.control->playing()) return true;
    }
    return false;
}

void WebApp::requestFrames() {
    if (!frameRequested_ && wantsTicks()) requestFrame();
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
    const std::string before = stage_.screen();
    stage_.tick();
    if (ticksWanted_ > 0) --ticksWanted_;
    if (stage_.screen() != before) ticksWanted_ = std::max(ticksWanted_, 2);  // the new screen's refresh
}

void WebApp::codeAccepted(int levelNumber) {
    // The last level's way to the end screen has its own cue and its own confetti.
    if (levelNumber >= static_cast<int>(catalogue_.rows().size())) return;
    solvedLevel_ = frameWithoutNotice(clock_.now());
    cues_.opened(levelNumber, clock_.now());
}

void WebApp::codeRefused(int levelNumber) {
    const LevelSpec* level = catalogue_.levelByNumber(levelNumber);
    if (!level) return;
    cues_.refused(frontend::wheelTexts(stage_, *level), clock_.now());
}

// The notice goes by itself: its timer wakes the loop, which draws the frame without it.
void WebApp::showNotice(std::string text) {
    notice_ = std::move(text);
    noticeUntil_ = clock_.now() + noticeLength;
    timers_.fireOnceAfter(noticeLength, [] {});
}

// A new screen ends a shake under way; the end screen's confetti starts with it.
void WebApp::noteScreen() {
    if (stage_.screen() == shownScreen_) return;
    shownScreen_ = stage_.screen();
    cues_.screenShown(shownScreen_, clock_.now());
}

// The solved level as it was when its code was right, its wheels lighting up and its padlock's shackle
// springing up.
std::string WebApp::openingCommands(double t) const {
    std::string out = solvedLevel_;
    const double lit = std::min(1.0, t * 3.0);  // the light comes on in the first third
    const Effect litUp{.opacity = lit};
    if (const LevelSpec* level = catalogue_.levelByNumber(cues_.openedLevel())) {
        const std::string screen(level->label);
        if (const LayoutEntry* glow = layout_.frontEnd("lockOpenWheel")) {
            for (int w = 1; w <= level->wheelCount; ++w) {
                const std::string suffix = level->wheelCount == 1 ? "" : std::to_string(w);
                if (const auto place = layout_.place(
                        catalogue_, screen, std::string(level->pictureKey) + "/codeDecimal" + suffix))
                    artCommand(out, "lockOpenWheel", glow->art, place->entry->box, 1.0, litUp, false);
            }
        }
    }
    // The shackle rises fast and settles: an ease out over the first half.
    const double rise = 1.0 - std::pow(1.0 - std::min(1.0, t * 2.0), 3.0);
    if (const LayoutEntry* shackle = layout_.frontEnd("lockOpenShackle")) {
        Box box = shackle->box;
        box.y -= static_cast<int>(std::lround(rise * 24.0));
        artCommand(out, "lockOpenShackle", shackle->art, box, 1.0, litUp, false);
    }
    if (const LayoutEntry* body = layout_.frontEnd("lockOpenBody"))
        artCommand(out, "lockOpenBody", body->art, body->box, 1.0, litUp, false);
    return out;
}

WebApp::Shown WebApp::shownAt(Millis now) const {
    Shown shown;
    shown.revision = stage_.revision();
    if (houseAds_ && houseAds_->onScreen()) {
        shown.houseAd = true;
        shown.houseAdCountdown = houseAds_->secondsBeforeClose();
    }
    shown.opening = cues_.opening(now);
    if (shown.opening) shown.openedLevel = cues_.openedLevel();
    shown.lockShift = cues_.shakeOffset(now);
    if (const auto* held = cues_.heldSymbols(now)) shown.heldTexts = *held;
    shown.confetti = cues_.confetti(now);
    if (now < noticeUntil_) shown.notice = notice_;
    return shown;
}

std::string WebApp::frameCommands(Millis now) const {
    std::string out = frameWithoutNotice(now);
    if (const LayoutEntry* notice = layout_.frontEnd("notice"); notice && now < noticeUntil_) {
        if (!notice->art.empty()) artCommand(out, "notice", notice->art, notice->box, 1.0, {}, false);
        if (notice->text) textCommand(out, "notice", notice_, notice->box, *notice->text, {});
    }
    return out;
}

std::string WebApp::frameWithoutNotice(Millis now) const {
    if (const auto opening = cues_.opening(now); opening && !solvedLevel_.empty())
        return openingCommands(*opening);
    const LevelSpec* level = catalogue_.levelByLabel(stage_.screen());
    const double lockShift = cues_.shakeOffset(now);
    const auto* heldTexts = cues_.heldSymbols(now);
    const auto textOf = [heldTexts](const Control& control) -> const std::string& {
        if (heldTexts) {
            const std::string path = control.path();
            for (const auto& [held, text] : *heldTexts)
                if (held == path) return text;
        }
        return control.text();
    };
    std::string out = "S";
    field(out, stage_.screen());
    out += '\n';
    if (const auto background = layout_.background(catalogue_, stage_.screen()))
        artCommand(out, "@background", background->art, background->entry->box, 1.0, {}, false);

    // The house advertisement goes among the top-level controls by its z; its close button waits for its
    // countdown, as the hint does.
    std::vector<const LayoutEntry*> pieces;
    std::string countdown;
    if (houseAds_ && houseAds_->onScreen()) {
        const int seconds = houseAds_->secondsBeforeClose();
        if (seconds > 0) countdown = std::to_string(seconds);
        for (const char* name :
             {"houseAd", "houseAd/getFullEdition", seconds > 0 ? "houseAd/countdown" : "houseAd/close"})
            if (const LayoutEntry* e = layout_.frontEnd(name)) pieces.push_back(e);
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const LayoutEntry* a, const LayoutEntry* b) { return a->z < b->z; });
    }
    size_t nextPiece = 0;
    const auto piecesBelow = [&](int z) {
        for (; nextPiece < pieces.size() && pieces[nextPiece]->z < z; ++nextPiece) {
            const LayoutEntry& piece = *pieces[nextPiece];
            if (!piece.art.empty()) artCommand(out, piece.path, piece.art, piece.box, 1.0, {}, false);
            if (piece.text) textCommand(out, piece.path, countdown, piece.box, *piece.text, {});
        }
    };

    frontend::FrameEffects effects;
    for (const frontend::DrawItem& item : frontend::drawList(stage_, layout_, catalogue_)) {
        const Control& control = *item.control;
        const LayoutEntry& entry = *item.place.entry;
        if (!control.parent()) piecesBelow(entry.z);
        Effect own = ownEffect(entry, control);
        if (level && lockShift != 0.0 && isLockPart(control, *level)) own.shiftX += lockShift;
        const Effect effect = effects.drawnWith(control, own);
        if (effect.hidden || effect.opacity <= 0.0) continue;
        const std::string path = control.path();
        if (!item.place.art.empty())
            artCommand(out, path, item.place.artForFrame(control.currentFrame(), control.frameCount()),
                       entry.box, control.scaleX(), effect, entry.frames > 0);
        if (entry.text) textCommand(out, path, textOf(control), entry.box, *entry.text, effect);
    }
    piecesBelow(1 << 30);
    if (const auto confetti = cues_.confetti(now); confetti && stage_.screen() == "TheEnd")
        confettiCommands(out, *confetti);
    return out;
}

void WebApp::drawIfChanged(bool force) {
    if (exited_) return;
    noteScreen();
    // Only a frame that shows something new goes to the page.
    const Millis now = clock_.now();
    Shown shown = shownAt(now);
    if (!force && shown == lastDrawn_) return;
    page::drawFrame(frameCommands(now));
    lastDrawn_ = std::move(shown);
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
