// Drawing SVG art into textures with our own painter over cairo, blended so that soft edges stay clean.
#include "desktop/svg_raster.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <mutex>
#include <thread>

#include "desktop/svg_paint.h"
#include "frontend/svg/svg_document.h"

namespace pictolock::desktop {

namespace {

constexpr int packedBandBytes = 512 * 1024;    // how much of a packed picture's pixels is drawn at a time
constexpr long minPixelsAThread = 256 * 1024;  // a strip worth a thread of its own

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

// A premultiplied colour channel made straight again, round(c * 255 / alpha) at most 255: looked up in a
// table of every pair, made once, in place of three divisions a pixel.
std::uint32_t straight(std::uint32_t c, std::uint32_t alpha) {
    static const auto table = [] {
        auto t = std::make_unique<std::array<std::uint8_t, 256 * 256>>();
        for (std::uint32_t a = 1; a < 256; ++a)
            for (std::uint32_t v = 0; v < 256; ++v)
                (*t)[a * 256 + v] =
                    static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (v * 255 + a / 2) / a));
        return t;
    }();
    return (*table)[alpha * 256 + c];
}

// Premultiplied pixels of one row made straight.
void straightenRow(std::uint32_t* row, int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t pixel = row[x];
        const std::uint32_t alpha = pixel >> 24;
        if (alpha == 255 || alpha == 0) continue;
        std::uint32_t out = alpha << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t c = (pixel >> shift) & 0xFF;
            out |= straight(c, alpha) << shift;
        }
        row[x] = out;
    }
}

// Cairo's ARGB32 and SDL's ARGB8888 are both native-endian 32-bit words with alpha in the top byte. Answers
// whether every pixel is opaque; with `straighten`, turns premultiplied colours into straight ones on the
// way. Most rows of the art are opaque from end to end: a row is first read whole, in one pass the compiler
// turns into wide loads, and only a row with some see-through pixel is gone over pixel by pixel.
bool finishPixels(unsigned char* data, int width, int height, int stride, bool straighten) {
    bool opaque = true;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint32_t all = 0xFFFFFFFFu;
        for (int x = 0; x < width; ++x) all &= row[x];
        if ((all >> 24) == 0xFF) continue;
        opaque = false;
        if (!straighten) return false;  // nothing else to change, and the answer is known
        straightenRow(row, width);
    }
    return opaque;
}

// Draws the picture, stretched, over `width` x `height` pixels at `bytes` (cleared first).
bool paint(const SvgDocument& document, const SvgFonts& fonts, unsigned char* bytes, int width, int height,
           int pitch) {
    std::memset(bytes, 0, static_cast<size_t>(pitch) * height);
    const std::unique_ptr<cairo_surface_t, FreeSurface> surface(
        cairo_image_surface_create_for_data(bytes, CAIRO_FORMAT_ARGB32, width, height, pitch));
    const std::unique_ptr<cairo_t, FreeContext> cr(cairo_create(surface.get()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        SDL_SetError("cairo cannot draw into %d x %d pixels", width, height);
        return false;
    }
    std::string error;
    const bool drawn = paintSvg(cr.get(), document, fonts, width, height, error);
    if (!drawn) SDL_SetError("%s", error.c_str());
    cairo_surface_flush(surface.get());
    return drawn;
}

// Draws the picture over the whole of `raster`'s texture, straight into its pixel memory.
bool drawInto(Raster& raster, const SvgDocument& document, const SvgFonts& fonts) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(raster.texture.get(), nullptr, &pixels, &pitch) != 0) return false;
    auto* bytes = static_cast<unsigned char*>(pixels);
    const bool drawn = paint(document, fonts, bytes, raster.width, raster.height, pitch);
    if (drawn) raster.opaque = finishPixels(bytes, raster.width, raster.height, pitch, !raster.premultiplied);
    SDL_UnlockTexture(raster.texture.get());
    return drawn;
}

std::optional<SvgDocument> readSvg(std::string_view svg, int width, int height) {
    if (width <= 0 || height <= 0) {
        SDL_SetError("an SVG needs a size of at least one pixel, not %d x %d", width, height);
        return std::nullopt;
    }
    SvgReading reading = readSvgDocument(svg);
    if (!reading.document) SDL_SetError("not an SVG the game can read: %s", reading.error.c_str());
    return std::move(reading.document);
}

// A streaming texture for a raster, blended the way the renderer can.
std::optional<Raster> newRaster(SDL_Renderer* renderer, int width, int height) {
    Raster raster{.texture = {}, .width = width, .height = height, .premultiplied = true};
    raster.texture.reset(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height));
    if (!raster.texture) return std::nullopt;
    if (SDL_SetTextureBlendMode(raster.texture.get(), premultipliedBlend()) != 0)
        raster.premultiplied = false;
    SDL_SetTextureScaleMode(raster.texture.get(), SDL_ScaleModeLinear);
    return raster;
}

}  // namespace

std::optional<Raster> rasterizeSvg(SDL_Renderer* renderer, const SvgFonts& fonts, std::string_view svg,
                                   int width, int height) {
    return rasterizeSvg(renderer, fonts, svg, width, height, std::nullopt);
}

std::optional<Raster> rasterizeSvg(SDL_Renderer* renderer, const SvgFonts& fonts, std::string_view svg,
                                   int width, int height, std::optional<Raster> reuse) {
    const std::optional<SvgDocument> document = readSvg(svg, width, height);
    if (!document) return std::nullopt;
    if (reuse && reuse->texture && reuse->width == width && reuse->height == height) {
        if (drawInto(*reuse, *document, fonts)) return reuse;
        return std::nullopt;
    }
    reuse.reset();  // its memory goes before the new raster's is taken
    std::optional<Raster> raster = newRaster(renderer, width, height);
    if (!raster || !drawInto(*raster, *document, fonts)) return std::nullopt;
    setOpacity(*raster, 1.0);
    return raster;
}

bool blendsPremultiplied(SDL_Renderer* renderer) {
    const std::optional<Raster> probe = newRaster(renderer, 1, 1);
    return probe && probe->premultiplied;
}

std::optional<RasterPixels> drawSvgPixels(const SvgFonts& fonts, std::string_view svg, int width, int height,
                                          bool premultiplied, std::vector<std::uint32_t> reuse) {
    const std::optional<SvgDocument> document = readSvg(svg, width, height);
    if (!document) return std::nullopt;
    reuse.resize(static_cast<size_t>(width) * height);  // cleared as it is painted
    RasterPixels out{
        .width = width, .height = height, .premultiplied = premultiplied, .pixels = std::move(reuse)};
    auto* bytes = reinterpret_cast<unsigned char*>(out.pixels.data());
    if (!paint(*document, fonts, bytes, width, height, width * 4)) return std::nullopt;
    out.opaque = finishPixels(bytes, width, height, width * 4, !premultiplied);
    return out;
}

namespace {

// Memory for bands, handed from picture to picture: a fresh band's pages would be faulted in by the kernel
// for every picture, a third of the cost of drawing a small one. Kept for as many bands as are drawn at once.
class BandMemory {
public:
    std::vector<std::uint32_t> take(std::size_t words) {
        std::vector<std::uint32_t> band;
        {
            const std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                band = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        band.resize(std::max(band.size(), words));
        return band;
    }
    void give(std::vector<std::uint32_t> band) {
        const std::lock_guard lock(mutex_);
        if (spare_.size() < maxSpare) spare_.push_back(std::move(band));
    }

private:
    static constexpr std::size_t maxSpare = 5;  // the loop's strips and a worker's picture
    std::mutex mutex_;
    std::vector<std::vector<std::uint32_t>> spare_;
};

BandMemory& bandMemory() {
    static BandMemory memory;
    return memory;
}

// Rows first .. last - 1 of the picture, packed a band at a time; false when cairo cannot draw them
// (SDL_GetError() says why). Cairo's premultiplied colours are packed as they are.
bool packRows(const SvgDocument& document, const SvgFonts& fonts, int width, int height, int first, int last,
              PackedPixels& packed) {
    // Each band paints the whole picture moved up by the band's top; cairo works out every pixel on its own,
    // so the bands meet without a seam.
    const int bandRows = std::clamp(packedBandBytes / (width * 4), 1, std::max(1, last - first));
    std::vector<std::uint32_t> band = bandMemory().take(static_cast<size_t>(width) * bandRows);
    bool drawn = true;
    for (int top = first; top < last && drawn; top += bandRows) {
        const int rows = std::min(bandRows, last - top);
        auto* bytes = reinterpret_cast<unsigned char*>(band.data());
        std::memset(bytes, 0, static_cast<size_t>(width) * rows * 4);
        const std::unique_ptr<cairo_surface_t, FreeSurface> surface(
            cairo_image_surface_create_for_data(bytes, CAIRO_FORMAT_ARGB32, width, rows, width * 4));
        const std::unique_ptr<cairo_t, FreeContext> cr(cairo_create(surface.get()));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            SDL_SetError("cairo cannot draw into %d x %d pixels", width, rows);
            drawn = false;
            break;
        }
        cairo_translate(cr.get(), 0, -top);
        std::string error;
        if (!paintSvg(cr.get(), document, fonts, width, height, error)) {
            SDL_SetError("%s", error.c_str());
            drawn = false;
            break;
        }
        cairo_surface_flush(surface.get());
        packed.appendRows(band.data(), rows, width);
    }
    bandMemory().give(std::move(band));
    return drawn;
}

}  // namespace

std::optional<RasterPixels> drawSvgPacked(const SvgFonts& fonts, std::string_view svg, int width, int height,
                                          int threads) {
    const std::optional<SvgDocument> document = readSvg(svg, width, height);
    if (!document) return std::nullopt;
    // Strips of rows, each packed on a thread of its own (this one takes the first), then joined in order.
    const int strips = static_cast<int>(
        std::clamp<long>(threads, 1, std::max(1L, static_cast<long>(width) * height / minPixelsAThread)));
    std::vector<PackedPixels> packed(static_cast<size_t>(strips), PackedPixels(width));
    std::vector<char> drawn(static_cast<size_t>(strips), 0);
    const auto strip = [&](int i) {
        drawn[i] = packRows(*document, fonts, width, height, height * i / strips, height * (i + 1) / strips,
                            packed[i]);
    };
    {
        std::vector<std::jthread> helpers;
        for (int i = 1; i < strips; ++i) helpers.emplace_back(strip, i);
        strip(0);
    }
    if (std::find(drawn.begin(), drawn.end(), 0) != drawn.end()) return std::nullopt;
    auto whole = std::make_shared<PackedPixels>(std::move(packed[0]));
    for (int i = 1; i < strips; ++i) whole->appendPacked(packed[i]);
    whole->shrinkToFit();
    return RasterPixels{.width = width,
                        .height = height,
                        .premultiplied = true,
                        .opaque = whole->opaque(),
                        .pixels = {},
                        .packed = std::move(whole)};
}

std::optional<RasterPixels> drawSvgFor(const SvgFonts& fonts, std::string_view svg, int width, int height,
                                       bool packed, bool premultiplied, std::vector<std::uint32_t> reuse) {
    return packed ? drawSvgPacked(fonts, svg, width, height)
                  : drawSvgPixels(fonts, svg, width, height, premultiplied, std::move(reuse));
}

std::optional<Raster> rasterFromPixels(SDL_Renderer* renderer, const RasterPixels& drawn) {
    std::optional<Raster> raster = newRaster(renderer, drawn.width, drawn.height);
    if (!raster || raster->premultiplied != drawn.premultiplied) return std::nullopt;
    raster->opaque = drawn.opaque;
    if (SDL_UpdateTexture(raster->texture.get(), nullptr, drawn.pixels.data(), drawn.width * 4) != 0)
        return std::nullopt;
    setOpacity(*raster, 1.0);
    return raster;
}

SDL_Surface* svgToSurface(const SvgFonts& fonts, std::string_view svg, int size) {
    const std::optional<RasterPixels> drawn = drawSvgPixels(fonts, svg, size, size, false);
    if (!drawn) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    for (int y = 0; y < size; ++y)
        std::memcpy(static_cast<unsigned char*>(out->pixels) + static_cast<std::ptrdiff_t>(y) * out->pitch,
                    drawn->pixels.data() + static_cast<std::ptrdiff_t>(y) * size,
                    static_cast<size_t>(size) * 4);
    return out;
}

void setOpacity(const Raster& raster, double opacity) {
    setOpacity(raster.texture.get(), raster, opacity);
}

Raster packRaster(const RasterPixels& drawn) {
    std::shared_ptr<const PackedPixels> packed = drawn.packed;
    if (!packed && (drawn.premultiplied || drawn.opaque)) {
        packed = std::make_shared<const PackedPixels>(drawn.pixels.data(), drawn.width, drawn.height, drawn.width);
    } else if (!packed) {
        // Packed art is premultiplied: straight colours are multiplied by their alpha first.
        std::vector<std::uint32_t> pixels = drawn.pixels;
        premultiply(pixels.data(), drawn.width, drawn.height, drawn.width);
        packed = std::make_shared<const PackedPixels>(pixels.data(), drawn.width, drawn.height, drawn.width);
    }
    return {.texture = {},
            .width = drawn.width,
            .height = drawn.height,
            .premultiplied = true,
            .opaque = drawn.opaque,
            .packed = std::move(packed)};
}

void premultiply(std::uint32_t* pixels, int width, int height, int pitch) {
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t alpha = row[x] >> 24;
            if (alpha == 255) continue;
            if (alpha == 0) {  // most of a line of text
                row[x] = 0;
                continue;
            }
            std::uint32_t out = alpha << 24;
            for (int shift = 0; shift < 24; shift += 8)
                out |= ((((row[x] >> shift) & 0xFF) * alpha + 127) / 255) << shift;
            row[x] = out;
        }
    }
}

void straighten(std::uint32_t* pixels, int width, int height, int pitch) {
    for (int y = 0; y < height; ++y) straightenRow(pixels + static_cast<std::ptrdiff_t>(y) * pitch, width);
}

void setOpacity(SDL_Texture* texture, const Raster& raster, double opacity) {
    const auto alpha = static_cast<Uint8>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
    SDL_SetTextureBlendMode(texture, raster.opaque && alpha == 255 ? SDL_BLENDMODE_NONE
                                     : raster.premultiplied        ? premultipliedBlend()
                                                                   : SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(texture, alpha);
    // Premultiplied colours must fade with their alpha, or a fading picture would glow instead.
    if (raster.premultiplied) SDL_SetTextureColorMod(texture, alpha, alpha, alpha);
}

}  // namespace pictolock::desktop
