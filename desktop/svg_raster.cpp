// Drawing SVG art into textures with librsvg and cairo, blended so that soft edges stay clean.
#include "desktop/svg_raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace pictolock::desktop {

namespace {

struct FreeHandle {
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct FreeSurface {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct FreeContext {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

SDL_BlendMode premultipliedBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// Cairo's ARGB32 and SDL's ARGB8888 are both native-endian 32-bit words with alpha in the top byte.
void unpremultiply(unsigned char* data, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = row[x];
            const std::uint32_t alpha = pixel >> 24;
            if (alpha == 0 || alpha == 255) continue;
            std::uint32_t out = alpha << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t c = (pixel >> shift) & 0xFF;
                out |= std::min<std::uint32_t>(255, (c * 255 + alpha / 2) / alpha) << shift;
            }
            row[x] = out;
        }
    }
}

}  // namespace

namespace {

using CairoSurface = std::unique_ptr<cairo_surface_t, FreeSurface>;

// The picture drawn by librsvg into a cairo surface of exactly `width` x `height` pixels, premultiplied.
CairoSurface drawSvg(std::string_view svg, int width, int height) {
    if (width <= 0 || height <= 0) {
        SDL_SetError("an SVG needs a size of at least one pixel, not %d x %d", width, height);
        return nullptr;
    }
    if (svg.empty()) {
        SDL_SetError("the SVG is empty");
        return nullptr;
    }
    GError* error = nullptr;
    const std::unique_ptr<RsvgHandle, FreeHandle> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
    if (!handle) {
        SDL_SetError("not an SVG librsvg can read: %s", error ? error->message : "unknown fault");
        g_clear_error(&error);
        return nullptr;
    }
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        SDL_SetError("cairo cannot make a %d x %d surface", width, height);
        return nullptr;
    }
    {
        const std::unique_ptr<cairo_t, FreeContext> cr(cairo_create(surface.get()));
        // Draw the picture at its own size and stretch that to the box, so a box of another shape is
        // filled edge to edge rather than letterboxed inside it.
        RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
        double ownWidth = 0, ownHeight = 0;
        if (rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &ownWidth, &ownHeight) && ownWidth > 0 &&
            ownHeight > 0) {
            cairo_scale(cr.get(), width / ownWidth, height / ownHeight);
            viewport = {0, 0, ownWidth, ownHeight};
        }
        if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
            SDL_SetError("librsvg cannot draw the SVG: %s", error ? error->message : "unknown fault");
            g_clear_error(&error);
            return nullptr;
        }
    }
    cairo_surface_flush(surface.get());

    return surface;
}

}  // namespace

std::optional<Raster> rasterizeSvg(SDL_Renderer* renderer, std::string_view svg, int width, int height) {
    const CairoSurface surface = drawSvg(svg, width, height);
    if (!surface) return std::nullopt;
    Raster raster{.texture = {}, .width = width, .height = height, .premultiplied = true};
    raster.texture.reset(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height));
    if (!raster.texture) return std::nullopt;
    unsigned char* pixels = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    if (SDL_SetTextureBlendMode(raster.texture.get(), premultipliedBlend()) != 0) {
        raster.premultiplied = false;
        unpremultiply(pixels, width, height, stride);
        SDL_SetTextureBlendMode(raster.texture.get(), SDL_BLENDMODE_BLEND);
    }
    SDL_SetTextureScaleMode(raster.texture.get(), SDL_ScaleModeLinear);
    if (SDL_UpdateTexture(raster.texture.get(), nullptr, pixels, stride) != 0) return std::nullopt;
    return raster;
}

SDL_Surface* svgToSurface(std::string_view svg, int size) {
    const CairoSurface surface = drawSvg(svg, size, size);
    if (!surface) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    unsigned char* pixels = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    unpremultiply(pixels, size, size, stride);
    for (int y = 0; y < size; ++y)
        std::memcpy(static_cast<unsigned char*>(out->pixels) + static_cast<std::ptrdiff_t>(y) * out->pitch,
                    pixels + static_cast<std::ptrdiff_t>(y) * stride, static_cast<size_t>(size) * 4);
    return out;
}

void setOpacity(const Raster& raster, double opacity) {
    const auto alpha = static_cast<Uint8>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
    SDL_SetTextureAlphaMod(raster.texture.get(), alpha);
    // Premultiplied colours must fade with their alpha, or a fading picture would glow instead.
    if (raster.premultiplied) SDL_SetTextureColorMod(raster.texture.get(), alpha, alpha, alpha);
}

}  // namespace pictolock::desktop
