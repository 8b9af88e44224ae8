// The game's window: SDL's video on the display the environment names, the window opened where the last run
// left it with the renderer it is drawn with, and its state kept for the next run.
#include "desktop/game_window.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string_view>
#include <utility>

#include "app/layout.h"
#include "desktop/command_line.h"
#include "desktop/plain_file.h"

namespace pictolock::desktop {

namespace {

// The icon is a small file.
constexpr std::size_t maxIconBytes = 1024 * 1024;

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
    const FileRead svg = readPlainFile(assetDir / "icon.svg", maxIconBytes);
    if (svg.status != FileStatus::ok) return;
    if (SDL_Surface* icon = svgToSurface(fonts, svg.bytes, 128)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

}  // namespace

bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = SDL_getenv(name);
        if (value && *value) return true;
    }
    return false;
}

bool startVideo(bool scripted) {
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
        return false;
    }
    if (!scripted && !hasVisibleDisplay()) {
        std::cerr << (displayNamed() ? displayNotOpenedLine() : std::string(noDisplayLine));
        SDL_Quit();
        return false;
    }
    return true;
}

std::unique_ptr<GameWindow> GameWindow::open(WindowWish wish, const std::filesystem::path& assetDir,
                                             const SvgFonts& svgFonts, WindowAhead* ahead) {
    int& width = wish.width;
    int& height = wish.height;
    std::optional<WindowState>& saved = wish.saved;
    if (saved) {  // no larger than the screen now shows, nor than SDL makes
        *saved = fitToScreens(*saved, usableScreenAreas(), minimumWindowWidth, minimumWindowHeight);
        width = saved->width, height = saved->height;
    }
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (saved) {
        if (onSomeDisplay(saved->x + width / 2, saved->y + height / 2)) x = saved->x, y = saved->y;
    } else if (!wish.sizeGiven && !wish.scripted) {
        // Nine tenths of the display's height, in the game's portrait shape.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
            height = std::max(480, usable.h * 9 / 10);
            width = height * designWidth / designHeight;
        }
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= SDL_WINDOW_HIDDEN;  // shown once its icon and size limits are set
    if (wish.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (wish.accelerated) flags |= SDL_WINDOW_OPENGL;
    SDL_Window* window = SDL_CreateWindow("Pictolock", x, y, width, height, flags);
    if (!window && saved)  // the kept state never stops the game: open as a first launch would
        window = SDL_CreateWindow("Pictolock", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800,
                                  flags & ~SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!window) {
        std::cerr << "pictolock: cannot open a window (" << SDL_GetError() << ")\n";
        return nullptr;
    }
    // Small enough for a corner of the screen, large enough that every button stays a fair target.
    SDL_SetWindowMinimumSize(window, minimumWindowWidth, minimumWindowHeight);
    if (!ahead) {
        setWindowIcon(window, assetDir, svgFonts);
    } else if (SDL_Surface* icon = ahead->takeIcon()) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    if (!wish.scripted) SDL_ShowWindow(window);
    SDL_Renderer* renderer =
        wish.accelerated ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::cerr << "pictolock: cannot draw in the window (" << SDL_GetError() << ")\n";
        SDL_DestroyWindow(window);
        return nullptr;
    }
    return std::unique_ptr<GameWindow>(new GameWindow(window, renderer));
}

GameWindow::~GameWindow() {
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

void GameWindow::present(const SDL_Rect& area) {
    SDL_UpdateWindowSurfaceRects(window_, &area, 1);
}

void GameWindow::takeSurfacePages(frontend::LoopQueue& queue) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || !surface->pixels) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(surface->pixels) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(surface->pixels) +
                     static_cast<std::uintptr_t>(surface->pitch) * static_cast<std::uintptr_t>(surface->h);
    const std::uintptr_t middle = start + ((end - start) / 2 & ~(page - 1));
    // Only a hint, failing is fine: it takes pages, it writes none, so a surface SDL has let go meanwhile
    // (another resize) costs nothing but the time.
    for (const std::pair<std::uintptr_t, std::uintptr_t>& half :
         {std::pair{start, middle}, std::pair{middle, end}})
        queue.runOffLoop([half] {
            ::madvise(reinterpret_cast<void*>(half.first), half.second - half.first, MADV_POPULATE_WRITE);
            return std::function<void()>();
        });
}

void GameWindow::rememberWindowed() {
    if (const auto state = windowedStateOf(window_)) windowed_ = state;
}

WindowState GameWindow::windowState() const {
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

void GameWindow::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace pictolock::desktop
