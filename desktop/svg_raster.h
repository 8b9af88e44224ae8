// Turns the bytes of an SVG into an SDL texture of an exact pixel size, drawn by our own painter through
// cairo.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "desktop/packed_pixels.h"

namespace pictolock::desktop {

class SvgFonts;

// A texture drawn for one size, with what the renderer must know to blend and fade it.
struct Raster {
    struct Destroy {
        void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
    };
    using Texture = std::unique_ptr<SDL_Texture, Destroy>;
    Texture texture;
    int width = 0;
    int height = 0;
    // Whether the colours are premultiplied by alpha (blended with the premultiplied mode) or straight
    // (blended with SDL_BLENDMODE_BLEND).
    bool premultiplied = false;
    // Every pixel is fully opaque: drawn at full opacity it is copied, not blended, which costs a fraction.
    bool opaque = false;
    // With SDL's software renderer art is kept packed, with no texture of its own, and drawn through a small
    // texture a band of rows at a time: a screen's worth of art then takes a tenth of the memory.
    std::shared_ptr<const PackedPixels> packed{};
};

// The picture stretched to fill exactly `width` x `height` pixels. Cairo draws premultiplied colours; they
// are kept so where the renderer offers the premultiplied blend mode and turned into straight alpha where
// it does not (SDL's software renderer), so soft edges never darken. Nothing when the bytes are not an SVG
// the game can read or the texture cannot be made; SDL_GetError() then says why. Text is drawn in `fonts`.
std::optional<Raster> rasterizeSvg(SDL_Renderer* renderer, const SvgFonts& fonts, std::string_view svg,
                                   int width, int height);

// The same into a raster made before, when it has this size: its texture is drawn over in place (the intro's
// frames share one), so no new pixel memory is taken. Otherwise, or when the new picture cannot be drawn, a
// new raster as above.
std::optional<Raster> rasterizeSvg(SDL_Renderer* renderer, const SvgFonts& fonts, std::string_view svg,
                                   int width, int height, std::optional<Raster> reuse);

// Whether the renderer blends premultiplied colours itself (else rasters hold straight ones).
bool blendsPremultiplied(SDL_Renderer* renderer);

// A picture drawn off the loop, waiting to become a raster: `width` x `height` ARGB words, premultiplied by
// alpha or straight as asked.
struct RasterPixels {
    int width = 0;
    int height = 0;
    bool premultiplied = true;
    bool opaque = false;
    std::vector<std::uint32_t> pixels;
    // The same pixels packed, when they were packed off the loop too (`pixels` is then memory to reuse).
    std::shared_ptr<const PackedPixels> packed{};
};

// Any thread: the picture stretched to `width` x `height`, as rasterizeSvg draws it, into plain memory.
// `reuse` lends memory from a picture drawn before (the intro's frames pass one buffer round), so its pages
// are not faulted in afresh.
std::optional<RasterPixels> drawSvgPixels(const SvgFonts& fonts, std::string_view svg, int width, int height,
                                          bool premultiplied, std::vector<std::uint32_t> reuse = {});

// Any thread: the same picture packed, drawn a band of rows at a time, so that no more than a band of its
// pixels is ever held (`pixels` comes back empty). With `threads` above 1 a tall picture is cut into as many
// strips of rows, each drawn on a thread of its own, for a picture the player is waiting for. Packed art
// always holds premultiplied colours, as cairo draws them.
std::optional<RasterPixels> drawSvgPacked(const SvgFonts& fonts, std::string_view svg, int width, int height,
                                          int threads = 1);

// Any thread: the picture as a renderer keeps its art, packed (drawSvgPacked, premultiplied whatever
// `premultiplied` says) or in plain memory (drawSvgPixels, lending it `reuse`).
std::optional<RasterPixels> drawSvgFor(const SvgFonts& fonts, std::string_view svg, int width, int height,
                                       bool packed, bool premultiplied,
                                       std::vector<std::uint32_t> reuse = {});

// The loop's thread: the raster holding those pixels; nothing when the renderer blends the other way.
std::optional<Raster> rasterFromPixels(SDL_Renderer* renderer, const RasterPixels& drawn);

// The picture as a square surface of `size` pixels with straight alpha (a window icon); nullptr when it
// cannot be drawn. The caller frees it with SDL_FreeSurface.
SDL_Surface* svgToSurface(const SvgFonts& fonts, std::string_view svg, int size);

// Sets how opaque a raster is drawn, 0 to 1, the right way for its kind of alpha.
void setOpacity(const Raster& raster, double opacity);
// The same for a texture that holds `raster`'s pixels for a moment (a packed raster's band).
void setOpacity(SDL_Texture* texture, const Raster& raster, double opacity);

// The pixels packed (or the packing they come with), with their size; premultiplied, as packed art is.
Raster packRaster(const RasterPixels& drawn);

// Pixels with straight colours multiplied by their alpha, and the way back, in place; `pitch` counts pixels.
void premultiply(std::uint32_t* pixels, int width, int height, int pitch);
void straighten(std::uint32_t* pixels, int width, int height, int pitch);

}  // namespace pictolock::desktop
