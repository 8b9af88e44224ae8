// Drawing the stage into the letterboxed window: SVG art rastered at the real pixel size, text by SDL_ttf.
#include "desktop/renderer.h"

#include <SDL_ttf.h>
#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "desktop/svg_raster.h"
#include "frontend/confetti.h"
#include "frontend/control_effects.h"

namespace pictolock::desktop {

namespace {

using frontend::Effect;
using frontend::isLockPart;
using frontend::ownEffect;

constexpr SDL_Color barColour{0x2B, 0x2D, 0x42, 0xFF};    // the letterbox round the design space
constexpr SDL_Color paperColour{0xFF, 0xF8, 0xEC, 0xFF};  // under a screen that has no background art
constexpr int focusMargin = 8;                            // the focus frame stands this far round the wheel
constexpr int buttonFocusMargin = 10;  // and the Tab key's frame round its button, as thick as it is
constexpr SDL_Color focusInk{0x2B, 0x2D, 0x42, 0xFF};
constexpr SDL_Color focusSun{0xFF, 0xD1, 0x66, 0xFF};

// The caches keep at most this many rasters, and pixels of this many windows, each: enough for every piece of
// a screen and of the screens one step away (rastered ahead), at any window size, so a still screen never
// re-rasterizes and a new one seldom does. (The intro's screen-sized frames are drawn one at a time into one
// texture of their own.)
constexpr size_t maxCachedRasters = 200;
constexpr size_t cachedWindowsOfPixels = 5;
constexpr size_t packedShareOfAWindow = 2;  // packed art: the cache holds half a window of bytes
constexpr size_t maxOpenFonts = 16;
// Text fields remembered for stretching after a resize: every screen's several times over.
constexpr size_t maxTextPlaces = 512;
constexpr int bandRows = 64;  // the rows of packed art drawn at a time

// Where the design space lies in the drawable area.
struct View {
    double scale = 0;
    SDL_Rect design{};  // the pixels the design space covers
};

SDL_Rect designRect(double scale, int x, int y) {
    return {x, y, static_cast<int>(std::lround(designWidth * scale)),
            static_cast<int>(std::lround(designHeight * scale))};
}

View letterbox(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return {};
    const double scale = std::min(static_cast<double>(pixelWidth) / designWidth,
                                  static_cast<double>(pixelHeight) / designHeight);
    const SDL_Rect size = designRect(scale, 0, 0);
    return {scale, designRect(scale, (pixelWidth - size.w) / 2, (pixelHeight - size.h) / 2)};
}

void setDrawColour(SDL_Renderer* renderer, SDL_Color c) {
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
}

SDL_Color parseColour(std::string_view hex) {
    unsigned value = 0;
    if (hex.size() == 7) std::from_chars(hex.data() + 1, hex.data() + hex.size(), value, 16);
    return {static_cast<Uint8>(value >> 16), static_cast<Uint8>(value >> 8), static_cast<Uint8>(value), 0xFF};
}

// Rasters by key, the least recently used going first once there are too many or they weigh too much.
// A raster that could not be made is remembered as missing, so a broken file is tried (and logged) once.
template <typename Key>
class RasterCache {
public:
    template <typename Make>
    const Raster* get(const Key& key, Make&& make) {
        auto it = slots_.find(key);
        if (it != slots_.end()) {
            it->second.lastUse = ++uses_;
        } else {
            it = slots_.emplace(key, Slot{make(), ++uses_}).first;
            bytes_ += weight(it->second);
            evictOldest();
        }
        return it->second.raster ? &*it->second.raster : nullptr;
    }

    void clear() {
        slots_.clear();
        bytes_ = 0;
    }

    // Any raster already made of `file`, at whatever size (the cache's keys start with the file).
    const Raster* anyOf(const std::string& file) const {
        for (auto it = slots_.lower_bound(Key{file, 0, 0});
             it != slots_.end() && std::get<0>(it->first) == file; ++it) {
            if (it->second.raster) return &*it->second.raster;
        }
        return nullptr;
    }

    // The use count; every raster used after this moment counts as used since it.
    std::uint64_t mark() const { return uses_; }
    void dropUnusedSince(std::uint64_t mark) {
        std::erase_if(slots_, [&](const auto& slot) {
            if (slot.second.lastUse > mark) return false;
            bytes_ -= weight(slot.second);
            return true;
        });
    }

    bool has(const Key& key) const { return slots_.count(key) > 0; }
    // Lets go of every raster held in a texture (packed ones hold none).
    void dropTextured() {
        std::erase_if(slots_, [&](const auto& slot) {
            if (!slot.second.raster || !slot.second.raster->texture) return false;
            bytes_ -= weight(slot.second);
            return true;
        });
    }

    // The raster kept under the key, without counting a use; nothing when there is none.
    const Raster* find(const Key& key) const {
        const auto it = slots_.find(key);
        return it != slots_.end() && it->second.raster ? &*it->second.raster : nullptr;
    }

    // Keeps a raster made elsewhere, unless one is kept under the key already.
    void put(const Key& key, Raster raster) {
        get(key, [&] { return std::optional<Raster>(std::move(raster)); });
    }

    void setMaxBytes(size_t bytes) {
        maxBytes_ = bytes;
        evictOldest();
    }

private:
    struct Slot {
        std::optional<Raster> raster;
        std::uint64_t lastUse;
    };

    static size_t weight(const Slot& slot) {
        if (!slot.raster) return 0;
        if (slot.raster->packed) return slot.raster->packed->bytes();
        return static_cast<size_t>(slot.raster->width) * slot.raster->height * 4;
    }

    // The newest raster always stays, even when it alone is over the weight.
    void evictOldest() {
        while (slots_.size() > 1 && (slots_.size() > maxCachedRasters || bytes_ > maxBytes_)) {
            const auto oldest = std::min_element(
                slots_.begin(), slots_.end(),
                [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
            bytes_ -= weight(oldest->second);
            slots_.erase(oldest);
        }
    }

    std::map<Key, Slot> slots_;
    size_t bytes_ = 0;
    size_t maxBytes_ = cachedWindowsOfPixels * designWidth * designHeight * 4;
    std::uint64_t uses_ = 0;
};

struct CloseFont {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};

struct Font {
    std::unique_ptr<TTF_Font, CloseFont> face;
    int ascent = 0;     // from the top of a rendered line down to its baseline
    int capHeight = 0;  // how far capitals and digits rise above the baseline
};

// One piece of a frame as drawn: what (art or text with its size and look), where, how opaque. Two frames
// differ only where their pieces differ.
struct Drawn {
    std::string what;
    int x, y, w, h;
    int alpha;
    auto operator<=>(const Drawn&) const = default;
};

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    SDL_Rect out;
    SDL_UnionRect(&a, &b, &out);
    return out;
}

// The area where the pieces of two frames differ, both where the old ones were and where the new ones are.
SDL_Rect changedArea(std::vector<Drawn> before, std::vector<Drawn> now) {
    std::sort(before.begin(), before.end());
    std::sort(now.begin(), now.end());
    std::vector<Drawn> differ;
    std::set_symmetric_difference(before.begin(), before.end(), now.begin(), now.end(),
                                  std::back_inserter(differ));
    SDL_Rect area{0, 0, 0, 0};
    for (const Drawn& d : differ) area = unite(area, {d.x, d.y, d.w, d.h});
    return area;
}

}  // namespace

// A frame's first pass notes its pieces, the second draws them, clipped to `clip` when there is one.
struct Renderer::Pass {
    std::vector<Drawn>* record = nullptr;
    bool draw = true;
    std::optional<SDL_Rect> clip;
    std::vector<ArtNeed>* missing = nullptr;  // notes the art not rastered yet, and rasters nothing
};

struct Renderer::Cache {
    double scale = 1.0;                   // what the window's rasters are made for
    bool packs = false;                   // art is kept packed (SDL's software renderer), not in textures
    bool premultiplied = true;            // rasters hold premultiplied colours
    SDL_Surface* targetPixels = nullptr;  // what a software renderer not on the window draws into
    // Packed art is drawn through this texture a band of rows at a time.
    Raster::Texture band;
    int bandWidth = 0;
    // Packed art drawn scaled (popping up, lifted under the mouse, stretched after a resize) is unpacked
    // whole into a texture of its own while it is drawn so; one that a frame did not use goes after it.
    struct Unpacked {
        std::shared_ptr<const PackedPixels> of;
        Raster::Texture texture;
        bool used = false;
    };
    std::map<const PackedPixels*, Unpacked> unpacked;
    bool animationSeen = false;  // the frame being drawn shows an animation's picture
    std::optional<std::tuple<std::string, int, int>>
        awaitedFrame;  // an animation's picture drawn off the loop
    // With partial frames: the pieces of the frame on show, when it is known.
    bool partialFrames = false;
    std::optional<std::vector<Drawn>> shown;
    // Just after a resize the art of the old size is drawn stretched, at once, and rastered afresh in the
    // next frame; `stretched` says a frame has drawn some art so.
    bool stretchOldArt = false;
    bool stretched = false;
    RasterCache<std::tuple<std::string, int, int>> art;  // file, pixel width, pixel height
    // The one frame on show of an animation drawn frame by frame: each frame is seen once, so keeping them
    // would only crowd out the still art.
    std::optional<std::pair<std::tuple<std::string, int, int>, std::optional<Raster>>> animationFrame;
    // The animation's next picture, rastered off the loop before its turn.
    std::optional<std::pair<std::tuple<std::string, int, int>, RasterPixels>> nextAnimationFrame;
    std::vector<std::uint32_t> spareFramePixels;                      // the memory of the last, for the next
    using TextKey = std::tuple<std::string, int, bool, std::string>;  // text, pixel size, bold, colour
    RasterCache<TextKey> text;
    // Where each text field's text was last written, in design units, by its text, box and style.
    using TextPlaceKey = std::tuple<std::string, int, int, int, int, int, bool, std::string, int>;
    struct TextPlace {
        TextKey raster;
        double x, y, width, height;
    };
    std::map<TextPlaceKey, TextPlace> textPlaces;
    std::map<std::pair<int, bool>, Font> fonts;  // pixel size, bold
};

namespace {

// Draws art and text of one frame at one scale and offset.
class Painter {
public:
    Painter(SDL_Renderer* renderer, Renderer::Cache& cache, AssetStore& assets, const FontFiles& fonts,
            const SvgFonts& svgFonts, double scale, int offsetX, int offsetY, const Renderer::Pass& pass)
        : renderer_(renderer),
          cache_(cache),
          assets_(assets),
          fonts_(fonts),
          svgFonts_(svgFonts),
          scale_(scale),
          offsetX_(offsetX),
          offsetY_(offsetY),
          pass_(pass) {}

    // Notes something drawn over `at` by other means (the focus frame, the confetti), so a partial frame
    // draws that area again when it changes.
    void mark(std::string what, const SDL_Rect& at) {
        if (pass_.record) pass_.record->push_back({std::move(what), at.x, at.y, at.w, at.h, 255});
    }

    // A plain fill of the rectangle.
    void fill(const SDL_Rect& at, SDL_Color colour) {
        if (pass_.record)
            pass_.record->push_back({"fill " + std::to_string(colour.r) + "," + std::to_string(colour.g) +
                                         "," + std::to_string(colour.b),
                                     at.x, at.y, at.w, at.h, colour.a});
        if (!pass_.draw) return;
        setDrawColour(renderer_, colour);
        SDL_RenderFillRect(renderer_, &at);
    }

    // The art filling `box`; `widthShare` squeezes it from its left edge (the loading bar's fill).
    void art(const std::string& file, const Box& box, const Effect& effect, double widthShare = 1.0,
             bool animationFrame = false) {
        const int width = pixels(box.width), height = pixels(box.height);
        const std::tuple<std::string, int, int> key{file, width, height};
        if (pass_.missing) {  // art that shows only while it fades counts too
            if (!animationFrame && width > 0 && height > 0 && !cache_.art.has(key))
                pass_.missing->push_back({file, width, height});
            return;
        }
        const auto shownWidth = static_cast<int>(std::lround(width * std::clamp(widthShare, 0.0, 1.0)));
        if (effect.hidden || effect.opacity <= 0.0 || shownWidth <= 0 || height <= 0) return;
        const Raster* raster = nullptr;
        if (animationFrame) {
            auto& held = cache_.animationFrame;
            auto& next = cache_.nextAnimationFrame;
            if (held && held->first != key && next && next->first == key && held->second &&
                refill(*held->second, next->second)) {
                held->first = key;  // the picture drawn ahead, in the texture the frames share
                cache_.spareFramePixels = std::move(next->second.pixels);
                next.reset();
            } else if ((!held || !held->second) && cache_.packs && next && next->first == key) {
                // The first picture, drawn ahead while the screen before it showed.
                Raster first = packRaster(next->second);
                held.emplace(key, std::move(first));
                next.reset();
            } else if (held && held->first != key && held->second && cache_.awaitedFrame == key) {
                // The next picture is being drawn off the loop: the one on show stays a moment longer
                // rather than the loop stalling to draw it too.
            } else if (!held || held->first != key) {
                std::optional<Raster> previous = held ? std::move(held->second) : std::nullopt;
                held.emplace(key, rasterize(file, width, height, std::move(previous)));
            }
            raster = held->second ? &*held->second : nullptr;
            cache_.animationSeen = true;
        } else if (const Raster* old = cache_.stretchOldArt ? cache_.art.anyOf(file) : nullptr;
                   old && !(old->width == width && old->height == height)) {
            raster = old;
            cache_.stretched = true;
        } else {
            raster = cache_.art.get(key, [&] { return rasterize(file, width, height); });
        }
        if (!raster) return;
        blit(*raster, {offsetX_ + pixels(box.x), offsetY_ + pixels(box.y), shownWidth, height}, effect,
             "art " + file + " " + std::to_string(raster->width) + "x" + std::to_string(raster->height));
    }

    // Whether the art drawn at `box` covers every pixel of it (rastering it now if need be).
    bool opaque(const std::string& file, const Box& box) {
        const int width = pixels(box.width), height = pixels(box.height);
        if (width <= 0 || height <= 0 || pass_.missing) return false;
        const Raster* raster = cache_.stretchOldArt ? cache_.art.anyOf(file) : nullptr;
        if (!raster)
            raster = cache_.art.get({file, width, height}, [&] { return rasterize(file, width, height); });
        return raster && raster->opaque;
    }

    // The text across `box` as its style aligns it; capitals and digits centred down the box.
    void text(const TextStyle& style, const Box& box, const std::string& content, const Effect& effect) {
        if (effect.hidden || effect.opacity <= 0.0 || content.empty() || pass_.missing) return;
        const int size = std::max(1, pixels(style.size));
        const Renderer::Cache::TextKey key{content, size, style.bold, style.colour};
        const Renderer::Cache::TextPlaceKey placeKey{content,    box.x,        box.y,
                                                     box.width,  box.height,   style.size,
                                                     style.bold, style.colour, static_cast<int>(style.align)};
        if (cache_.stretchOldArt && !cache_.text.has(key)) {
            // Just after a change of scale: the text as last written, stretched over where it goes now (as
            // the art is), so the frame opens no face and writes nothing; the next frame writes it sharp.
            const auto place = cache_.textPlaces.find(placeKey);
            const Raster* old =
                place != cache_.textPlaces.end() ? cache_.text.find(place->second.raster) : nullptr;
            if (old) {
                const Renderer::Cache::TextPlace& p = place->second;
                const int left = static_cast<int>(std::lround(offsetX_ + p.x * scale_));
                const int top = static_cast<int>(std::lround(offsetY_ + p.y * scale_));
                const int right = static_cast<int>(std::lround(offsetX_ + (p.x + p.width) * scale_));
                const int bottom = static_cast<int>(std::lround(offsetY_ + (p.y + p.height) * scale_));
                cache_.stretched = true;
                blit(*old, {left, top, right - left, bottom - top}, effect,
                     "text stretched " + std::to_string(old->width) + "x" + std::to_string(old->height) +
                         " " + content);
                return;
            }
        }
        const Font* font = fontFor(size, style.bold);
        if (!font) return;
        const Raster* raster = cache_.text.get(key, [&] { return write(*font, content, style.colour); });
        if (!raster) return;
        const double left = offsetX_ + box.x * scale_, right = offsetX_ + (box.x + box.width) * scale_;
        const double x = style.align == TextAlign::Left    ? left
                         : style.align == TextAlign::Right ? right - raster->width
                                                           : (left + right - raster->width) / 2.0;
        const double baseline = offsetY_ + (box.y + box.height / 2.0) * scale_ + font->capHeight / 2.0;
        const SDL_Rect at{static_cast<int>(std::lround(x)),
                          static_cast<int>(std::lround(baseline)) - font->ascent, raster->width,
                          raster->height};
        // Where it went, in the design's units, for a frame at another scale to stretch it to.
        if (cache_.textPlaces.size() >= maxTextPlaces) cache_.textPlaces.clear();
        cache_.textPlaces[placeKey] = {key, (at.x - offsetX_) / scale_, (at.y - offsetY_) / scale_,
                                       at.w / scale_, at.h / scale_};
        blit(*raster, at, effect,
             "text " + std::to_string(size) + (style.bold ? "b " : " ") + style.colour + " " + content);
    }

    // Opens the face `style` writes in at this scale, if it is not open yet.
    void openFont(const TextStyle& style) { fontFor(std::max(1, pixels(style.size)), style.bold); }

private:
    int pixels(int designLength) const { return static_cast<int>(std::lround(designLength * scale_)); }

    // Draws into `at` (pixels, as placed without animation) moved and faded by the effect.
    void blit(const Raster& raster, const SDL_Rect& at, const Effect& effect, std::string what) {
        const auto move = [&](double pixel, int offset, double shift) {
            return static_cast<float>(offset + effect.scale * (pixel - offset) + shift * scale_);
        };
        const SDL_FRect dest{move(at.x, offsetX_, effect.shiftX), move(at.y, offsetY_, effect.shiftY),
                             static_cast<float>(at.w * effect.scale),
                             static_cast<float>(at.h * effect.scale)};
        if (pass_.record) {
            // Every pixel the copy may touch, a pixel's margin round it for the scaling's rounding.
            const int left = static_cast<int>(std::floor(dest.x)) - 1,
                      top = static_cast<int>(std::floor(dest.y)) - 1;
            pass_.record->push_back(
                {std::move(what), left, top, static_cast<int>(std::ceil(dest.x + dest.w)) + 1 - left,
                 static_cast<int>(std::ceil(dest.y + dest.h)) + 1 - top,
                 static_cast<int>(std::lround(std::clamp(effect.opacity, 0.0, 1.0) * 255))});
        }
        if (!pass_.draw) return;
        // Old art stretched over a resized window is there for a frame only: the quick nearest-pixel scaling
        // does (SDL's software renderer scales smoothly at many times the cost).
        const bool stretched = cache_.stretchOldArt && (at.w != raster.width || at.h != raster.height);
        if (raster.packed) {
            drawPacked(raster, dest, effect.opacity, stretched);
            return;
        }
        setOpacity(raster, effect.opacity);
        if (stretched) SDL_SetTextureScaleMode(raster.texture.get(), SDL_ScaleModeNearest);
        SDL_RenderCopyF(renderer_, raster.texture.get(), nullptr, &dest);
        if (stretched) {
            SDL_RenderFlush(renderer_);  // the batched copy must be drawn before the texture's mode goes back
            SDL_SetTextureScaleMode(raster.texture.get(), SDL_ScaleModeLinear);
        }
    }

    // Packed art at its own size goes through the band texture, only the rows and columns inside the clip;
    // scaled, it is unpacked whole for as long as it is drawn so. Stretched by nearest pixels over a resized
    // window, it goes straight into the window's pixels where it can, in one pass.
    void drawPacked(const Raster& raster, const SDL_FRect& dest, double opacity, bool nearest) {
        const PackedPixels& packed = *raster.packed;
        const bool scaled = std::abs(dest.w - static_cast<float>(raster.width)) >= 0.5f ||
                            std::abs(dest.h - static_cast<float>(raster.height)) >= 0.5f;
        SDL_Surface* const window = windowPixels();
        const auto alpha = static_cast<unsigned>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
        if (scaled && !(nearest && window)) {
            SDL_Texture* whole = unpackedWhole(raster);
            if (!whole) return;
            SDL_SetTextureScaleMode(whole, nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            setOpacity(whole, raster, opacity);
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
        setOpacity(band, raster, opacity);
        for (int top = area.y; top < area.y + area.h; top += bandRows) {
            const SDL_Rect part{0, 0, area.w, std::min(bandRows, area.y + area.h - top)};
            void* pixels = nullptr;
            int pitch = 0;
            // Locking waits for the copies of the band still queued.
            if (SDL_LockTexture(band, &part, &pixels, &pitch) != 0) return;
            packed.unpack(area.x - x, top - y, part.w, part.h, static_cast<std::uint32_t*>(pixels),
                          pitch / 4);
            SDL_UnlockTexture(band);
            const SDL_Rect to{area.x, top, part.w, part.h};
            SDL_RenderCopy(renderer_, band, &part, &to);
        }
    }

    // The window's own pixels when SDL's software renderer draws straight into them, as 32-bit words with
    // the colours where packed art has them (and the art's alpha is straight); else nothing.
    SDL_Surface* windowPixels() {
        if (cache_.premultiplied || SDL_GetRenderTarget(renderer_)) return nullptr;
        SDL_Window* window = SDL_RenderGetWindow(renderer_);
        SDL_Surface* surface = cache_.targetPixels ? cache_.targetPixels
                               : window            ? SDL_GetWindowSurface(window)
                                                   : nullptr;
        if (!surface || SDL_MUSTLOCK(surface) ||
            (surface->format->format != SDL_PIXELFORMAT_RGB888 &&
             surface->format->format != SDL_PIXELFORMAT_ARGB8888))
            return nullptr;
        return surface;
    }

    SDL_Texture* bandTexture(int width) {
        if (!cache_.band || cache_.bandWidth < width) {
            cache_.band.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                SDL_TEXTUREACCESS_STREAMING, width, bandRows));
            cache_.bandWidth = cache_.band ? width : 0;
        }
        return cache_.band.get();
    }

    SDL_Texture* unpackedWhole(const Raster& raster) {
        Renderer::Cache::Unpacked& slot = cache_.unpacked[raster.packed.get()];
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
        raster.packed->unpack(0, 0, raster.width, raster.height, static_cast<std::uint32_t*>(pixels),
                              pitch / 4);
        SDL_UnlockTexture(slot.texture.get());
        return slot.texture.get();
    }

    std::optional<Raster> rasterize(const std::string& file, int width, int height,
                                    std::optional<Raster> reuse = std::nullopt) {
        const auto bytes = assets_.bytes(file);
        std::optional<Raster> raster;
        if (!bytes)
            SDL_SetError("the file cannot be read");
        else if (cache_.packs) {
            if (std::optional<RasterPixels> drawn =
                    drawSvgPacked(svgFonts_, *bytes, width, height, cache_.premultiplied))
                raster = Raster{.texture = {},
                                .width = width,
                                .height = height,
                                .premultiplied = drawn->premultiplied,
                                .opaque = drawn->opaque,
                                .packed = drawn->packed};
        } else
            raster = rasterizeSvg(renderer_, svgFonts_, *bytes, width, height, std::move(reuse));
        if (!raster)
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "cannot draw %s at %d x %d: %s", file.c_str(), width,
                        height, SDL_GetError());
        return raster;
    }

    // Pixels drawn ahead, put into a raster's texture of their size.
    static bool refill(Raster& raster, const RasterPixels& drawn) {
        if (raster.packed) {
            if (raster.width != drawn.width || raster.height != drawn.height) return false;
            raster = drawn.packed ? Raster{.texture = {},
                                           .width = drawn.width,
                                           .height = drawn.height,
                                           .premultiplied = drawn.premultiplied,
                                           .opaque = drawn.opaque,
                                           .packed = drawn.packed}
                                  : packRaster(drawn);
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

    const Font* fontFor(int size, bool bold) {
        const std::pair key{size, bold};
        auto it = cache_.fonts.find(key);
        if (it == cache_.fonts.end()) {
            if (cache_.fonts.size() >= maxOpenFonts) cache_.fonts.clear();
            it = cache_.fonts.emplace(key, open(bold ? fonts_.bold : fonts_.regular, size)).first;
        }
        return it->second.face ? &it->second : nullptr;
    }

    static Font open(const std::string& file, int size) {
        Font font{.face = std::unique_ptr<TTF_Font, CloseFont>(TTF_OpenFont(file.c_str(), size))};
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

    std::optional<Raster> write(const Font& font, const std::string& content, const std::string& colour) {
        std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
            TTF_RenderUTF8_Blended(font.face.get(), content.c_str(), parseColour(colour)), &SDL_FreeSurface);
        Raster raster;
        if (surface && cache_.packs && surface->format->format == SDL_PIXELFORMAT_ARGB8888 &&
            SDL_LockSurface(surface.get()) == 0) {
            // Kept packed as the art is: no texture, so it outlives the SDL renderer.
            raster = {.texture = {},
                      .width = surface->w,
                      .height = surface->h,
                      .premultiplied = false,
                      .opaque = false,
                      .packed = std::make_shared<const PackedPixels>(
                          static_cast<const std::uint32_t*>(surface->pixels), surface->w, surface->h,
                          surface->pitch / 4)};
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
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "cannot write \"%s\": %s", content.c_str(),
                        SDL_GetError());
            return std::nullopt;
        }
        SDL_SetTextureBlendMode(raster.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(raster.texture.get(), SDL_ScaleModeLinear);
        return raster;
    }

    SDL_Renderer* renderer_;
    Renderer::Cache& cache_;
    AssetStore& assets_;
    const FontFiles& fonts_;
    const SvgFonts& svgFonts_;
    double scale_;
    int offsetX_;
    int offsetY_;
    const Renderer::Pass& pass_;
};

// Front-end art, drawn among the game's top-level controls by its z.
struct Piece {
    const LayoutEntry* entry;
    Box box;
    std::string text{};
};

Box unite(const Box& a, const Box& b) {
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

// The focus frame round the chosen wheel's column (its step buttons and its window) and the house
// advertisement, as the layer asks for them.
std::vector<Piece> frontEndPieces(const Layout& layout, const LevelCatalogue& catalogue,
                                  const std::string& screen, const FrontEndLayer& layer) {
    std::vector<Piece> pieces;
    const auto* level = catalogue.levelByLabel(screen);
    const LayoutEntry* focus = layout.frontEnd("wheelFocus");
    if (focus && level && layer.focusedWheel >= 1 && layer.focusedWheel <= level->wheelCount) {
        const std::string suffix = level->wheelCount == 1 ? "" : std::to_string(layer.focusedWheel);
        std::optional<Box> column;
        for (const char* part : {"/buttonNumber", "/codeDecimal", "/buttonNumberPrevious"}) {
            if (const auto place =
                    layout.place(catalogue, screen, std::string(level->pictureKey) + part + suffix))
                column = column ? unite(*column, place->entry->box) : place->entry->box;
        }
        if (column)
            pieces.push_back({focus,
                              {column->x - focusMargin + static_cast<int>(std::lround(layer.lockShift)),
                               column->y - focusMargin, column->width + 2 * focusMargin,
                               column->height + 2 * focusMargin}});
    }
    if (layer.houseAdShown) {
        // The close button waits for its countdown, as the hint does.
        const bool closable = layer.houseAdCountdown <= 0;
        for (const char* name :
             {"houseAd", "houseAd/getFullEdition", closable ? "houseAd/close" : "houseAd/countdown"})
            if (const LayoutEntry* e = layout.frontEnd(name))
                pieces.push_back({e, e->box, closable ? "" : std::to_string(layer.houseAdCountdown)});
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.entry->z < b.entry->z; });
    return pieces;
}

// The button under the mouse stands out a little, grown from its centre.
Effect lifted(const Box& box) {
    Effect effect;
    effect.scale = 1.06;
    effect.shiftX = (box.x + box.width / 2.0) * (1.0 - effect.scale);
    effect.shiftY = (box.y + box.height / 2.0) * (1.0 - effect.scale);
    return effect;
}

const std::string& heldText(const FrontEndLayer& layer, const Control& control) {
    if (layer.heldTexts) {
        const std::string path = control.path();
        for (const auto& [held, text] : *layer.heldTexts)
            if (held == path) return text;
    }
    return control.text();
}

// The keyboard's focus: a thick sun-coloured frame with an ink edge round the button, moved with it.
void drawFocusFrame(SDL_Renderer* renderer, const Box& box, const Effect& effect, double scale, int offsetX,
                    int offsetY) {
    const auto at = [&](double design, int offset, double shift) {
        return static_cast<float>(offset + (effect.scale * design + shift) * scale);
    };
    const float x0 = at(box.x - buttonFocusMargin, offsetX, effect.shiftX);
    const float y0 = at(box.y - buttonFocusMargin, offsetY, effect.shiftY);
    const float x1 = at(box.x + box.width + buttonFocusMargin, offsetX, effect.shiftX);
    const float y1 = at(box.y + box.height + buttonFocusMargin, offsetY, effect.shiftY);
    const auto ring = [&](float inset, float thick, SDL_Color colour) {
        setDrawColour(renderer, colour);
        const SDL_FRect sides[] = {{x0 + inset, y0 + inset, x1 - x0 - 2 * inset, thick},
                                   {x0 + inset, y1 - inset - thick, x1 - x0 - 2 * inset, thick},
                                   {x0 + inset, y0 + inset, thick, y1 - y0 - 2 * inset},
                                   {x1 - inset - thick, y0 + inset, thick, y1 - y0 - 2 * inset}};
        SDL_RenderFillRectsF(renderer, sides, 4);
    };
    const auto px = static_cast<float>(std::max(1.0, scale));
    ring(0, 10 * px, focusInk);
    ring(3 * px, 5 * px, focusSun);
}

// The end screen's confetti at `t` (0..1 through its fall).
void drawConfetti(SDL_Renderer* renderer, double t, double scale, int offsetX, int offsetY) {
    for (const frontend::ConfettiPiece& p : frontend::confettiAt(t)) {
        const SDL_Color c{static_cast<Uint8>(p.rgb >> 16), static_cast<Uint8>(p.rgb >> 8),
                          static_cast<Uint8>(p.rgb), static_cast<Uint8>(std::lround(255 * p.opacity))};
        setDrawColour(renderer, c);
        const SDL_FRect piece{static_cast<float>(offsetX + p.x * scale),
                              static_cast<float>(offsetY + p.y * scale), static_cast<float>(p.width * scale),
                              static_cast<float>(p.height * scale)};
        SDL_RenderFillRectF(renderer, &piece);
    }
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, const Layout& layout, const LevelCatalogue& catalogue,
                   AssetStore& assets, FontFiles fonts, const SvgFonts& svgFonts)
    : renderer_(renderer),
      layout_(layout),
      catalogue_(catalogue),
      assets_(assets),
      fonts_(std::move(fonts)),
      svgFonts_(svgFonts),
      cache_(std::make_unique<Cache>()) {
    premultiplied_ = desktop::blendsPremultiplied(renderer);
    SDL_RendererInfo info;
    cache_->packs = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    cache_->premultiplied = premultiplied_;
    if (TTF_Init() != 0)
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "no text can be drawn: %s", SDL_GetError());
}

Renderer::~Renderer() {
    cache_.reset();  // the fonts close before SDL_ttf goes
    TTF_Quit();
}

void Renderer::setOutputSize(int pixelWidth, int pixelHeight) {
    if (pixelWidth != outputWidth_ || pixelHeight != outputHeight_) cache_->shown.reset();
    outputWidth_ = pixelWidth;
    outputHeight_ = pixelHeight;
    const size_t windowBytes =
        std::max(static_cast<size_t>(pixelWidth) * pixelHeight * 4, size_t{designWidth} * designHeight * 4);
    // Packed, a screen's art takes a twentieth to a fortieth of its pixels: half a window's worth keeps the
    // screen on show and those one step away many times over, and no more than that piles up over a game.
    cache_->art.setMaxBytes(cache_->packs ? windowBytes / packedShareOfAWindow
                                          : windowBytes * cachedWindowsOfPixels);
    const double scale = letterbox(pixelWidth, pixelHeight).scale;
    if (scale == cache_->scale) return;
    cache_->scale = scale;
    cache_->animationFrame.reset();
    cache_->nextAnimationFrame.reset();
    // Text and faces are kept by their size in pixels, which a small change of scale often leaves as it was;
    // those of sizes no longer drawn give way in the caches' turn.
    cache_->stretchOldArt = true;
}

void Renderer::dropCaches() {
    cache_->shown.reset();
    snapshot_.reset();
    cache_->art.clear();
    cache_->animationFrame.reset();
    cache_->nextAnimationFrame.reset();
    cache_->text.clear();
    cache_->textPlaces.clear();
    cache_->fonts.clear();
}

void Renderer::openFontsAhead() {
    const View view = letterbox(outputWidth_, outputHeight_);
    if (view.scale <= 0) return;
    Painter painter(renderer_, *cache_, assets_, fonts_, svgFonts_, view.scale, view.design.x, view.design.y,
                    {.record = nullptr, .draw = false, .clip = std::nullopt, .missing = nullptr});
    for (const Layout::Section& section : layout_.sections())
        for (const LayoutEntry& entry : section.entries)
            if (entry.text) painter.openFont(*entry.text);
}

void Renderer::releaseTextures() {
    // The snapshot a lock opens over is read back and put into a texture of the next renderer.
    keptSnapshot_.reset();
    int width = 0, height = 0;
    if (snapshot_ && SDL_QueryTexture(snapshot_.get(), nullptr, nullptr, &width, &height) == 0) {
        KeptSnapshot kept{width, height, std::vector<std::uint32_t>(static_cast<size_t>(width) * height)};
        SDL_Texture* const previous = SDL_GetRenderTarget(renderer_);
        if (SDL_SetRenderTarget(renderer_, snapshot_.get()) == 0 &&
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, kept.pixels.data(),
                                 width * 4) == 0)
            keptSnapshot_ = std::move(kept);
        SDL_SetRenderTarget(renderer_, previous);
    }
    snapshot_.reset();
    cache_->art.dropTextured();
    cache_->text.dropTextured();
    cache_->band.reset();
    cache_->bandWidth = 0;
    cache_->unpacked.clear();
    if (cache_->animationFrame && cache_->animationFrame->second && cache_->animationFrame->second->texture)
        cache_->animationFrame.reset();
    cache_->shown.reset();
}

void Renderer::useSdlRenderer(SDL_Renderer* renderer, SDL_Surface* pixels) {
    renderer_ = renderer;
    cache_->targetPixels = pixels;
    if (keptSnapshot_) {
        snapshot_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                          keptSnapshot_->width, keptSnapshot_->height));
        if (snapshot_ && SDL_UpdateTexture(snapshot_.get(), nullptr, keptSnapshot_->pixels.data(),
                                           keptSnapshot_->width * 4) != 0)
            snapshot_.reset();
        keptSnapshot_.reset();
    }
}

std::optional<SDL_Point> Renderer::toDesign(double pixelX, double pixelY) const {
    const View view = letterbox(outputWidth_, outputHeight_);
    if (view.scale <= 0) return std::nullopt;
    const SDL_Rect& d = view.design;
    if (pixelX < d.x || pixelY < d.y || pixelX >= d.x + d.w || pixelY >= d.y + d.h) return std::nullopt;
    // The design space's pixels are rounded to whole ones, so its last pixel may reach just past 720 x 1280.
    const double x = std::min(std::floor((pixelX - d.x) / view.scale), designWidth - 1.0);
    const double y = std::min(std::floor((pixelY - d.y) / view.scale), designHeight - 1.0);
    return SDL_Point{static_cast<int>(x), static_cast<int>(y)};
}

SDL_FPoint Renderer::toPixel(double designX, double designY) const {
    const View view = letterbox(outputWidth_, outputHeight_);
    return {static_cast<float>(view.design.x + designX * view.scale),
            static_cast<float>(view.design.y + designY * view.scale)};
}

SDL_Rect Renderer::draw(const Stage& stage, const FrontEndLayer& layer) {
    setDrawColour(renderer_, barColour);
    const View view = letterbox(outputWidth_, outputHeight_);
    if (view.scale <= 0) {
        SDL_RenderClear(renderer_);
        cache_->shown.reset();
        return {0, 0, outputWidth_, outputHeight_};
    }
    const SDL_Rect& d = view.design;
    const SDL_Rect whole{0, 0, outputWidth_, outputHeight_};
    if (layer.opening && snapshot_) {
        // The solved level's snapshot with the lock opening over it, drawn whole.
        SDL_RenderClear(renderer_);
        drawOpening(layer, view.scale, d.x, d.y);
        cache_->shown.reset();
        return whole;
    }
    const bool sharpening = cache_->stretched;
    cache_->animationSeen = false;
    for (auto& [of, slot] : cache_->unpacked) slot.used = false;
    const std::uint64_t start = cache_->art.mark(), textStart = cache_->text.mark();
    cache_->stretched = false;
    SDL_Rect changed = whole;
    if (cache_->partialFrames) {
        // Note the pieces first; then draw only where they differ from the frame on show.
        std::vector<Drawn> pieces;
        drawFrame(stage, layer, view.scale, d.x, d.y,
                  {.record = &pieces, .draw = false, .clip = std::nullopt, .missing = nullptr});
        if (cache_->shown) {
            changed = changedArea(*cache_->shown, pieces);
            SDL_IntersectRect(&changed, &d, &changed);
        }
        cache_->shown = std::move(pieces);
    }
    if (changed.w > 0 && changed.h > 0) {
        if (changed.w == whole.w && changed.h == whole.h) {
            // The bars round the design space; the frame covers the rest.
            const SDL_Rect bars[] = {{0, 0, outputWidth_, d.y},
                                     {0, d.y + d.h, outputWidth_, outputHeight_ - d.y - d.h},
                                     {0, d.y, d.x, d.h},
                                     {d.x + d.w, d.y, outputWidth_ - d.x - d.w, d.h}};
            for (const SDL_Rect& bar : bars)
                if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
        }
        drawFrame(stage, layer, view.scale, d.x, d.y,
                  {.record = nullptr, .draw = true, .clip = changed, .missing = nullptr});
    }
    cache_->stretchOldArt = false;
    // The first sharp frame after a resize: the art of the old size has had its day.
    if (sharpening && !cache_->stretched) {
        cache_->art.dropUnusedSince(start);
        cache_->text.dropUnusedSince(textStart);
    }
    std::erase_if(cache_->unpacked, [](const auto& slot) { return !slot.second.used; });
    if (!cache_->animationSeen) {
        // The animation is over: its picture and the memory its next one would be drawn into go.
        cache_->animationFrame.reset();
        cache_->nextAnimationFrame.reset();
        cache_->awaitedFrame.reset();
        cache_->spareFramePixels = std::vector<std::uint32_t>();  // its memory too, not just its pixels
    }
    return changed.w > 0 && changed.h > 0 ? changed : SDL_Rect{0, 0, 0, 0};
}

bool Renderer::packsArt() const {
    return cache_->packs;
}

void Renderer::setPartialFrames(bool partial) {
    cache_->partialFrames = partial;
    cache_->shown.reset();
}

void Renderer::forgetShownFrame() {
    cache_->shown.reset();
}

std::vector<Renderer::ArtNeed> Renderer::missingArt(const Stage& stage, const FrontEndLayer& layer) {
    const View view = letterbox(outputWidth_, outputHeight_);
    std::vector<ArtNeed> missing;
    if (view.scale <= 0) return missing;
    drawFrame(stage, layer, view.scale, view.design.x, view.design.y,
              {.record = nullptr, .draw = false, .clip = std::nullopt, .missing = &missing});
    std::vector<ArtNeed> once;
    for (ArtNeed& need : missing)
        if (std::find(once.begin(), once.end(), need) == once.end()) once.push_back(std::move(need));
    return once;
}

void Renderer::adopt(const ArtNeed& need, const RasterPixels& pixels) {
    const View view = letterbox(outputWidth_, outputHeight_);
    if (view.scale != cache_->scale) return;
    if (cache_->packs) {
        cache_->art.put({need.file, need.width, need.height},
                        pixels.packed ? Raster{.texture = {},
                                               .width = pixels.width,
                                               .height = pixels.height,
                                               .premultiplied = pixels.premultiplied,
                                               .opaque = pixels.opaque,
                                               .packed = pixels.packed}
                                      : packRaster(pixels));
    } else if (std::optional<Raster> raster = rasterFromPixels(renderer_, pixels)) {
        cache_->art.put({need.file, need.width, need.height}, std::move(*raster));
    }
}

std::optional<Renderer::ArtNeed> Renderer::nextAnimationFrame(const Stage& stage) const {
    const View view = letterbox(outputWidth_, outputHeight_);
    if (view.scale <= 0) return std::nullopt;
    for (const DrawItem& item : drawList(stage, layout_, catalogue_)) {
        const Control& c = *item.control;
        if (item.place.entry->frames <= 0 || !c.playing()) continue;
        const std::string now = item.place.artForFrame(c.currentFrame(), c.frameCount());
        for (int frame = c.currentFrame() + 1; frame <= c.frameCount(); ++frame) {
            std::string next = item.place.artForFrame(frame, c.frameCount());
            if (next == now) continue;
            const Box& box = item.place.entry->box;
            return ArtNeed{std::move(next), static_cast<int>(std::lround(box.width * view.scale)),
                           static_cast<int>(std::lround(box.height * view.scale))};
        }
    }
    return std::nullopt;
}

std::vector<std::uint32_t> Renderer::takeSpareFramePixels() {
    return std::move(cache_->spareFramePixels);
}

void Renderer::awaitAnimationFrame(std::optional<ArtNeed> need) {
    if (need)
        cache_->awaitedFrame.emplace(need->file, need->width, need->height);
    else
        cache_->awaitedFrame.reset();
}

std::optional<Renderer::ArtNeed> Renderer::animationStart(const Stage& stage) const {
    const View view = letterbox(outputWidth_, outputHeight_);
    if (view.scale <= 0) return std::nullopt;
    // Its controls are looked at shown or not: the screen shows the animation once it is entered.
    for (const Control* c : stage.topLevelControls()) {
        const auto place = layout_.place(catalogue_, stage.screen(), c->path());
        if (!place || place->entry->frames <= 0 || place->art.empty()) continue;
        const Box& box = place->entry->box;
        return ArtNeed{place->artForFrame(1, std::max(1, c->frameCount())),
                       static_cast<int>(std::lround(box.width * view.scale)),
                       static_cast<int>(std::lround(box.height * view.scale))};
    }
    return std::nullopt;
}

void Renderer::adoptAnimationFrame(const ArtNeed& need, RasterPixels pixels) {
    const std::tuple key{need.file, need.width, need.height};
    if (cache_->awaitedFrame == key) cache_->awaitedFrame.reset();
    cache_->nextAnimationFrame.emplace(key, std::move(pixels));
}

bool Renderer::wantsSharperFrame() const {
    return cache_->stretched;
}

bool Renderer::saveShot(const Stage& stage, const FrontEndLayer& layer, const std::string& pngFile) {
    SDL_RWops* png = SDL_RWFromFile(pngFile.c_str(), "wb");
    return png && saveShot(stage, layer, png);
}

bool Renderer::saveShot(const Stage& stage, const FrontEndLayer& layer, SDL_RWops* png) {
    // Whatever happens below, the stream is closed once.
    std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)> out(png, &SDL_RWclose);
    const Raster::Texture target(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_TARGET, designWidth, designHeight));
    if (!target) return false;
    SDL_Texture* const previous = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, target.get()) != 0) return false;
    setDrawColour(renderer_, barColour);
    SDL_RenderClear(renderer_);
    if (layer.opening && snapshot_) {
        drawOpening(layer, 1.0, 0, 0);
    } else {
        const bool stretch = std::exchange(cache_->stretchOldArt, false);
        drawFrame(stage, layer, 1.0, 0, 0, {});
        cache_->stretchOldArt = stretch;
    }
    std::vector<std::uint32_t> pixels(static_cast<size_t>(designWidth) * designHeight);
    const int pitch = designWidth * 4;
    const bool read =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), pitch) == 0;
    SDL_SetRenderTarget(renderer_, previous);
    if (!read) return false;
    // Cairo writes the PNG: SDL's own image library would load a dozen more libraries at every start.
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> shot(
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                            CAIRO_FORMAT_RGB24, designWidth, designHeight, pitch),
        &cairo_surface_destroy);
    const auto write = [](void* stream, const unsigned char* data, unsigned int length) {
        return SDL_RWwrite(static_cast<SDL_RWops*>(stream), data, 1, length) == length
                   ? CAIRO_STATUS_SUCCESS
                   : CAIRO_STATUS_WRITE_ERROR;
    };
    return cairo_surface_write_to_png_stream(shot.get(), write, out.get()) == CAIRO_STATUS_SUCCESS &&
           SDL_RWclose(out.release()) == 0;
}

void Renderer::drawFrame(const Stage& stage, const FrontEndLayer& layer, double scale, int offsetX,
                         int offsetY, const Pass& pass) {
    const SDL_Rect design = designRect(scale, offsetX, offsetY);
    SDL_Rect clip = design;
    if (pass.clip) SDL_IntersectRect(&design, &*pass.clip, &clip);
    if (pass.draw) SDL_RenderSetClipRect(renderer_, &clip);
    Painter paint(renderer_, *cache_, assets_, fonts_, svgFonts_, scale, offsetX, offsetY, pass);
    const auto background = layout_.background(catalogue_, stage.screen());
    const bool covered = background && background->entry->box.x <= 0 && background->entry->box.y <= 0 &&
                         background->entry->box.width >= designWidth &&
                         background->entry->box.height >= designHeight &&
                         paint.opaque(background->art, background->entry->box);
    if (!covered) paint.fill(design, paperColour);
    if (background) paint.art(background->art, background->entry->box, {});

    // The front end's own art goes among the top-level controls by its z.
    const std::vector<Piece> pieces = frontEndPieces(layout_, catalogue_, stage.screen(), layer);
    size_t nextPiece = 0;
    const auto drawPiecesBelow = [&](int z) {
        for (; nextPiece < pieces.size() && pieces[nextPiece].entry->z < z; ++nextPiece) {
            const Piece& piece = pieces[nextPiece];
            if (!piece.entry->art.empty()) paint.art(piece.entry->art, piece.box, {});
            if (piece.entry->text) paint.text(*piece.entry->text, piece.box, piece.text, {});
            if (piece.entry->path == layer.focusedButton)
                drawFocusFrame(renderer_, piece.box, {}, scale, offsetX, offsetY);
        }
    };
    const auto* level = catalogue_.levelByLabel(stage.screen());

    frontend::FrameEffects effects;
    for (const DrawItem& item : drawList(stage, layout_, catalogue_)) {
        const Control& control = *item.control;
        const LayoutEntry& entry = *item.place.entry;
        if (!control.parent()) drawPiecesBelow(entry.z);
        Effect own = ownEffect(entry, control);
        if (level && layer.lockShift != 0.0 && isLockPart(control, *level)) own.shiftX += layer.lockShift;
        if (control.path() == layer.hoveredButton) own = lifted(entry.box);
        const Effect effect = effects.drawnWith(control, own);
        if (!item.place.art.empty())
            paint.art(item.place.artForFrame(control.currentFrame(), control.frameCount()), entry.box, effect,
                      control.scaleX(), entry.frames > 0);
        if (entry.text) paint.text(*entry.text, entry.box, heldText(layer, control), effect);
        if (control.path() == layer.focusedButton) {
            paint.mark("focus frame " + layer.focusedButton, design);
            if (pass.draw) drawFocusFrame(renderer_, entry.box, effect, scale, offsetX, offsetY);
        }
    }
    if (layer.confetti && stage.screen() == "TheEnd") {
        paint.mark("confetti " + std::to_string(*layer.confetti), design);
        if (pass.draw) drawConfetti(renderer_, *layer.confetti, scale, offsetX, offsetY);
    }
    drawPiecesBelow(INT_MAX);
    drawOverlays(layer, scale, offsetX, offsetY, pass);
    if (pass.draw) SDL_RenderSetClipRect(renderer_, nullptr);
}

void Renderer::keepSnapshot(const Stage& stage, const FrontEndLayer& layer) {
    const View view = letterbox(outputWidth_, outputHeight_);
    if (view.scale <= 0) return;
    snapshot_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      view.design.w, view.design.h));
    if (!snapshot_) return;
    SDL_Texture* const previous = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, snapshot_.get()) != 0) {
        snapshot_.reset();
        return;
    }
    FrontEndLayer still = layer;
    still.opening.reset();
    still.notice.clear();
    drawFrame(stage, still, view.scale, 0, 0, {});
    SDL_SetRenderTarget(renderer_, previous);
}

void Renderer::dropSnapshot() {
    snapshot_.reset();
}

// The solved level as it was when its code was right, its wheels lighting up and its padlock's shackle
// springing up.
void Renderer::drawOpening(const FrontEndLayer& layer, double scale, int offsetX, int offsetY) {
    const Pass whole{};
    const SDL_Rect design = designRect(scale, offsetX, offsetY);
    SDL_RenderSetClipRect(renderer_, &design);
    SDL_RenderCopy(renderer_, snapshot_.get(), nullptr, &design);
    Painter paint(renderer_, *cache_, assets_, fonts_, svgFonts_, scale, offsetX, offsetY, whole);
    const double t = layer.opening.value_or(1.0);
    const double lit = std::min(1.0, t * 3.0);  // the light comes on in the first third
    const LevelSpec* level = catalogue_.levelByNumber(layer.openedLevel);
    const std::string screen = "L" + std::to_string(layer.openedLevel);
    if (level) {
        if (const LayoutEntry* glow = layout_.frontEnd("lockOpenWheel")) {
            for (int w = 1; w <= level->wheelCount; ++w) {
                const std::string suffix = level->wheelCount == 1 ? "" : std::to_string(w);
                if (const auto place = layout_.place(
                        catalogue_, screen, std::string(level->pictureKey) + "/codeDecimal" + suffix))
                    paint.art(glow->art, place->entry->box, {.opacity = lit});
            }
        }
    }
    // The shackle rises fast and settles: an ease out over the first half.
    const double rise = 1.0 - std::pow(1.0 - std::min(1.0, t * 2.0), 3.0);
    if (const LayoutEntry* shackle = layout_.frontEnd("lockOpenShackle")) {
        Box box = shackle->box;
        box.y -= static_cast<int>(std::lround(rise * 24.0));
        paint.art(shackle->art, box, {.opacity = lit});
    }
    if (const LayoutEntry* body = layout_.frontEnd("lockOpenBody"))
        paint.art(body->art, body->box, {.opacity = lit});
    drawOverlays(layer, scale, offsetX, offsetY, whole);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

// A notice for the player, over everything.
void Renderer::drawOverlays(const FrontEndLayer& layer, double scale, int offsetX, int offsetY,
                            const Pass& pass) {
    if (layer.notice.empty()) return;
    const LayoutEntry* notice = layout_.frontEnd("notice");
    if (!notice) return;
    Painter paint(renderer_, *cache_, assets_, fonts_, svgFonts_, scale, offsetX, offsetY, pass);
    if (!notice->art.empty()) paint.art(notice->art, notice->box, {});
    if (notice->text) paint.text(*notice->text, notice->box, layer.notice, {});
}

}  // namespace pictolock::desktop
