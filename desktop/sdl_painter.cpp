// Painting with SDL: texture copies, packed art unpacked a band at a time or straight into the window's
// pixels, SDL_ttf's lines of text, rectangles and the keyboard's frame.
#include "desktop/sdl_painter.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace pictolock::desktop {

namespace {

constexpr std::size_t maxOpenFonts = 16;
constexpr int bandRows = 64;  // the rows of packed art drawn at a time
constexpr int mostRasterThreads = 4;

// The keyboard's frame: a thick ink edge with a sun-coloured ring inside it, in design pixels.
constexpr std::uint32_t focusInk = 0x2B2D42;
constexpr std::uint32_t focusSun = 0xFFD166;
constexpr double focusThickness = 10, focusSunInset = 3, focusSunThickness = 5;

SDL_Color colourOf(std::uint32_t rgb, Uint8 alpha = 0xFF) {
    return {static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), alpha};
}

void setDrawColour(SDL_Renderer* renderer, SDL_Color c) {
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
}

SDL_Color parseColour(std::string_view hex) {
    unsigned value = 0;
    if (hex.size() == 7) std::from_chars(hex.data() + 1, hex.data() + hex.size(), value, 16);
    return colourOf(value);
}

// The face at `size` from the font file, read through its mapping when it has one: FreeType then takes the
// tables it needs straight from memory, where from the file it would seek and read for each of them, over
// a thousand calls to the system for the faces a launch opens.
Font open(const std::string& file, const MappedFile& mapped, int size) {
    TTF_Font* face =
        mapped && mapped.size() <= static_cast<std::size_t>(INT_MAX)
            ? TTF_OpenFontRW(SDL_RWFromConstMem(mapped.data(), static_cast<int>(mapped.size())), 1, size)
            : TTF_OpenFont(file.c_str(), size);
    Font font{.face = std::unique_ptr<TTF_Font, Font::Close>(face)};
    if (!font.face) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "cannot open the font %s: %s", file.c_str(),
                    SDL_GetError());
        return font;
    }
    font.ascent = TTF_FontAscent(font.face.get());
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    font.capHeight = TTF_GlyphMetrics32(font.face.get(), 'H', &minX, &maxX, &minY, &maxY, &advance) == 0
                         ? maxY
                         : font.ascent * 3 / 4;
    return font;
}

}  // namespace

int rasterThreads() {
    static const int threads = [] {
        int cpus = static_cast<int>(std::thread::hardware_concurrency());
#ifdef __linux__
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = CPU_COUNT(&set);
#endif
        return std::clamp(cpus, 1, mostRasterThreads);
    }();
    return threads;
}

SdlPainter::SdlPainter(SDL_Renderer* renderer, AssetStore& assets, FontFiles fonts, const SvgFonts& svgFonts)
    : renderer_(renderer), assets_(assets), fontFiles_(std::move(fonts)), svgFonts_(svgFonts) {
    premultiplied_ = blendsPremultiplied(renderer);
    SDL_RendererInfo info;
    packs_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (TTF_Init() != 0)
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "no text can be drawn: %s", SDL_GetError());
}

SdlPainter::~SdlPainter() {
    fonts_.clear();  // the faces close before SDL_ttf goes
    TTF_Quit();
}

void SdlPainter::useSdlRenderer(SDL_Renderer* renderer, SDL_Surface* pixels) {
    renderer_ = renderer;
    targetPixels_ = pixels;
}

std::optional<Raster> SdlPainter::rasterize(const std::string& file, int width, int height,
                                            std::optional<Raster> reuse) {
    const auto bytes = assets_.bytes(file);
    std::optional<Raster> raster;
    if (!bytes) {
        SDL_SetError("the file cannot be read");
    } else if (packs_) {
        if (const std::optional<RasterPixels> drawn =
                drawSvgPacked(svgFonts_, *bytes, width, height, rasterThreads()))
            raster = packRaster(*drawn);
    } else {
        raster = rasterizeSvg(renderer_, svgFonts_, *bytes, width, height, std::move(reuse));
    }
    if (!raster)
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "cannot draw %s at %d x %d: %s", file.c_str(), width,
                    height, SDL_GetError());
    return raster;
}

std::optional<Raster> SdlPainter::rasterOf(const RasterPixels& drawn) const {
    if (packs_) return packRaster(drawn);
    return rasterFromPixels(renderer_, drawn);
}

bool SdlPainter::refill(Raster& raster, const RasterPixels& drawn) {
    if (raster.packed) {
        if (raster.width != drawn.width || raster.height != drawn.height) return false;
        raster = packRaster(drawn);
        return true;
    }
    if (!raster.texture || raster.width != drawn.width || raster.height != drawn.height ||
        raster.premultiplied != drawn.premultiplied ||
        SDL_UpdateTexture(raster.texture.get(), nullptr, drawn.pixels.data(), drawn.width * 4) != 0)
        return false;
    raster.opaque = drawn.opaque;
    setOpacity(raster, 1.0);
    return true;
}

const Font* SdlPainter::font(int size, bool bold) {
    const std::pair key{size, bold};
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        if (fonts_.size() >= maxOpenFonts) fonts_.clear();
        const std::string& file = bold ? fontFiles_.bold : fontFiles_.regular;
        auto mapped = mappedFonts_.find(file);
        if (mapped == mappedFonts_.end()) mapped = mappedFonts_.emplace(file, MappedFile(file)).first;
        it = fonts_.emplace(key, open(file, mapped->second, size)).first;
    }
    return it->second.face ? &it->second : nullptr;
}

std::optional<Raster> SdlPainter::write(const Font& font, const std::string& content,
                                        const std::string& colour) {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        TTF_RenderUTF8_Blended(font.face.get(), content.c_str(), parseColour(colour)), &SDL_FreeSurface);
    Raster raster;
    if (surface && packs_ && surface->format->format == SDL_PIXELFORMAT_ARGB8888 &&
        SDL_LockSurface(surface.get()) == 0) {
        // Kept packed as the art is, premultiplied: no texture, so it outlives the SDL renderer.
        premultiply(static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4);
        raster = {
            .texture = {},
            .width = surface->w,
            .height = surface->h,
            .premultiplied = true,
            .opaque = false,
            .packed = std::make_shared<const PackedPixels>(static_cast<const std::uint32_t*>(surface->pixels),
                                                           surface->w, surface->h, surface->pitch / 4)};
        SDL_UnlockSurface(surface.get());
        return raster;
    }
    if (surface) {
        raster = {.texture = Raster::Texture(SDL_CreateTextureFromSurface(renderer_, surface.get())),
                  .width = surface->w,
                  .height = surface->h,
                  .premultiplied = false};
    }
    if (!raster.texture) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "cannot write \"%s\": %s", content.c_str(), SDL_GetError());
        return std::nullopt;
    }
    SDL_SetTextureBlendMode(raster.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(raster.texture.get(), SDL_ScaleModeLinear);
    return raster;
}

void SdlPainter::blit(const Raster& raster, const SDL_FRect& dest, double opacity, bool nearest) {
    if (raster.packed) {
        drawPacked(raster, dest, opacity, nearest);
        return;
    }
    setOpacity(raster, opacity);
    if (nearest) SDL_SetTextureScaleMode(raster.texture.get(), SDL_ScaleModeNearest);
    SDL_RenderCopyF(renderer_, raster.texture.get(), nullptr, &dest);
    if (nearest) {
        SDL_RenderFlush(renderer_);  // the batched copy must be drawn before the texture's mode goes back
        SDL_SetTextureScaleMode(raster.texture.get(), SDL_ScaleModeLinear);
    }
}

void SdlPainter::fill(const SDL_FRect& at, std::uint32_t rgb, double opacity) {
    const auto alpha = static_cast<Uint8>(std::lround(255 * std::clamp(opacity, 0.0, 1.0)));
    setDrawColour(renderer_, colourOf(rgb, alpha));
    // Blended only while it fades, so an opaque one is a plain fill.
    SDL_SetRenderDrawBlendMode(renderer_, alpha < 0xFF ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(renderer_, &at);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
}

void SdlPainter::fill(const SDL_Rect& at, std::uint32_t rgb) {
    setDrawColour(renderer_, colourOf(rgb));
    SDL_RenderFillRect(renderer_, &at);
}

void SdlPainter::focusFrame(const SDL_FRect& outer, double unit) {
    const float x0 = outer.x, y0 = outer.y, x1 = outer.x + outer.w, y1 = outer.y + outer.h;
    const auto ring = [&](float inset, float thick, std::uint32_t rgb) {
        setDrawColour(renderer_, colourOf(rgb));
        const SDL_FRect sides[] = {{x0 + inset, y0 + inset, x1 - x0 - 2 * inset, thick},
                                   {x0 + inset, y1 - inset - thick, x1 - x0 - 2 * inset, thick},
                                   {x0 + inset, y0 + inset, thick, y1 - y0 - 2 * inset},
                                   {x1 - inset - thick, y0 + inset, thick, y1 - y0 - 2 * inset}};
        SDL_RenderFillRectsF(renderer_, sides, 4);
    };
    // Never thinner than a pixel.
    const auto px = static_cast<float>(std::max(1.0, unit));
    ring(0, static_cast<float>(focusThickness) * px, focusInk);
    ring(static_cast<float>(focusSunInset) * px, static_cast<float>(focusSunThickness) * px, focusSun);
}

void SdlPainter::copy(SDL_Texture* texture, const SDL_Rect& dest) {
    SDL_RenderCopy(renderer_, texture, nullptr, &dest);
}

void SdlPainter::clear(std::uint32_t rgb) {
    setDrawColour(renderer_, colourOf(rgb));
    SDL_RenderClear(renderer_);
}

void SdlPainter::clipTo(const SDL_Rect* clip) {
    SDL_RenderSetClipRect(renderer_, clip);
}

void SdlPainter::beginFrame() {
    for (auto& [of, slot] : unpacked_) slot.used = false;
}

void SdlPainter::endFrame() {
    std::erase_if(unpacked_, [](const auto& slot) { return !slot.second.used; });
}

void SdlPainter::releaseTextures() {
    band_.reset();
    bandWidth_ = 0;
    unpacked_.clear();
}

// Packed art at its own size goes through the band texture, only the rows and columns inside the clip;
// scaled, it is unpacked whole for as long as it is drawn so. Stretched by nearest pixels over a resized
// window, it goes straight into the window's pixels where it can, in one pass.
void SdlPainter::drawPacked(const Raster& raster, const SDL_FRect& dest, double opacity, bool nearest) {
    const PackedPixels& packed = *raster.packed;
    const bool scaled = std::abs(dest.w - static_cast<float>(raster.width)) >= 0.5f ||
                        std::abs(dest.h - static_cast<float>(raster.height)) >= 0.5f;
    SDL_Surface* const window = windowPixels();
    const auto alpha = static_cast<unsigned>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
    if (scaled && !(nearest && window)) {
        SDL_Texture* whole = unpackedWhole(raster);
        if (!whole) return;
        SDL_SetTextureScaleMode(whole, nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        setOpacity(whole, blendedAs(raster), opacity);
        SDL_RenderCopyF(renderer_, whole, nullptr, &dest);
        return;
    }
    // Where SDL's software renderer would put the copy: the float position cut to whole pixels (and,
    // stretched, the float size rounded).
    const int x = static_cast<int>(dest.x), y = static_cast<int>(dest.y);
    const int w = scaled ? static_cast<int>(std::lround(dest.w)) : raster.width;
    const int h = scaled ? static_cast<int>(std::lround(dest.h)) : raster.height;
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_GetRendererOutputSize(renderer_, &bounds.w, &bounds.h);
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(renderer_, &clip);
        SDL_IntersectRect(&bounds, &clip, &bounds);
    }
    SDL_Rect area{x, y, w, h};
    if (!SDL_IntersectRect(&area, &bounds, &area)) return;
    if (window) {
        // Straight into the window's pixels, once what SDL has queued is drawn.
        SDL_RenderFlush(renderer_);
        const int pitch = window->pitch / 4;
        auto* const out = static_cast<std::uint32_t*>(window->pixels) +
                          static_cast<std::ptrdiff_t>(area.y) * pitch + area.x;
        const bool copy = raster.opaque && alpha == 255;
        if (scaled)
            packed.drawStretched(w, h, area.x - x, area.y - y, area.w, area.h, out, pitch, copy, alpha);
        else if (copy)
            packed.unpack(area.x - x, area.y - y, area.w, area.h, out, pitch);
        else
            packed.drawOver(area.x - x, area.y - y, area.w, area.h, out, pitch, alpha);
        return;
    }
    SDL_Texture* band = bandTexture(area.w);
    if (!band) return;
    setOpacity(band, blendedAs(raster), opacity);
    for (int top = area.y; top < area.y + area.h; top += bandRows) {
        const SDL_Rect part{0, 0, area.w, std::min(bandRows, area.y + area.h - top)};
        void* pixels = nullptr;
        int pitch = 0;
        // Locking waits for the copies of the band still queued.
        if (SDL_LockTexture(band, &part, &pixels, &pitch) != 0) return;
        packed.unpack(area.x - x, top - y, part.w, part.h, static_cast<std::uint32_t*>(pixels), pitch / 4);
        if (straightens(raster)) straighten(static_cast<std::uint32_t*>(pixels), part.w, part.h, pitch / 4);
        SDL_UnlockTexture(band);
        const SDL_Rect to{area.x, top, part.w, part.h};
        SDL_RenderCopy(renderer_, band, &part, &to);
    }
}

// Packed art is premultiplied; handed to an SDL renderer that blends only straight colours, its soft
// pixels are made straight on the way.
bool SdlPainter::straightens(const Raster& raster) const {
    return raster.premultiplied && !raster.opaque && !premultiplied_;
}

Raster SdlPainter::blendedAs(const Raster& raster) const {
    return {.texture = {},
            .width = raster.width,
            .height = raster.height,
            // Opaque pixels read the same either way.
            .premultiplied = raster.premultiplied && premultiplied_,
            .opaque = raster.opaque};
}

// The window's own pixels when SDL's software renderer draws straight into them, as 32-bit words with the
// colours where packed art has them; else nothing.
SDL_Surface* SdlPainter::windowPixels() {
    if (premultiplied_ || SDL_GetRenderTarget(renderer_)) return nullptr;
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    SDL_Surface* surface = targetPixels_ ? targetPixels_ : window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || SDL_MUSTLOCK(surface) ||
        (surface->format->format != SDL_PIXELFORMAT_RGB888 &&
         surface->format->format != SDL_PIXELFORMAT_ARGB8888))
        return nullptr;
    return surface;
}

SDL_Texture* SdlPainter::bandTexture(int width) {
    if (!band_ || bandWidth_ < width) {
        band_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width,
                                      bandRows));
        bandWidth_ = band_ ? width : 0;
    }
    return band_.get();
}

SDL_Texture* SdlPainter::unpackedWhole(const Raster& raster) {
    Unpacked& slot = unpacked_[raster.packed.get()];
    slot.used = true;
    if (slot.texture) return slot.texture.get();
    slot.of = raster.packed;
    slot.texture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         raster.width, raster.height));
    void* pixels = nullptr;
    int pitch = 0;
    if (!slot.texture || SDL_LockTexture(slot.texture.get(), nullptr, &pixels, &pitch) != 0) {
        slot.texture.reset();
        return nullptr;
    }
    raster.packed->unpack(0, 0, raster.width, raster.height, static_cast<std::uint32_t*>(pixels), pitch / 4);
    if (straightens(raster))
        straighten(static_cast<std::uint32_t*>(pixels), raster.width, raster.height, pitch / 4);
    SDL_UnlockTexture(slot.texture.get());
    return slot.texture.get();
}

}  // namespace pictolock::desktop
