// The desktop loop: SDL events become taps and keys, the game ticks while something moves, frames are drawn
// only when they change, and a script can play the same loop on a virtual clock.
#include "desktop/desktop_app.h"

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "app/game.h"
#include "desktop/ad_providers.h"
#include "desktop/art_ahead.h"
#include "desktop/asset_loader.h"
#include "desktop/command_line.h"
#include "desktop/game_window.h"
#include "desktop/loop_pace.h"
#include "desktop/mixer_sound.h"
#include "desktop/plain_file.h"
#include "desktop/renderer_choice.h"
#include "desktop/resize_art.h"
#include "desktop/save_store.h"
#include "desktop/script.h"
#include "desktop/script_player.h"
#include "desktop/svg_raster.h"
#include "desktop/system_browser.h"
#include "desktop/usage_reports.h"
#include "desktop/window_ahead.h"
#include "desktop/window_state.h"
#include "frontend/answer_cues.h"
#include "frontend/keyboard_play.h"
#include "frontend/lock_input.h"
#include "frontend/loop_clock.h"
#include "frontend/loop_queue.h"
#include "frontend/play_session.h"
#include "frontend/scene.h"
#include "levels/lock_paths.h"

namespace pictolock::desktop {

using frontend::AnswerCues;
using frontend::buttonAt;
using frontend::DrawItem;
using frontend::drawList;
using frontend::LoopClock;
using frontend::SteadyLoopClock;
using frontend::VirtualLoopClock;

namespace {

class WindowExit final : public AppExit {
public:
    void exitApplication() override { requested = true; }
    bool requested = false;
};

// Game files of ours are small: the layout is a few dozen KiB, a script of every level a few.
constexpr std::size_t maxLayoutBytes = 1024 * 1024;
constexpr std::size_t maxScriptBytes = 1024 * 1024;

// The file's text, or nothing after one line on standard error saying why it cannot be had.
std::optional<std::string> readText(const std::filesystem::path& file, const char* what,
                                    std::size_t maxBytes) {
    FileRead read = readPlainFile(file, maxBytes);
    if (read.status == FileStatus::ok) return std::move(read.bytes);
    std::cerr << "pictolock: " << what << " " << printable(file) << " " << readProblem(read, maxBytes)
              << '\n';
    return std::nullopt;
}

class App final : private ScriptTarget {
public:
    // The queue, the store and the loader are made before the window, so that the files are read while SDL
    // makes it; they outlive the app.
    App(const AppConfig& config, const Layout& layout, const SvgFonts& svgFonts, GameWindow& window,
        bool scripted, LoopQueue& queue, AssetStore& assets, AssetLoader& loader)
        : config_(config),
          layout_(layout),
          gameWindow_(window),
          window_(window.sdl()),
          sdl_(window.renderer()),
          clock_(scripted ? std::unique_ptr<LoopClock>(std::make_unique<VirtualLoopClock>())
                          : std::make_unique<SteadyLoopClock>()),
          timers_(*clock_),
          queue_(queue),
          assets_(assets),
          loader_(loader),
          sound_(assets_, timers_),
          store_(config.dataDir),
          ads_(config.houseAds
                   ? std::unique_ptr<AdService>(std::make_unique<FileHouseAds>(queue_, timers_, assets_))
                   : std::make_unique<NoAds>(queue_)),
          houseAds_(dynamic_cast<frontend::HouseAds*>(ads_.get())),
          analytics_(std::make_unique<DesktopUsageReports>(
              UsageReportsSetup{.dataDir = config.dataDir,
                                .enabled = config.analytics,
                                .trackingId = config.settings.trackingId,
                                .analyticsUrl = config.analyticsUrl,
                                .playerSays = config.shareUsage,
                                .doNotTrack = doNotTrackFromEnvironment()},
              queue_, timers_)),
          session_(layout_, *clock_,
                   frontend::PlaySession::Services{.loading = loader_,
                                                   .sound = sound_,
                                                   .timers = timers_,
                                                   .store = store_,
                                                   .browser = browser_,
                                                   .appExit = exit_,
                                                   .ads = *ads_,
                                                   .analytics = *analytics_,
                                                   .houseAds = houseAds_,
                                                   .usageSharing = analytics_.get()},
                   config.settings),
          stage_(session_.stage()),
          renderer_(sdl_, layout_, catalogue_, assets_, config.fonts, svgFonts),
          artAhead_(renderer_, queue_, assets_, svgFonts, layout_, catalogue_),
          resizeArt_(renderer_, queue_, assets_, svgFonts),
          keyboard_(session_, houseAds_, browser_, config.settings.fullEditionUrl) {
        // A right code: the solved level as it stands is kept for its lock to open over. A script sees
        // frames only in its shots, so it keeps one only when a shot falls inside the opening.
        session_.onLevelSolved([this](const FrameLayer&) {
            if (!script_ || script_->shotWithin(AnswerCues::openingLength))
                renderer_.keepSnapshot(
                    frontend::composeScene(stage_, layout_, catalogue_, frontend::solvedLevelLayer(layer())));
        });
        wakeEvent_ = SDL_RegisterEvents(1);
        queue_.setWakeUp([type = wakeEvent_] {
            SDL_Event e{};
            e.type = type;
            SDL_PushEvent(&e);
        });
        browser_.onNothingToOpen([this] { showNotice("Not available"); });
        // The system could not open a link (its opener failed): the player hears of it in the window.
        browser_.onCannotOpen(
            [this] { queue_.post([this] { showNotice("The link could not be opened"); }); });
        store_.saveOffLoop(queue_);  // the loop never waits on the disk or on another program's lock
        store_.setSaveFailedListener([this](const std::string&) { noticeProgressNotSaved(); });
        updateOutputSize();
        // SDL's software renderer draws into the window's own surface, which keeps its pixels from frame to
        // frame: each frame need only draw, and send to the display, what changed.
        SDL_RendererInfo info{};
        partialFrames_ =
            !scripted && SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        renderer_.setPartialFrames(partialFrames_);
        gameWindow_.rememberWindowed();
    }

    ~App() {
        browser_.onCannotOpen(nullptr);  // openers still running outlive the loop
        if (handCursor_) {
            SDL_SetCursor(SDL_GetDefaultCursor());
            SDL_FreeCursor(handCursor_);
        }
        // Workers write into the asset store and the queue; let them finish before anything goes.
        queue_.setWakeUp(nullptr);
        queue_.waitForJobs();
    }

    int play(WindowAhead* ahead);
    int runScript(const std::vector<ScriptCommand>& commands, const std::string& scriptName);

    // A short line over the game for a few seconds; play goes on under it.
    void showNotice(std::string text);
    // Whenever saving starts to fail: once for each run of failures, however many saves it refuses.
    void noticeProgressNotSaved();

private:
    void afterScreenChange();

    void hoverAt(std::optional<SDL_Point> point);
    // The button under a held mouse button or finger is drawn pressed in until it is let go or left.
    void holdAt(std::optional<SDL_Point> point, bool down);
    void handleEvents(SDL_Event* first);

    // Input, the same for the window and for scripts.
    void handleEvent(const SDL_Event& e);
    void tapAt(int x, int y);
    void turnWheelAt(int x, int y, int clicks);
    void pressKey(SDL_Keycode key, Uint16 modifiers = KMOD_NONE);
    bool tapIfShown(const std::string& path);
    void toggleFullscreen();

    // Ticking and drawing.
    bool wantsTicks() const;
    int ticksHeld() const;
    void tick();
    void drawIfChanged(bool force);
    void updateOutputSize();
    std::pair<int, int> outputSize() const;  // the drawable size, in pixels
    void rasterAhead();
    bool playersMove(const SDL_Event& e);
    FrameLayer layer() const;
    // The frame the stage shows with `layer` over it (a lock opens over its solved level only when the
    // renderer kept the level's picture).
    Scene sceneOf(FrameLayer layer) const;
    const LevelSpec* levelOnScreen() const { return catalogue_.levelByLabel(stage_.screen()); }

    // What a script plays the game through.
    void playFrameAt(Millis at) override;
    bool quitting() const override { return exit_.requested; }
    void quit() override { exit_.requested = true; }
    void tap(SDL_Point design) override { tapAt(design.x, design.y); }
    void press(SDL_Keycode key, Uint16 modifiers) override { pressKey(key, modifiers); }
    void hover(SDL_Point design) override { hoverAt(design); }
    SDL_Point windowPoint(SDL_Point design) const override;
    bool saveShot(SDL_RWops* png) override { return renderer_.saveShot(sceneOf(layer()), png); }
    FrameLayer shownLayer() const override { return layer(); }
    bool lockShaking() const override { return session_.shaking(); }
    bool cuesMoving() const override { return session_.cuesMoving(); }

    const AppConfig& config_;
    const Layout& layout_;
    GameWindow& gameWindow_;
    SDL_Window* window_;  // the game window's
    SDL_Renderer* sdl_;   // SDL's renderer that draws the frames, the game window's
    LevelCatalogue catalogue_;
    std::unique_ptr<LoopClock> clock_;
    LoopTimers timers_;
    LoopQueue& queue_;
    AssetStore& assets_;
    AssetLoader& loader_;
    MixerSound sound_;
    FileStore store_;
    SystemBrowser browser_;
    WindowExit exit_;
    std::unique_ptr<AdService> ads_;
    frontend::HouseAds* houseAds_ = nullptr;
    // The usage reports, and the player's say on them that the info page's switch shows.
    std::unique_ptr<DesktopUsageReports> analytics_;
    frontend::PlaySession session_;  // the game, its answer cues and notices
    Stage& stage_;                   // the session's
    Renderer renderer_;
    ArtAhead artAhead_;
    ResizeArt resizeArt_;
    std::optional<std::pair<int, int>> pointerAt_;  // where the pointer was last seen in the window
    Uint32 wakeEvent_ = 0;
    bool partialFrames_ = false;

    // Transient front-end state: the keyboard's chosen wheel and button, the mouse's button, the answer
    // cues and notices, and the loop's bookkeeping.
    frontend::KeyboardPlay keyboard_;
    std::string hoveredButton_;
    std::string pressedButton_;
    SDL_Cursor* handCursor_ = nullptr;
    // Ticks the renderer asked for: after a frame that showed old art stretched, one more for the sharp one.
    int ticksWanted_ = 0;
    // What the last frame showed: the control model's revision and the front end's own layer.
    std::optional<std::pair<std::uint64_t, FrameLayer>> lastDrawn_;
    std::optional<ScriptPlayer> script_;  // the script being played, if any
};

FrameLayer App::layer() const {
    FrameLayer layer = session_.layer();
    keyboard_.addTo(layer);
    layer.desktopKeys = true;
    layer.houseAdAction = !config_.settings.fullEditionUrl.empty();  // with nowhere to lead, no action
    layer.hoveredButton = hoveredButton_;
    layer.pressedButton = pressedButton_;
    return layer;
}

Scene App::sceneOf(FrameLayer layer) const {
    if (layer.opening && !renderer_.hasSnapshot()) layer.opening.reset();
    return frontend::composeScene(stage_, layout_, catalogue_, layer);
}

void App::afterScreenChange() {
    if (!session_.noteScreen()) return;
    keyboard_.screenChanged();
    pressedButton_.clear();
    if (!hoveredButton_.empty()) {
        hoveredButton_.clear();
        SDL_SetCursor(SDL_GetDefaultCursor());
    }
}

void App::showNotice(std::string text) {
    session_.showNotice(std::move(text));
}

void App::noticeProgressNotSaved() {
    showNotice("Progress cannot be saved");
}

void App::hoverAt(std::optional<SDL_Point> point) {
    std::string under;
    if (point && !(houseAds_ && houseAds_->onScreen()) && !keyboard_.keysShown()) {
        under = buttonAt(drawList(stage_, layout_, catalogue_), point->x, point->y);
        if (!under.empty() && stage_.tapRefusal(under) != TapRefusal::None) under.clear();
    }
    if (under == hoveredButton_) return;
    hoveredButton_ = under;
    if (!handCursor_) handCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    SDL_SetCursor(under.empty() ? SDL_GetDefaultCursor() : handCursor_);
}

// Pressed on the way down, kept while the pointer stays on that button; a new screen lets it go.
void App::holdAt(std::optional<SDL_Point> point, bool down) {
    if (!down && pressedButton_.empty()) return;
    std::string under;
    if (point && !(houseAds_ && houseAds_->onScreen()) && !session_.holdsInput()) {
        under = buttonAt(drawList(stage_, layout_, catalogue_), point->x, point->y);
        if (!under.empty() && stage_.tapRefusal(under) != TapRefusal::None) under.clear();
    }
    if (down)
        pressedButton_ = under;
    else if (under != pressedButton_)
        pressedButton_.clear();
}

void App::updateOutputSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) == 0 && w > 0 && h > 0) renderer_.setOutputSize(w, h);
}

std::pair<int, int> App::outputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    return {w, h};
}

bool App::tapIfShown(const std::string& path) {
    if (!stage_.find(path) || !stage_.isShown(path)) return false;
    return stage_.tap(path);
}

void App::tapAt(int x, int y) {
    if (session_.holdsInput()) return;       // the solved level is opening
    if (keyboard_.closeKeysOnTap()) return;  // a click on the keys list only closes it
    if (houseAds_ && houseAds_->onScreen()) {
        // The advertisement covers the game and takes every tap; its close button (once its countdown is
        // over) and its one action do something.
        if (const LayoutEntry* close = layout_.frontEnd("houseAd/close"); close && close->box.contains(x, y))
            houseAds_->close();
        if (const LayoutEntry* action = layout_.frontEnd("houseAd/getFullEdition");
            action && action->box.contains(x, y) && !config_.settings.fullEditionUrl.empty())
            browser_.openUrl(config_.settings.fullEditionUrl);
        return;
    }
    const std::string path = buttonAt(drawList(stage_, layout_, catalogue_), x, y);
    if (!path.empty()) {
        stage_.tap(path);
    } else if (const LevelSpec* level = levelOnScreen(); level && !stage_.isShown("infoPage")) {
        // A click on a wheel's face steps it on, as its arrow above does.
        if (const auto wheel = frontend::wheelFaceAt(layout_, catalogue_, *level, x, y))
            tapIfShown(lockPath(*level, LockPart::StepForward, *wheel));
    }
    keyboard_.afterPointer();
    afterScreenChange();
}

void App::turnWheelAt(int x, int y, int clicks) {
    if (session_.holdsInput() || (houseAds_ && houseAds_->onScreen()) || stage_.isShown("infoPage") ||
        keyboard_.keysShown())
        return;
    const LevelSpec* level = levelOnScreen();
    const auto wheel = level ? frontend::wheelAt(layout_, catalogue_, *level, x, y) : std::nullopt;
    if (!wheel) return;
    const LockPart step = clicks > 0 ? LockPart::StepForward : LockPart::StepBack;
    for (int i = 0; i < std::min(std::abs(clicks), 10); ++i) tapIfShown(lockPath(*level, step, *wheel));
}

namespace {

// The game's own key for an SDL key: letters and digits (the keypad's too) as the symbols they type.
frontend::KeyPress gameKey(SDL_Keycode key, Uint16 modifiers) {
    using frontend::Key;
    frontend::KeyPress press{.shift = (modifiers & KMOD_SHIFT) != 0};
    switch (key) {
        case SDLK_TAB: press.key = Key::Tab; break;
        case SDLK_LEFT: press.key = Key::Left; break;
        case SDLK_RIGHT: press.key = Key::Right; break;
        case SDLK_UP: press.key = Key::Up; break;
        case SDLK_DOWN: press.key = Key::Down; break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: press.key = Key::Enter; break;
        case SDLK_SPACE: press.key = Key::Space; break;
        case SDLK_ESCAPE: press.key = Key::Escape; break;
        case SDLK_F1: press.key = Key::F1; break;
        case SDLK_QUESTION: press = {.key = Key::Symbol, .symbol = '?'}; break;
        case SDLK_SLASH:
            if (press.shift) press = {.key = Key::Symbol, .symbol = '?', .shift = true};
            break;
        case SDLK_KP_0: press = {.key = Key::Symbol, .symbol = '0'}; break;
        default:
            if (key >= SDLK_a && key <= SDLK_z)
                press = {Key::Symbol, static_cast<char>('A' + (key - SDLK_a))};
            if (key >= SDLK_0 && key <= SDLK_9)
                press = {Key::Symbol, static_cast<char>('0' + (key - SDLK_0))};
            if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
                press = {Key::Symbol, static_cast<char>('1' + (key - SDLK_KP_1))};
    }
    return press;
}

}  // namespace

// The desktop's own keys (quitting, full screen) come first; every other key is the game's.
void App::pressKey(SDL_Keycode key, Uint16 modifiers) {
    if (key == SDLK_q && (modifiers & KMOD_CTRL)) {
        exit_.requested = true;  // as the exit button does
        return;
    }
    if (key == SDLK_F11) return toggleFullscreen();
    // Escape first gives the desktop back: out of full screen, then out of the overlay or the level.
    if (key == SDLK_ESCAPE && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return toggleFullscreen();
    keyboard_.press(gameKey(key, modifiers));
    afterScreenChange();
}

void App::toggleFullscreen() {
    gameWindow_.toggleFullscreen();
}

// Whether `e` is the player's doing: a key, a press, the mouse's wheel, or the pointer moved. The pointer
// resting where the window opens under it gives a motion as well, which is not.
bool App::playersMove(const SDL_Event& e) {
    if (e.type != SDL_MOUSEMOTION)
        return e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN ||
               e.type == SDL_MOUSEWHEEL;
    const std::pair at{e.motion.x, e.motion.y};
    const bool moved = pointerAt_ && *pointerAt_ != at;
    pointerAt_ = at;
    return moved;
}

void App::handleEvent(const SDL_Event& e) {
    if (playersMove(e)) artAhead_.playerActed();
    switch (e.type) {
        case SDL_QUIT: exit_.requested = true; break;
        case SDL_MOUSEBUTTONDOWN: {
            // Touches also come as synthesised mouse events; the finger event is the one that counts.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            int ww = 0, wh = 0, pw = 0, ph = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            SDL_GetRendererOutputSize(sdl_, &pw, &ph);
            if (ww <= 0 || wh <= 0) break;
            if (const auto p =
                    renderer_.toDesign(e.button.x * double(pw) / ww, e.button.y * double(ph) / wh)) {
                holdAt(p, true);  // the button it goes down on, before the tap takes it elsewhere
                tapAt(p->x, p->y);
            }
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                pressedButton_.clear();
            break;
        case SDL_FINGERUP: pressedButton_.clear(); break;
        case SDL_FINGERDOWN: {
            int pw = 0, ph = 0;
            SDL_GetRendererOutputSize(sdl_, &pw, &ph);
            if (const auto p = renderer_.toDesign(e.tfinger.x * pw, e.tfinger.y * ph)) {
                holdAt(p, true);
                tapAt(p->x, p->y);
            }
            break;
        }
        case SDL_KEYDOWN: pressKey(e.key.keysym.sym, e.key.keysym.mod); break;
        case SDL_MOUSEWHEEL: {
            // Over a wheel of the lock the mouse's wheel turns it: away from the player steps it forward.
            const int clicks = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            int mx = 0, my = 0, ww = 0, wh = 0, pw = 0, ph = 0;
            SDL_GetMouseState(&mx, &my);
            SDL_GetWindowSize(window_, &ww, &wh);
            SDL_GetRendererOutputSize(sdl_, &pw, &ph);
            if (ww <= 0 || wh <= 0 || clicks == 0) break;
            if (const auto p = renderer_.toDesign(mx * double(pw) / ww, my * double(ph) / wh))
                turnWheelAt(p->x, p->y, clicks);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            int ww = 0, wh = 0, pw = 0, ph = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            SDL_GetRendererOutputSize(sdl_, &pw, &ph);
            if (ww <= 0 || wh <= 0) break;
            const auto point = renderer_.toDesign(e.motion.x * double(pw) / ww, e.motion.y * double(ph) / wh);
            hoverAt(point);
            holdAt(point, false);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
                hoverAt(std::nullopt);
                holdAt(std::nullopt, false);
            }
            if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                gameWindow_.rememberWindowed();
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                updateOutputSize();
                renderer_.forgetShownFrame();
                lastDrawn_.reset();
                // The new size's art is drawn by workers while SDL makes the window's new surface.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    resizeArt_.start(sceneOf(layer()), outputSize());
                if (partialFrames_ && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    gameWindow_.takeSurfacePages(queue_);
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The renderer's textures may be gone with the device; draw everything afresh.
            renderer_.dropCaches();
            updateOutputSize();
            lastDrawn_.reset();
            break;
        default: break;
    }
}

// The session's reasons (an animation, an answer cue, the hint refresh after a screen entry), and the
// desktop's own: the sharp frame the renderer asked for, and work off the loop (the assets loading, art
// rastered ahead) whose results the next frames take in.
bool App::wantsTicks() const {
    return ticksWanted_ > 0 || queue_.jobsInFlight() > 0 ||
           session_.tickReason() != frontend::TickReason::None;
}

// The ticks the loop may sleep through and run together; one at a time while the window wants a frame of
// its own (the sharp frame after a resize).
int App::ticksHeld() const {
    return ticksWanted_ == 0 ? session_.ticksHeld() : 1;
}

void App::tick() {
    session_.tick();
    if (ticksWanted_ > 0) --ticksWanted_;
    afterScreenChange();
}

// The art of the screens one step away, rastered ahead; at a new window size only once the window is still.
void App::rasterAhead() {
    artAhead_.gather(stage_, outputSize(), wantsTicks(), session_.game().state().levelNumberReached);
}

void App::drawIfChanged(bool force) {
    std::pair shown{stage_.revision(), layer()};
    if (!force && shown == lastDrawn_) return;
    resizeArt_.handOver(outputSize());
    const SDL_Rect changed = renderer_.draw(sceneOf(shown.second));
    if (partialFrames_) {
        // Only the area that changed goes to the display.
        SDL_RenderFlush(sdl_);
        if (changed.w > 0 && changed.h > 0) gameWindow_.present(changed);
    } else {
        SDL_RenderPresent(sdl_);
    }
    lastDrawn_ = shown;
    if (renderer_.wantsSharperFrame()) {  // a resize showed the old art stretched; the sharp frame follows
        lastDrawn_.reset();
        ticksWanted_ = std::max(ticksWanted_, 1);
    }
}

int App::play(WindowAhead* ahead) {
    session_.launch();
    if (ahead) ahead->done();
    loader_.start();  // when it has not started already, while the window was being made
    // The window has just been mapped: the display's first exposure of it is usually waiting by now, and
    // taken before the first frame it costs no second drawing of the whole window. Polling takes the
    // workers' wake-ups too, so what they posted is run right after, as the loop does.
    handleEvents(nullptr);
    // The files read meanwhile are reported now: when they are all in, the game moves on to the intro before
    // its first frame, so the loading screen does not flash up for a frame. It is drawn only while there is
    // something left to load.
    queue_.runPosted();
    afterScreenChange();
    // The intro's next picture (or, while the loading screen stands, its first) is drawn off the loop.
    artAhead_.askNextFrame(stage_);
    drawIfChanged(true);
    // The first picture is held for its ticks from the moment it is shown.
    const double frameMs = 1000.0 / ticksPerSecond;
    double nextTick = static_cast<double>(clock_->now().count());
    while (!exit_.requested) {
        SDL_Event e;
        int got = 0;
        // Sleep until the next tick while something moves, else until the next timer or for as long as the
        // player and the workers leave the game alone.
        const bool ticking = wantsTicks();
        // Whatever moved has stopped by now, but the last frame may have been drawn a moment before it did
        // (the lock's final opening frame, say): the still picture is drawn before the loop sleeps.
        if (!ticking) {
            drawIfChanged(false);
            queue_.letIdleWorkersGo();  // nothing is in flight: a still game keeps no thread but the loop
        }
        std::optional<double> wakeAt;
        // An animation drawn frame by frame holds each picture for a few ticks: the loop sleeps through them
        // and runs them together when the last is due.
        if (ticking) wakeAt = nextTick + (ticksHeld() - 1) * frameMs;
        // The sharp frame after a resize's stretched one: as soon as no other event waits, not a tick later.
        if (renderer_.wantsSharperFrame()) wakeAt = static_cast<double>(clock_->now().count());
        // A notice needs no ticks while it stands, only a frame when it goes.
        if (const auto wake = session_.nextWake())
            wakeAt = std::min(wakeAt.value_or(HUGE_VAL), static_cast<double>(wake->count()));
        if (const auto deadline = timers_.nextDeadline())
            wakeAt = std::min(wakeAt.value_or(HUGE_VAL), static_cast<double>(deadline->count()));
        if (wakeAt) {
            const double wait = *wakeAt - static_cast<double>(clock_->now().count());
            got = SDL_WaitEventTimeout(&e, std::max(0, static_cast<int>(std::ceil(wait))));
        } else {
            got = SDL_WaitEvent(&e);
            if (!got) SDL_Delay(20);  // SDL could not wait; never spin
        }
        if (!ticking) nextTick = static_cast<double>(clock_->now().count());
        if (got) handleEvents(&e);
        if (exit_.requested) break;  // nothing queued behind the exit is handled
        queue_.runPosted();
        timers_.fireDue();
        afterScreenChange();  // a timer or a worker's answer may have moved to another screen
        const double now = static_cast<double>(clock_->now().count());
        if (wantsTicks() && now >= nextTick) {
            // The held ticks that are due, as the game stands after the events, answers and timers above; any
            // but the last would show nothing new.
            const int held = ticksHeld();
            const std::string screen = stage_.screen();
            for (int run = 0; run < held && now >= nextTick && stage_.screen() == screen; ++run) {
                tick();
                nextTick += frameMs;
            }
            nextTick = std::max(nextTick, now - frameMs);  // a long stall skips frames, never bursts
        }
        drawIfChanged(false);
        artAhead_.askNextFrame(stage_);
        rasterAhead();
    }
    return 0;
}

// The events waiting now, in order, from `first` on; once the game has been told to end, whatever came
// after is dropped, so nothing is entered, played, reported or opened after quitting.
void App::handleEvents(SDL_Event* first) {
    SDL_Event e;
    bool got = first != nullptr;
    if (first)
        e = *first;
    else
        got = SDL_PollEvent(&e);
    while (got && !exit_.requested) {
        handleEvent(e);
        got = SDL_PollEvent(&e);
    }
}

void App::playFrameAt(Millis at) {
    static_cast<VirtualLoopClock&>(*clock_).advanceTo(at);
    queue_.waitForJobs();
    handleEvents(nullptr);  // what the script pushed, as the window would have queued it
    if (exit_.requested) return;
    queue_.runPosted();
    timers_.fireDue();
    tick();
}

SDL_Point App::windowPoint(SDL_Point design) const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(sdl_, &pw, &ph);
    const SDL_FPoint pixel = renderer_.toPixel(design.x + 0.5, design.y + 0.5);
    return {static_cast<int>(pixel.x * ww / std::max(pw, 1)),
            static_cast<int>(pixel.y * wh / std::max(ph, 1))};
}

int App::runScript(const std::vector<ScriptCommand>& commands, const std::string& scriptName) {
    session_.launch();
    loader_.start();
    script_.emplace(static_cast<ScriptTarget&>(*this), stage_, layout_, catalogue_, config_.shotsDir);
    return script_->run(commands, scriptName);
}

}  // namespace

int runDesktopGame(const AppConfig& config) {
    const auto layoutText = readText(config.assetDir / "layout.txt", "the layout", maxLayoutBytes);
    if (!layoutText) return 1;
    const LayoutParse parse = Layout::parse(*layoutText);
    if (parse.error) {
        std::cerr << "pictolock: " << printable(config.assetDir / "layout.txt") << ":" << parse.error->line
                  << ": " << parse.error->message << '\n';
        return 1;
    }
    std::vector<ScriptCommand> commands;
    if (config.script) {
        const auto text = readText(*config.script, "the script", maxScriptBytes);
        if (!text) return 1;
        auto script = parseScript(*text);
        if (const auto* error = std::get_if<ScriptError>(&script)) {
            std::cerr << printable(*config.script) << ":" << error->line << ": " << error->reason << '\n';
            return 1;
        }
        commands = std::get<std::vector<ScriptCommand>>(std::move(script));
    }

    const bool scripted = config.script.has_value();
    // Without X or Wayland there is nothing to show a window on; asking SDL would only add the display
    // libraries' own complaints to this one line.
    if (!scripted && !displayNamed() && !SDL_getenv("SDL_VIDEODRIVER")) {
        std::cerr << noDisplayLine;
        return 1;
    }

    // The art's two faces, opened once from their files and shared by every thread that draws.
    const SvgFonts svgFonts(config.fonts.regular, config.fonts.bold);
    auto [width, height] = config.window.value_or(std::pair{450, 800});
    // The last run's window, unless the command line asks for another size or for full screen.
    std::optional<WindowState> saved;
    if (config.windowStateFile && !config.window && !config.fullscreen)
        saved = readWindowState(*config.windowStateFile);
    if (saved) {
        width = std::max(saved->width, minimumWindowWidth);
        height = std::max(saved->height, minimumWindowHeight);
    }
    const bool fullscreen = config.fullscreen || (saved && saved->fullscreen);
    // SDL's software renderer draws straight into the window's shared memory, never through OpenGL; the
    // card's renderer needs an OpenGL window from the start, or SDL would make the window again for it.
    const bool accelerated =
        !scripted && chooseRenderer(config.renderer, "/dev/dri", SDL_getenv("LIBGL_ALWAYS_SOFTWARE")) ==
                         RendererKind::Accelerated;
    // While SDL starts: the window's icon is drawn, and the game's files are read (a script reads them as
    // its own run goes, on its own clock).
    std::optional<WindowAhead> ahead;
    AssetStore assets(config.assetDir);
    LoopQueue queue;  // made after the store, so it goes first, waiting for the reading to end
    AssetLoader loader(assets, queue);
    if (!scripted) {
        ahead.emplace(config.assetDir, svgFonts);
        loader.start();
    }

    if (!startVideo(scripted)) return 1;
    std::unique_ptr<GameWindow> window =
        GameWindow::open({.width = width,
                          .height = height,
                          .saved = saved,
                          .sizeGiven = config.window.has_value(),
                          .fullscreen = fullscreen,
                          .accelerated = accelerated,
                          .scripted = scripted},
                         config.assetDir, svgFonts, ahead ? &*ahead : nullptr);
    if (!window) {
        SDL_Quit();
        return 1;
    }
    int status = 0;
    {
        App app(config, *parse.layout, svgFonts, *window, scripted, queue, assets, loader);
        status =
            scripted ? app.runScript(commands, config.script->string()) : app.play(ahead ? &*ahead : nullptr);
        const WindowState kept =
            fitToScreens(window->windowState(), usableScreenAreas(), minimumWindowWidth, minimumWindowHeight);
        if (config.windowStateFile && !writeWindowState(*config.windowStateFile, kept))
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "cannot keep the window's place in %s",
                        printable(*config.windowStateFile).c_str());
    }
    window.reset();
    SDL_Quit();
    return status;
}

}  // namespace pictolock::desktop
