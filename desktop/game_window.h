// The game's one window: the display it opens on, where and how big it opens, the renderer that draws into
// it, and its windowed size and place remembered for the next run.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "desktop/svg_raster.h"
#include "desktop/window_ahead.h"
#include "desktop/window_state.h"
#include "frontend/loop_queue.h"

namespace pictolock::desktop {

inline constexpr const char* noDisplayLine =
    "pictolock: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n";

// Whether the environment names an X or a Wayland display.
bool displayNamed();

// Starts SDL's video on the display the environment names; false after one line on standard error saying
// why it cannot (SDL quit again). Only a script may play on SDL's invisible drivers.
bool startVideo(bool scripted);

// How the window is to open.
struct WindowWish {
    int width = 0;  // window points
    int height = 0;
    std::optional<WindowState> saved;  // the last run's window, to open where and as it was
    bool sizeGiven = false;            // the command line chose the size
    bool fullscreen = false;
    bool accelerated = false;  // drawn by the graphics card, through OpenGL
    bool scripted = false;     // played by a script: never shown, drawn by SDL's software renderer
};

class GameWindow {
public:
    // Opens the window (once SDL's video has started) with its icon, its smallest size and a renderer;
    // nothing after one line on standard error saying why not. `ahead`, when there is one, gives the
    // window its icon.
    static std::unique_ptr<GameWindow> open(WindowWish wish, const std::filesystem::path& assetDir,
                                            const SvgFonts& svgFonts, WindowAhead* ahead);
    ~GameWindow();  // the renderer, then the window; SDL itself is the caller's to quit
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    SDL_Window* sdl() const { return window_; }
    // SDL's renderer that draws the frames.
    SDL_Renderer* renderer() const { return renderer_; }

    // Sends the area of a frame drawn in software into the window's surface to the display.
    void present(const SDL_Rect& area);
    // A new size brings a new window surface in fresh shared memory, which the next frame writes all over:
    // its pages are taken by workers, a half each, rather than one fault at a time as the frame reaches them,
    // while the loop goes on to the frame (whose writes find them taken, or take those not yet).
    void takeSurfacePages(frontend::LoopQueue& queue);

    // Notes the window's size and place while it is an ordinary window.
    void rememberWindowed();
    // The window as it should open next time: its last windowed size and place, and whether it was full.
    WindowState windowState() const;
    void toggleFullscreen();

private:
    GameWindow(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::optional<WindowState> windowed_;  // the last size and place the window had when not full-screen
};

}  // namespace pictolock::desktop
