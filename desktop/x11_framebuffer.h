// The window's pixels on an X11 display, kept by the game from size to size and sent with plain image
// requests.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>

namespace pictolock::desktop {

// SDL's own window surface on X11 is shared memory made anew at every size: both the game and the display
// server then fault in every page of it before the first frame at the new size shows (a quarter of a second
// for a 2880 x 5120 window). This keeps the pixels in the game's own memory instead, in large pages, reused
// and grown as the window grows, and sends each frame's changed area to the server as an image.
//
// SDL's software renderer draws into it; since a renderer is made for one surface, a new size brings a new
// renderer, whose textures the caller lets go first.
class X11Framebuffer {
public:
    // Nothing when `window` is not on an X11 display or its pixels are not 32-bit true colour; the caller
    // then draws through SDL's own window surface.
    static std::unique_ptr<X11Framebuffer> forWindow(SDL_Window* window);
    ~X11Framebuffer();
    X11Framebuffer(const X11Framebuffer&) = delete;
    X11Framebuffer& operator=(const X11Framebuffer&) = delete;

    // Pixels for a window of `width` x `height` and a software renderer drawing into them (the renderer
    // before goes); nothing when the memory cannot be had. What the pixels show is undefined until drawn.
    SDL_Renderer* resize(int width, int height);
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Sends the areas to the window and waits until the server has them (so a frame never queues behind
    // another). Answers false when the connection refuses.
    bool present(const SDL_Rect* areas, int count);

    struct Connection;  // the display, the window and the image header over the pixels

private:
    explicit X11Framebuffer(std::unique_ptr<Connection> connection);
    bool reserve(std::size_t bytes);

    std::unique_ptr<Connection> connection_;
    void* pixels_ = nullptr;
    std::size_t capacity_ = 0;  // bytes mapped at pixels_
    std::size_t inUse_ = 0;     // bytes of them the present size uses (the rest given back)
    int width_ = 0;
    int height_ = 0;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace pictolock::desktop
