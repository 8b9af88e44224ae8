// Reading a drawn picture back from SDL and writing it as a PNG with cairo.
#include "desktop/png_shot.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "desktop/sdl_painter.h"

namespace pictolock::desktop {

bool savePngShot(SDL_Renderer* renderer, int width, int height, const std::function<void()>& draw,
                 SDL_RWops* png) {
    // Whatever happens below, the stream is closed once.
    std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)> out(png, &SDL_RWclose);
    const Raster::Texture texture(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
    if (!texture) return false;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
    const int pitch = width * 4;
    {
        const RenderTarget target(renderer, texture.get());
        if (!target.set()) return false;
        draw();
        if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), pitch) != 0)
            return false;
    }
    // Cairo writes the PNG: SDL's own image library would load a dozen more libraries at every start.
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> shot(
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                            CAIRO_FORMAT_RGB24, width, height, pitch),
        &cairo_surface_destroy);
    const auto write = [](void* stream, const unsigned char* data, unsigned int length) {
        return SDL_RWwrite(static_cast<SDL_RWops*>(stream), data, 1, length) == length
                   ? CAIRO_STATUS_SUCCESS
                   : CAIRO_STATUS_WRITE_ERROR;
    };
    return cairo_surface_write_to_png_stream(shot.get(), write, out.get()) == CAIRO_STATUS_SUCCESS &&
           SDL_RWclose(out.release()) == 0;
}

}  // namespace pictolock::desktop
