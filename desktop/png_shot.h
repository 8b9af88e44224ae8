// Shots: a picture drawn with an SDL renderer into a texture of its own, saved as a PNG.
#pragma once

#include <SDL.h>

#include <functional>

namespace pictolock::desktop {

// Draws with `draw` into a texture of `width` x `height` pixels and writes it as a PNG into `png`, which this
// closes; the renderer's target is put back. Answers false when the picture cannot be drawn or written.
bool savePngShot(SDL_Renderer* renderer, int width, int height, const std::function<void()>& draw,
                 SDL_RWops* png);

}  // namespace pictolock::desktop
