// The desktop loop: SDL events become taps and keys, the game ticks while something moves, frames are drawn
// only when they change, and a script can play the same loop on a virtual clock.
#include "desktop/desktop_app.h"

#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>
#include <optional>

#include "app/game.h"
#include "desktop/ad_providers.h"
#include "desktop/asset_loader.h"
#include "desktop/command_line.h"
#include "desktop/loading_art_ahead.h"
#include "desktop/mixer_sound.h"
#include "desktop/plain_file.h"
#include "desktop/renderer_choice.h"
#include "desktop/save_store.h"
#include "desktop/script.h"
#include "desktop/svg_raster.h"
#include "desktop/system_browser.h"
#include "desktop/usage_reports.h"
#include "desktop/window_state.h"
#include "desktop/x11_framebuffer.h"
#include "frontend/answer_cues.h"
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

// The game's animations count frames and are drawn for 60 a second (the intro's 120 frames last two seconds),
// so the loop ticks at that pace whatever the display's refresh rate; scripted play keeps the same pace.
constexpr double ticksPerSecond = 60.0;

class WindowExit final : public AppExit {
public:
    void exitApplication() override { requested = true; }
    bool requested = false;
};

// "Return", "Tab", "Shift+Tab", "Ctrl+Q": a key with the modifiers held.
std::pair<SDL_Keycode, Uint16> keyNamed(const std::string& name) {
    Uint16 modifiers = KMOD_NONE;
    std::string_view rest = name;
    for (const auto& [prefix, mod] :
         {std::pair<std::string_view, Uint16>{"Ctrl+", KMOD_LCTRL}, {"Shift+", KMOD_LSHIFT}}) {
        if (rest.size() > prefix.size() && rest.starts_with(prefix)) {
            modifiers |= mod;
            rest.remove_prefix(prefix.size());
        }
    }
    return {SDL_GetKeyFromName(std::string(rest).c_str()), modifiers};
}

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

class App final {
public:
    // `framebuffer`, when there is one, holds the window's pixels and `sdlRenderer` draws into them.
    App(const AppConfig& config, const Layout& layout, const SvgFonts& svgFonts, SDL_Window* window,
        SDL_Renderer* sdlRenderer, X11Framebuffer* framebuffer, bool scripted)
        : config_(config),
          svgFonts_(svgFonts),
          layout_(layout),
          window_(window),
          sdl_(sdlRenderer),
          framebuffer_(framebuffer),
          clock_(scripted ? std::unique_ptr<LoopClock>(std::make_unique<VirtualLoopClock>())
                          : std::make_unique<SteadyLoopClock>()),
          timers_(*clock_),
          assets_(config.assetDir),
          loader_(assets_, queue_),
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
                                                   .houseAds = houseAds_},
                   config.settings),
          stage_(session_.stage()),
          renderer_(sdlRenderer, layout_, catalogue_, assets_, config.fonts, svgFonts) {
        if (framebuffer_) renderer_.useSdlRenderer(sdl_, framebuffer_->surface());
        // A right code: the solved level as it stands is kept for its lock to open over. A script sees
        // frames only in its shots, so it keeps one only when a shot falls inside the opening.
        session_.onLevelSolved([this](const FrameLayer&) {
            if (!script_ || shotDuringOpening())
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
        // SDL's software renderer draws into the window's own surface (or the game's own pixels), which keeps
        // its pixels from frame to frame: each frame need only draw, and send to the display, what changed.
        SDL_RendererInfo info{};
        partialFrames_ = !scripted && SDL_GetRendererInfo(sdlRenderer, &info) == 0 &&
                         (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        renderer_.setPartialFrames(partialFrames_);
        rememberWindowed();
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

    int play(LoadingArtAhead* ahead);
    int runScript(const std::vector<ScriptCommand>& commands, const std::string& scriptName);

    // The window as it should open next time: its last windowed size and place, and whether it was full.
    WindowState windowState() const;

    // A short line over the game for a few seconds; play goes on under it.
    void showNotice(std::string text);
    // Whenever saving starts to fail: once for each run of failures, however many saves it refuses.
    void noticeProgressNotSaved();

private:
    void afterScreenChange();

    // Keyboard focus over the shown buttons, in reading order.
    std::vector<std::string> focusableButtons() const;
    void moveFocus(int step);
    void keepFocusAfterPress(const std::string& pressed);
    void hoverAt(std::optional<SDL_Point> point);
    void handleEvents(SDL_Event* first);

    // Input, the same for the window and for scripts.
    void handleEvent(const SDL_Event& e);
    void tapAt(int x, int y);
    void turnWheelAt(int x, int y, int clicks);
    void pressKey(SDL_Keycode key, Uint16 modifiers = KMOD_NONE);
    void actOnKey(SDL_Keycode key, Uint16 modifiers);
    void forgetFocusIfLeft();
    bool tapIfShown(const std::string& path);
    void toggleFullscreen();
    void rememberWindowed();

    // Ticking and drawing.
    bool wantsTicks() const;
    void tick();
    void drawIfChanged(bool force);
    void updateOutputSize();
    void takeSurfacePages();
    void rasterAhead();
    void rasterNextAhead();
    void rasterNextFrameAhead();
    FrameLayer layer() const;
    // The frame the stage shows with `layer` over it (a lock opens over its solved level only when the
    // renderer kept the level's picture).
    Scene sceneOf(FrameLayer layer) const;
    const LevelSpec* levelOnScreen() const { return catalogue_.levelByLabel(stage_.screen()); }

    // Scripted play.
    void scriptFrame();
    std::optional<SDL_Point> centreOf(const std::string& path) const;
    bool shotDuringOpening() const;
    SDL_Point windowPoint(SDL_Point design) const;
    std::string runCommand(const ScriptCommand& c);

    const AppConfig& config_;
    const SvgFonts& svgFonts_;
    const Layout& layout_;
    SDL_Window* window_;
    SDL_Renderer* sdl_;            // SDL's renderer that draws the frames
    X11Framebuffer* framebuffer_;  // the window's pixels when the game keeps them; else SDL's window surface
    LevelCatalogue catalogue_;
    std::unique_ptr<LoopClock> clock_;
    LoopTimers timers_;
    LoopQueue queue_;
    AssetStore assets_;
    AssetLoader loader_;
    MixerSound sound_;
    FileStore store_;
    SystemBrowser browser_;
    WindowExit exit_;
    std::unique_ptr<AdService> ads_;
    frontend::HouseAds* houseAds_ = nullptr;
    std::unique_ptr<AnalyticsService> analytics_;
    frontend::PlaySession session_;  // the game, its answer cues and notices
    Stage& stage_;                   // the session's
    Renderer renderer_;
    Uint32 wakeEvent_ = 0;
    bool partialFrames_ = false;
    // Art the screens that may come next need, rastered off the loop one piece at a time, for the screen and
    // drawable size it was gathered for.
    std::vector<Renderer::ArtNeed> ahead_;
    std::string aheadScreen_;
    std::pair<int, int> aheadSize_;
    bool rasteringAhead_ = false;
    std::optional<Renderer::ArtNeed> nextFrameAsked_;  // the animation's next picture, asked of a worker

    // Transient front-end state: the keyboard's chosen wheel and button, the mouse's button, the answer
    // cues and notices, and the loop's bookkeeping.
    int focusedWheel_ = 0;
    std::string focusScreen_;
    std::string focusedButton_;
    std::string hoveredButton_;
    SDL_Cursor* handCursor_ = nullptr;
    std::optional<WindowState> windowed_;  // the last size and place the window had when not full-screen
    // Ticks the renderer asked for: after a frame that showed old art stretched, one more for the sharp one.
    int ticksWanted_ = 0;
    // What the last frame showed: the control model's revision and the front end's own layer.
    std::optional<std::pair<std::uint64_t, FrameLayer>> lastDrawn_;
    long long scriptFrames_ = 0;
    const std::vector<ScriptCommand>* script_ = nullptr;  // the script being played, if any
    size_t nextCommand_ = 0;
};

FrameLayer App::layer() const {
    FrameLayer layer = session_.layer();
    layer.focusedWheel = focusScreen_ == stage_.screen() ? focusedWheel_ : 0;
    layer.houseAdAction = !config_.settings.fullEditionUrl.empty();  // with nowhere to lead, no action
    layer.focusedButton = focusedButton_;
    layer.hoveredButton = hoveredButton_;
    return layer;
}

Scene App::sceneOf(FrameLayer layer) const {
    if (layer.opening && !renderer_.hasSnapshot()) layer.opening.reset();
    return frontend::composeScene(stage_, layout_, catalogue_, layer);
}

bool App::shotDuringOpening() const {
    // A script sees frames only in its shots: the solved level is drawn for the opening only when one of
    // them falls inside it, which keeps long scripted games quick.
    double ahead = 0;  // milliseconds of the script's time from now
    for (size_t i = nextCommand_; i < script_->size() && ahead < AnswerCues::openingLength.count(); ++i) {
        const ScriptCommand& c = (*script_)[i];
        if (c.verb == "shot") return true;
        if (c.verb == "quit") return false;
        if (c.verb == "wait") ahead += std::stod(c.args[0]);
        if (c.verb == "frames") ahead += std::stod(c.args[0]) * 1000.0 / ticksPerSecond;
    }
    return false;
}

void App::afterScreenChange() {
    if (!session_.noteScreen()) return;
    focusedButton_.clear();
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

std::vector<std::string> App::focusableButtons() const {
    // Over the game, the advertisement's own buttons: its action, and its close button once it is there.
    if (houseAds_ && houseAds_->onScreen()) {
        std::vector<std::string> ad;
        if (!config_.settings.fullEditionUrl.empty()) ad.emplace_back("houseAd/getFullEdition");
        if (houseAds_->secondsBeforeClose() == 0) ad.emplace_back("houseAd/close");
        return ad;
    }
    std::vector<std::pair<Box, std::string>> found;
    for (const DrawItem& item : drawList(stage_, layout_, catalogue_)) {
        const Control& c = *item.control;
        if (c.kind() != ControlKind::Button) continue;
        const std::string path = c.path();
        if (stage_.tapRefusal(path) == TapRefusal::None) found.emplace_back(item.place.entry->box, path);
    }
    // Reading order: row by row from the top, each row from the left.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
    });
    std::vector<std::string> paths;
    for (auto& [box, path] : found) paths.push_back(std::move(path));
    return paths;
}

// A pressed button may give way to another in its place (the sound switch's two halves) or be covered (the
// "i" under its info page): the frame follows to the one that took its place, or goes.
void App::keepFocusAfterPress(const std::string& pressed) {
    const std::vector<std::string> buttons = focusableButtons();
    if (std::find(buttons.begin(), buttons.end(), pressed) != buttons.end()) return;
    focusedButton_.clear();
    const auto was = layout_.place(catalogue_, stage_.screen(), pressed);
    if (!was) return;
    for (const std::string& other : buttons) {
        const auto place = layout_.place(catalogue_, stage_.screen(), other);
        if (place && place->entry->box == was->entry->box) {
            focusedButton_ = other;
            return;
        }
    }
}

void App::moveFocus(int step) {
    const std::vector<std::string> buttons = focusableButtons();
    if (buttons.empty()) {
        focusedButton_.clear();
        return;
    }
    const auto at = std::find(buttons.begin(), buttons.end(), focusedButton_);
    const int count = static_cast<int>(buttons.size());
    int index = 0;
    if (at == buttons.end())
        index = step > 0 ? 0 : count - 1;
    else
        index = ((static_cast<int>(at - buttons.begin()) + step) % count + count) % count;
    focusedButton_ = buttons[static_cast<size_t>(index)];
}

void App::hoverAt(std::optional<SDL_Point> point) {
    std::string under;
    if (point && !(houseAds_ && houseAds_->onScreen())) {
        under = buttonAt(drawList(stage_, layout_, catalogue_), point->x, point->y);
        if (!under.empty() && stage_.tapRefusal(under) != TapRefusal::None) under.clear();
    }
    if (under == hoveredButton_) return;
    hoveredButton_ = under;
    if (!handCursor_) handCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    SDL_SetCursor(under.empty() ? SDL_GetDefaultCursor() : handCursor_);
}

// A new size brings a new window surface in fresh shared memory, which the next frame writes all over: its
// pages are taken in one call rather than one fault at a time as the frame reaches them.
void App::takeSurfacePages() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || !surface->pixels) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(surface->pixels) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(surface->pixels) +
                     static_cast<std::uintptr_t>(surface->pitch) * static_cast<std::uintptr_t>(surface->h);
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);  // a hint: failing is fine
}

void App::updateOutputSize() {
    int w = 0, h = 0;
    if (framebuffer_) {
        // The game's own pixels follow the window: a new size brings a new software renderer over them.
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        if (w > 0 && h > 0 && (w != framebuffer_->width() || h != framebuffer_->height())) {
            renderer_.releaseTextures();
            sdl_ = framebuffer_->resize(w, h);
            if (!sdl_)
                SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "no memory for a window of %d x %d: %s", w, h,
                            SDL_GetError());
            renderer_.useSdlRenderer(sdl_, framebuffer_->surface());
        }
    }
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) == 0 && w > 0 && h > 0) renderer_.setOutputSize(w, h);
}

bool App::tapIfShown(const std::string& path) {
    if (!stage_.find(path) || !stage_.isShown(path)) return false;
    return stage_.tap(path);
}

void App::tapAt(int x, int y) {
    if (session_.holdsInput()) return;  // the solved level is opening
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
    if (focusedButton_.starts_with("houseAd/")) focusedButton_.clear();
    const std::string path = buttonAt(drawList(stage_, layout_, catalogue_), x, y);
    if (!path.empty()) {
        stage_.tap(path);
    } else if (const LevelSpec* level = levelOnScreen(); level && !stage_.isShown("infoPage")) {
        // A click on a wheel's face steps it on, as its arrow above does.
        if (const auto wheel = frontend::wheelFaceAt(layout_, catalogue_, *level, x, y))
            tapIfShown(lockPath(*level, LockPart::StepForward, *wheel));
    }
    forgetFocusIfLeft();
    afterScreenChange();
}

void App::turnWheelAt(int x, int y, int clicks) {
    if (session_.holdsInput() || (houseAds_ && houseAds_->onScreen()) || stage_.isShown("infoPage")) return;
    const LevelSpec* level = levelOnScreen();
    const auto wheel = level ? frontend::wheelAt(layout_, catalogue_, *level, x, y) : std::nullopt;
    if (!wheel) return;
    const LockPart step = clicks > 0 ? LockPart::StepForward : LockPart::StepBack;
    for (int i = 0; i < std::min(std::abs(clicks), 10); ++i) tapIfShown(lockPath(*level, step, *wheel));
}

void App::forgetFocusIfLeft() {
    // The chosen wheel belongs to one visit of one level; a new screen starts without one.
    if (stage_.screen() != focusScreen_) {
        focusScreen_.clear();
        focusedWheel_ = 0;
    }
}

void App::pressKey(SDL_Keycode key, Uint16 modifiers) {
    actOnKey(key, modifiers);
    forgetFocusIfLeft();
    afterScreenChange();
}

void App::actOnKey(SDL_Keycode key, Uint16 modifiers) {
    if (key == SDLK_q && (modifiers & KMOD_CTRL)) {
        exit_.requested = true;  // as the exit button does
        return;
    }
    if (key == SDLK_F11) return toggleFullscreen();
    // Escape first gives the desktop back: out of full screen, then out of the overlay or the level.
    if (key == SDLK_ESCAPE && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return toggleFullscreen();
    if (session_.holdsInput()) return;
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    if (key == SDLK_TAB) return moveFocus(modifiers & KMOD_SHIFT ? -1 : 1);
    if (houseAds_ && houseAds_->onScreen()) {
        if (key == SDLK_ESCAPE) houseAds_->close();
        if ((enter || key == SDLK_SPACE) && focusedButton_ == "houseAd/getFullEdition")
            browser_.openUrl(config_.settings.fullEditionUrl);
        if ((enter || key == SDLK_SPACE) && focusedButton_ == "houseAd/close") houseAds_->close();
        if (!houseAds_->onScreen()) focusedButton_.clear();
        return;
    }
    if ((enter || key == SDLK_SPACE) && !focusedButton_.empty()) {
        // The button the Tab key reached, if it can still be pressed.
        const std::vector<std::string> buttons = focusableButtons();
        if (std::find(buttons.begin(), buttons.end(), focusedButton_) != buttons.end()) {
            const std::string pressed = focusedButton_;
            stage_.tap(pressed);
            keepFocusAfterPress(pressed);
            return;
        }
        focusedButton_.clear();
    }
    if (key == SDLK_ESCAPE) {
        if (stage_.isShown("infoPage"))
            tapIfShown("infoPage/buttonGoToMenu");
        else
            tapIfShown("buttonMenu");
        return;
    }
    if (stage_.isShown("infoPage")) return;  // the overlay takes no other keys
    if (stage_.screen() == "Menu") {
        if (key == SDLK_LEFT)
            tapIfShown("arrowLeftLevel");
        else if (key == SDLK_RIGHT)
            tapIfShown("arrowRightLevel");
        else if (enter)
            tapIfShown("buttonStart");
        return;
    }
    const LevelSpec* level = levelOnScreen();
    if (!level) return;
    if (focusScreen_ != stage_.screen()) {
        focusScreen_ = stage_.screen();
        focusedWheel_ = 0;
    }
    const int wheels = level->wheelCount;
    // A letter or digit key: its symbol, as typed on the keyboard's face.
    char typed = 0;
    if (key >= SDLK_a && key <= SDLK_z) typed = static_cast<char>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) typed = static_cast<char>('0' + (key - SDLK_0));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) typed = static_cast<char>('1' + (key - SDLK_KP_1));
    if (key == SDLK_KP_0) typed = '0';
    // H asks for a hint, but on a lock of letters it is a letter like any other; ? asks on every lock.
    const bool hintKey = (key == SDLK_h && !inAlphabet(level->alphabet, 'H')) || key == SDLK_QUESTION ||
                         (key == SDLK_SLASH && (modifiers & KMOD_SHIFT));
    if (key == SDLK_LEFT || key == SDLK_RIGHT) {
        const int step = key == SDLK_LEFT ? -1 : 1;
        focusedWheel_ = focusedWheel_ == 0 ? 1 : std::clamp(focusedWheel_ + step, 1, wheels);
    } else if (key == SDLK_UP || key == SDLK_DOWN) {
        if (focusedWheel_ == 0) focusedWheel_ = 1;
        tapIfShown(
            lockPath(*level, key == SDLK_UP ? LockPart::StepForward : LockPart::StepBack, focusedWheel_));
    } else if (enter) {
        tapIfShown(lockPath(*level, LockPart::Submit));
    } else if (hintKey) {
        tapIfShown("buttonHint");
    } else if (typed && inAlphabet(level->alphabet, typed)) {
        // The chosen wheel turns to the symbol typed, and the next wheel is chosen, as a code is typed.
        if (focusedWheel_ == 0) focusedWheel_ = 1;
        for (const std::string& tap : frontend::tapsToDial(stage_, *level, focusedWheel_, typed))
            tapIfShown(tap);
        focusedWheel_ = std::min(focusedWheel_ + 1, wheels);
    }
}

void App::rememberWindowed() {
    if (const auto state = windowedStateOf(window_)) windowed_ = state;
}

WindowState App::windowState() const {
    // As the window is now if it is an ordinary window (its frame surely known by now), else as it last was.
    std::optional<WindowState> windowed = windowedStateOf(window_);
    if (!windowed) windowed = windowed_;
    WindowState state = windowed.value_or(WindowState{});
    if (!windowed) {
        SDL_GetWindowPosition(window_, &state.x, &state.y);
        SDL_GetWindowSize(window_, &state.width, &state.height);
    }
    state.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    return state;
}

void App::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void App::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: exit_.requested = true; break;
        case SDL_MOUSEBUTTONDOWN: {
            // Touches also come as synthesised mouse events; the finger event is the one that counts.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            int ww = 0, wh = 0, pw = 0, ph = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            SDL_GetRendererOutputSize(sdl_, &pw, &ph);
            if (ww <= 0 || wh <= 0) break;
            if (const auto p = renderer_.toDesign(e.button.x * double(pw) / ww, e.button.y * double(ph) / wh))
                tapAt(p->x, p->y);
            break;
        }
        case SDL_FINGERDOWN: {
            int pw = 0, ph = 0;
            SDL_GetRendererOutputSize(sdl_, &pw, &ph);
            if (const auto p = renderer_.toDesign(e.tfinger.x * pw, e.tfinger.y * ph)) tapAt(p->x, p->y);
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
            hoverAt(renderer_.toDesign(e.motion.x * double(pw) / ww, e.motion.y * double(ph) / wh));
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) hoverAt(std::nullopt);
            if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                rememberWindowed();
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                updateOutputSize();
                renderer_.forgetShownFrame();
                lastDrawn_.reset();
                if (partialFrames_ && !framebuffer_ && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    takeSurfacePages();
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

void App::tick() {
    session_.tick();
    if (ticksWanted_ > 0) --ticksWanted_;
    afterScreenChange();
}

// The screens one step away, likeliest first: this screen under its info page, the level after this one
// (the catalogue's) or the level the menu starts, and the menu. Their art is rastered by a worker before they
// are shown, as much as two windows of pixels (eight when art is kept packed; the cache keeps more, so the
// screen on show keeps its own). A
// new screen gathers at once (the intro hands over to the menu while it plays); a new window size only once
// the window is still, so a resize has the processor to itself.
void App::rasterAhead() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    const std::string screen = stage_.screen();
    if (screen == "Loading" || (screen == aheadScreen_ && std::pair{w, h} == aheadSize_) ||
        (screen == aheadScreen_ && wantsTicks()))
        return;
    aheadScreen_ = screen;
    aheadSize_ = {w, h};
    renderer_.openFontsAhead();
    std::vector<std::string> next;
    if (screen == "Name") next.emplace_back("Menu");  // the intro always hands over to the menu
    if (const LevelSpec* level = levelOnScreen()) next.emplace_back(level->next);
    if (screen == "Menu" || screen == "Name") {
        if (const LevelSpec* start =
                catalogue_.levelByNumber(std::max(1, session_.game().state().levelNumberReached)))
            next.emplace_back(start->label);
    }
    next.emplace_back("Menu");
    ahead_.clear();
    // Packed art takes a small part of its pixels' memory: the budget then only bounds the worker's work.
    std::size_t budget = std::size_t{renderer_.packsArt() ? 8u : 2u} * w * h * 4;
    const auto gather = [&](const std::string& label, bool infoPage) {
        Stage scratch;
        designControls(scratch, catalogue_);
        scratch.setScreen(label);
        if (infoPage)
            scratch.at("infoPage").show();
        else
            scratch.at("infoPage").hide();
        for (Renderer::ArtNeed& need :
             renderer_.missingArt(frontend::composeScene(scratch, layout_, catalogue_, {}))) {
            const std::size_t bytes = std::size_t{4} * need.width * need.height;
            if (bytes > budget) return;
            if (std::find(ahead_.begin(), ahead_.end(), need) != ahead_.end()) continue;
            budget -= bytes;
            ahead_.push_back(std::move(need));
        }
    };
    gather(screen, true);
    for (const std::string& label : next)
        if (label != screen) gather(label, false);
    if (!rasteringAhead_) rasterNextAhead();
}

void App::rasterNextFrameAhead() {
    auto next = renderer_.nextAnimationFrame(stage_);
    if (stage_.screen() == "Loading") {
        // The intro's first picture, while the assets load.
        Stage scratch;
        designControls(scratch, catalogue_);
        scratch.setScreen("Name");
        next = renderer_.animationStart(scratch);
    }
    if (!next || next == nextFrameAsked_) return;
    nextFrameAsked_ = next;
    renderer_.awaitAnimationFrame(next);
    auto spare = std::make_shared<std::vector<std::uint32_t>>(renderer_.takeSpareFramePixels());
    queue_.runOffLoop([this, need = *next, premultiplied = renderer_.blendsPremultiplied(),
                       packs = renderer_.packsArt(), spare] {
        auto drawn = std::make_shared<std::optional<RasterPixels>>();
        if (const auto bytes = assets_.bytes(need.file))
            *drawn = drawSvgFor(svgFonts_, *bytes, need.width, need.height, packs, premultiplied,
                                std::move(*spare));
        return std::function<void()>([this, need, drawn] {
            if (*drawn)
                renderer_.adoptAnimationFrame(need, std::move(**drawn));
            else
                renderer_.awaitAnimationFrame(std::nullopt);
        });
    });
}

void App::rasterNextAhead() {
    rasteringAhead_ = !ahead_.empty();
    if (ahead_.empty()) return;
    Renderer::ArtNeed need = std::move(ahead_.front());
    ahead_.erase(ahead_.begin());
    queue_.runOffLoop(
        [this, need, premultiplied = renderer_.blendsPremultiplied(), packs = renderer_.packsArt()] {
            auto drawn = std::make_shared<std::optional<RasterPixels>>();
            if (const auto bytes = assets_.bytes(need.file))
                *drawn = drawSvgFor(svgFonts_, *bytes, need.width, need.height, packs, premultiplied);
            return std::function<void()>([this, need, drawn] {
                if (*drawn) renderer_.adopt(need, **drawn);
                rasterNextAhead();
            });
        });
}

void App::drawIfChanged(bool force) {
    std::pair shown{stage_.revision(), layer()};
    if (!force && shown == lastDrawn_) return;
    const SDL_Rect changed = renderer_.draw(sceneOf(shown.second));
    if (partialFrames_) {
        // Only the area that changed goes to the display.
        SDL_RenderFlush(sdl_);
        if (changed.w > 0 && changed.h > 0) {
            if (framebuffer_)
                framebuffer_->present(&changed, 1);
            else
                SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
        }
    } else {
        SDL_RenderPresent(sdl_);
    }
    lastDrawn_ = shown;
    if (renderer_.wantsSharperFrame()) {  // a resize showed the old art stretched; the sharp frame follows
        lastDrawn_.reset();
        ticksWanted_ = std::max(ticksWanted_, 1);
    }
}

int App::play(LoadingArtAhead* ahead) {
    session_.launch();
    if (ahead) ahead->handOver(renderer_, renderer_.missingArt(sceneOf(layer())));
    loader_.start();
    const double frameMs = 1000.0 / ticksPerSecond;
    double nextTick = static_cast<double>(clock_->now().count());
    rasterNextFrameAhead();  // the intro's first picture, drawn while the loading screen is
    drawIfChanged(true);
    while (!exit_.requested) {
        SDL_Event e;
        int got = 0;
        // Sleep until the next tick while something moves, else until the next timer or for as long as the
        // player and the workers leave the game alone.
        const bool ticking = wantsTicks();
        // Whatever moved has stopped by now, but the last frame may have been drawn a moment before it did
        // (the lock's final opening frame, say): the still picture is drawn before the loop sleeps.
        if (!ticking) drawIfChanged(false);
        std::optional<double> wakeAt;
        if (ticking) wakeAt = nextTick;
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
            tick();
            nextTick =
                std::max(nextTick + frameMs, now - frameMs);  // a long stall skips frames, never bursts
        }
        drawIfChanged(false);
        rasterNextFrameAhead();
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

void App::scriptFrame() {
    ++scriptFrames_;
    static_cast<VirtualLoopClock&>(*clock_).advanceTo(
        Millis{static_cast<long long>(std::llround(scriptFrames_ * 1000.0 / ticksPerSecond))});
    queue_.waitForJobs();
    handleEvents(nullptr);  // what the script pushed, as the window would have queued it
    if (exit_.requested) return;
    queue_.runPosted();
    timers_.fireDue();
    tick();
}

std::optional<SDL_Point> App::centreOf(const std::string& path) const {
    if (!stage_.find(path) || !stage_.isShown(path)) return std::nullopt;
    const auto place = layout_.place(catalogue_, stage_.screen(), path);
    if (!place) return std::nullopt;
    const Box& b = place->entry->box;
    return SDL_Point{b.x + b.width / 2, b.y + b.height / 2};
}

SDL_Point App::windowPoint(SDL_Point design) const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(sdl_, &pw, &ph);
    const SDL_FPoint pixel = renderer_.toPixel(design.x + 0.5, design.y + 0.5);
    return {static_cast<int>(pixel.x * ww / std::max(pw, 1)),
            static_cast<int>(pixel.y * wh / std::max(ph, 1))};
}

std::string App::runCommand(const ScriptCommand& c) {
    const auto number = [&](size_t i) { return std::stoll(c.args[i]); };
    if (c.verb == "frames") {
        for (long long i = 0; i < number(0) && !exit_.requested; ++i) scriptFrame();
    } else if (c.verb == "wait") {
        const Millis until = clock_->now() + Millis{number(0)};
        while (clock_->now() < until && !exit_.requested) scriptFrame();
    } else if (c.verb == "tap" && c.args.size() == 2) {
        tapAt(static_cast<int>(number(0)), static_cast<int>(number(1)));
    } else if (c.verb == "tap") {
        const std::string& path = c.args[0];
        if (!stage_.find(path)) return "there is no control " + printable(path) + " on " + stage_.screen();
        if (!stage_.isShown(path)) return printable(path) + " is not shown";
        const auto place = layout_.place(catalogue_, stage_.screen(), path);
        if (!place) return printable(path) + " has no place in the layout";
        const Box& b = place->entry->box;
        tapAt(b.x + b.width / 2, b.y + b.height / 2);
    } else if (c.verb == "key") {
        const auto [key, modifiers] = keyNamed(c.args[0]);
        if (key == SDLK_UNKNOWN) return "unknown key \"" + printable(c.args[0]) + "\"";
        pressKey(key, modifiers);
    } else if (c.verb == "push") {
        // Queued like the window's own events, to be handled together on the next frame.
        SDL_Event e{};
        if (c.args[0] == "key") {
            const auto [key, modifiers] = keyNamed(c.args[1]);
            if (key == SDLK_UNKNOWN) return "unknown key \"" + printable(c.args[1]) + "\"";
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = key;
            e.key.keysym.mod = modifiers;
        } else {
            const auto centre = centreOf(c.args[1]);
            if (!centre)
                return "there is no shown control " + printable(c.args[1]) + " on " + stage_.screen();
            const SDL_Point at = windowPoint(*centre);
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = at.x;
            e.button.y = at.y;
        }
        if (SDL_PushEvent(&e) != 1) return std::string("cannot queue the event: ") + SDL_GetError();
    } else if (c.verb == "mouse") {
        const auto centre = centreOf(c.args[0]);
        if (!centre) return "there is no shown control " + printable(c.args[0]) + " on " + stage_.screen();
        hoverAt(*centre);
    } else if (c.verb == "shot") {
        // Only into the shots folder, and never through a symbolic link someone left there.
        std::string problem;
        UniqueFd fd = createInFolder(config_.shotsDir, c.args[0], problem);
        if (!fd) return problem;
        std::FILE* file = ::fdopen(fd.get(), "wb");
        if (!file) return "cannot write " + printable(c.args[0]);
        fd.release();
        SDL_RWops* png = SDL_RWFromFP(file, SDL_TRUE);
        if (!png) std::fclose(file);
        if (!png || !renderer_.saveShot(sceneOf(layer()), png)) return "cannot save " + printable(c.args[0]);
    } else if (c.verb == "expect") {
        const std::string& what = c.args[0];
        if (what == "screen" && stage_.screen() != c.args[1])
            return "the screen is " + stage_.screen() + ", not " + printable(c.args[1]);
        if (what == "text") {
            const Control* control = stage_.find(c.args[1]);
            const std::string wanted = joinedArgs(c, 2);
            if (!control) return "there is no control " + printable(c.args[1]);
            if (control->text() != wanted)
                return printable(c.args[1]) + " reads \"" + printable(control->text()) + "\", not \"" +
                       printable(wanted) + "\"";
        }
        if (what == "shown" && !(stage_.find(c.args[1]) && stage_.isShown(c.args[1])))
            return printable(c.args[1]) + " is not shown";
        if (what == "hidden" && stage_.find(c.args[1]) && stage_.isShown(c.args[1]))
            return printable(c.args[1]) + " is shown";
        const FrameLayer drawn = layer();
        if (what == "opening" && !drawn.opening) return "no lock is opening";
        if (what == "shaking" && !session_.shaking()) return "the lock is not shaking";
        if (what == "still" && session_.cuesMoving()) return "the lock's answer is still being drawn";
        if (what == "focus") {
            const std::string wanted = c.args.size() > 1 ? c.args[1] : "";
            if (drawn.focusedButton != wanted)
                return "the focus is on \"" + printable(drawn.focusedButton) + "\", not \"" +
                       printable(wanted) + "\"";
        }
        if (what == "hover") {
            const std::string wanted = c.args.size() > 1 ? c.args[1] : "";
            if (drawn.hoveredButton != wanted)
                return "the mouse is over \"" + printable(drawn.hoveredButton) + "\", not \"" +
                       printable(wanted) + "\"";
        }
        if (what == "notice" && drawn.notice != joinedArgs(c, 1))
            return "the notice reads \"" + printable(drawn.notice) + "\", not \"" +
                   printable(joinedArgs(c, 1)) + "\"";
        if (what == "countdown" && drawn.houseAdCountdown != std::stoi(c.args[1]))
            return "the ad's countdown shows " + std::to_string(drawn.houseAdCountdown) + ", not " +
                   c.args[1];
    } else if (c.verb == "quit") {
        exit_.requested = true;
    }
    return {};
}

int App::runScript(const std::vector<ScriptCommand>& commands, const std::string& scriptName) {
    session_.launch();
    loader_.start();
    script_ = &commands;
    for (size_t i = 0; i < commands.size(); ++i) {
        const ScriptCommand& c = commands[i];
        if (exit_.requested) break;
        nextCommand_ = i + 1;
        if (const std::string fault = runCommand(c); !fault.empty()) {
            std::cerr << printable(scriptName) << ":" << c.line << ": " << fault << '\n';
            return 1;
        }
    }
    return 0;
}

constexpr const char* noDisplayLine =
    "pictolock: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n";

bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = SDL_getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// The line for a display that is named but could not be opened: which one.
std::string displayNotOpenedLine() {
    std::string names;
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = SDL_getenv(name);
        if (!value || !*value) continue;
        if (!names.empty()) names += " nor ";
        names += printable(value);
    }
    return "pictolock: cannot open the display " + names + "\n";
}

// SDL falls back to its invisible drivers when there is no display at all; a player would see nothing and
// the game would run for ever. Those drivers are for tests that ask for them by name.
bool hasVisibleDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const std::string_view name(driver);
    if (name != "offscreen" && name != "dummy") return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked && name == asked;
}

// Whether a point lies on one of the displays, so a window put back where it was is not lost off-screen
// after a monitor went away.
bool onSomeDisplay(int x, int y) {
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect bounds;
        const SDL_Point point{x, y};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&point, &bounds)) return true;
    }
    return false;
}

// The game's own icon on the window, drawn from the SVG the desktop entry uses.
void setWindowIcon(SDL_Window* window, const std::filesystem::path& assetDir, const SvgFonts& fonts) {
    const FileRead svg = readPlainFile(assetDir / "icon.svg", maxLayoutBytes);
    if (svg.status != FileStatus::ok) return;
    if (SDL_Surface* icon = svgToSurface(fonts, svg.bytes, 128)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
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
    // The Loading screen's art is drawn while SDL starts, when the window's size is known already.
    std::optional<LoadingArtAhead> ahead;
    if (!scripted) {
        ahead.emplace(*parse.layout, config.assetDir, svgFonts, accelerated);
        if (!fullscreen && (config.window || (saved && fitsSomeScreen(*saved)))) ahead->start(width, height);
    }

    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // SDL is not let try Wayland where it cannot be reached: with no Wayland display named, or a display
    // named by a socket's name without the session's folder it lies in. The Wayland library's own
    // complaint about that folder is none of the player's business.
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    const bool waylandReachable =
        wayland && *wayland && (std::string_view(wayland).starts_with('/') || (runtime && *runtime));
    if (!SDL_getenv("SDL_VIDEODRIVER") && !waylandReachable)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,offscreen");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (displayNamed() && !SDL_getenv("SDL_VIDEODRIVER"))
            std::cerr << displayNotOpenedLine();
        else
            std::cerr << "pictolock: no display to open a window on (" << printable(SDL_GetError()) << ")\n";
        SDL_Quit();  // what SDL did start (its session-bus connection) goes too
        return 1;
    }
    if (!scripted && !hasVisibleDisplay()) {
        std::cerr << (displayNamed() ? displayNotOpenedLine() : std::string(noDisplayLine));
        SDL_Quit();
        return 1;
    }
    if (saved) {  // no larger than the screen now shows, nor than SDL makes
        *saved = fitToScreens(*saved, usableScreenAreas(), minimumWindowWidth, minimumWindowHeight);
        width = saved->width, height = saved->height;
    }
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (saved) {
        if (onSomeDisplay(saved->x + width / 2, saved->y + height / 2)) x = saved->x, y = saved->y;
    } else if (!config.window && !scripted) {
        // Nine tenths of the display's height, in the game's portrait shape.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
            height = std::max(480, usable.h * 9 / 10);
            width = height * designWidth / designHeight;
        }
    }
    if (ahead && !ahead->started()) {
        SDL_DisplayMode desktop{};
        if (fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0)
            ahead->start(desktop.w, desktop.h);
        else
            ahead->start(width, height);
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= SDL_WINDOW_HIDDEN;  // shown once its icon and size limits are set
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (accelerated) flags |= SDL_WINDOW_OPENGL;
    SDL_Window* window = SDL_CreateWindow("Pictolock", x, y, width, height, flags);
    if (!window && saved)  // the kept state never stops the game: open as a first launch would
        window = SDL_CreateWindow("Pictolock", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800,
                                  flags & ~SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!window) {
        std::cerr << "pictolock: cannot open a window (" << SDL_GetError() << ")\n";
        SDL_Quit();
        return 1;
    }
    // Small enough for a corner of the screen, large enough that every button stays a fair target.
    SDL_SetWindowMinimumSize(window, minimumWindowWidth, minimumWindowHeight);
    if (!ahead) {
        setWindowIcon(window, config.assetDir, svgFonts);
    } else if (SDL_Surface* icon = ahead->takeIcon()) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    if (!scripted) SDL_ShowWindow(window);
    SDL_Renderer* renderer = accelerated ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    // Drawn in software on X11, the game keeps the window's pixels itself (see X11Framebuffer).
    std::unique_ptr<X11Framebuffer> framebuffer;
    if (!renderer && !scripted) framebuffer = X11Framebuffer::forWindow(window);
    if (framebuffer) {
        int pixelWidth = 0, pixelHeight = 0;
        SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
        renderer = framebuffer->resize(pixelWidth, pixelHeight);
        if (!renderer) framebuffer.reset();
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::cerr << "pictolock: cannot draw in the window (" << SDL_GetError() << ")\n";
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    int status = 0;
    {
        App app(config, *parse.layout, svgFonts, window, renderer, framebuffer.get(), scripted);
        status =
            scripted ? app.runScript(commands, config.script->string()) : app.play(ahead ? &*ahead : nullptr);
        const WindowState kept =
            fitToScreens(app.windowState(), usableScreenAreas(), minimumWindowWidth, minimumWindowHeight);
        if (config.windowStateFile && !writeWindowState(*config.windowStateFile, kept))
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "cannot keep the window's place in %s",
                        printable(*config.windowStateFile).c_str());
    }
    if (framebuffer)
        framebuffer.reset();  // with the renderer drawing into it
    else
        SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace pictolock::desktop
