// The solved level's picture kept for its lock's opening, carried from one SDL renderer to the next.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pictolock::desktop {

class KeptSnapshot {
public:
    // Draws a picture of `width` x `height` pixels with `draw` into a texture of `renderer` and keeps it,
    // in place of any kept before; keeps nothing when the texture cannot be made.
    void keep(SDL_Renderer* renderer, int width, int height, const std::function<void()>& draw);
    // The picture's texture; nothing when none is kept or it waits for the next renderer.
    SDL_Texture* texture() const { return texture_.get(); }
    void drop();

    // The SDL renderer is about to go: the picture is read back into memory.
    void release(SDL_Renderer* renderer);
    // And goes into a texture of the renderer that follows.
    void moveTo(SDL_Renderer* renderer);

private:
    struct Destroy {
        void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
    };
    std::unique_ptr<SDL_Texture, Destroy> texture_;
    // The picture's pixels between one SDL renderer and the next.
    struct Pixels {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> argb;
    };
    std::optional<Pixels> between_;
};

}  // namespace pictolock::desktop
