// A hidden window of the design size drawn by SDL's software renderer, for the tests that draw the game.
#pragma once

#include <SDL.h>

#include "app/layout.h"

namespace pictolock::desktop {

class DrawingWindow {
public:
    DrawingWindow() = default;
    DrawingWindow(const DrawingWindow&) = delete;
    DrawingWindow& operator=(const DrawingWindow&) = delete;
    ~DrawingWindow() {
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (window_) SDL_DestroyWindow(window_);
        if (started_) SDL_Quit();
    }

    // Starts SDL's video and opens the window with its renderer; false when it cannot (SDL_GetError() says
    // why).
    bool open(const char* title) {
        started_ = SDL_Init(SDL_INIT_VIDEO) == 0;
        if (!started_) return false;
        window_ = SDL_CreateWindow(title, 0, 0, designWidth, designHeight, SDL_WINDOW_HIDDEN);
        return window_ && newRenderer();
    }

    // The window's renderer let go and a new one made, as a new size brings on X11; nullptr when it cannot
    // be.
    SDL_Renderer* newRenderer() {
        if (sdl_) SDL_DestroyRenderer(sdl_);
        sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        return sdl_;
    }

    SDL_Renderer* sdl() const { return sdl_; }

private:
    bool started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
};

}  // namespace pictolock::desktop
