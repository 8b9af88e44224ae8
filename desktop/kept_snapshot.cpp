// Keeping the solved level's picture in a texture, and reading it back to move it to the next SDL renderer.
#include "desktop/kept_snapshot.h"

#include "desktop/sdl_painter.h"

namespace pictolock::desktop {

void KeptSnapshot::keep(SDL_Renderer* renderer, int width, int height, const std::function<void()>& draw) {
    between_.reset();
    texture_.reset(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
    if (!texture_) return;
    const RenderTarget target(renderer, texture_.get());
    if (!target.set()) {
        texture_.reset();
        return;
    }
    draw();
}

void KeptSnapshot::drop() {
    texture_.reset();
    between_.reset();
}

void KeptSnapshot::release(SDL_Renderer* renderer) {
    between_.reset();
    int width = 0, height = 0;
    if (texture_ && SDL_QueryTexture(texture_.get(), nullptr, nullptr, &width, &height) == 0) {
        Pixels kept{width, height, std::vector<std::uint32_t>(static_cast<size_t>(width) * height)};
        const RenderTarget target(renderer, texture_.get());
        if (target.set() && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                                 kept.argb.data(), width * 4) == 0)
            between_ = std::move(kept);
    }
    texture_.reset();
}

void KeptSnapshot::moveTo(SDL_Renderer* renderer) {
    if (!between_) return;
    texture_.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     between_->width, between_->height));
    if (texture_ &&
        SDL_UpdateTexture(texture_.get(), nullptr, between_->argb.data(), between_->width * 4) != 0)
        texture_.reset();
    between_.reset();
}

}  // namespace pictolock::desktop
