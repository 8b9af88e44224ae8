// Paints with an SDL renderer: rasters in textures or packed, text written with SDL_ttf, plain rectangles
// and the keyboard's frame, and makes the rasters it paints (SVG art, lines of text).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "desktop/asset_store.h"
#include "desktop/plain_file.h"
#include "desktop/svg_paint.h"
#include "desktop/svg_raster.h"

namespace pictolock::desktop {

struct FontFiles {
    std::string regular;  // DejaVu Sans
    std::string bold;     // DejaVu Sans Bold
};

// How many threads a picture the player is waiting for is cut up for: the processors this program may run
// on, at most four.
int rasterThreads();

// One face of the text's font at one pixel size.
struct Font {
    struct Close {
        void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
    };
    std::unique_ptr<TTF_Font, Close> face;
    int ascent = 0;     // from the top of a written line down to its baseline
    int capHeight = 0;  // how far capitals and digits rise above the baseline
};

// While it lives, the SDL renderer draws into `target`; the target it had comes back after.
class RenderTarget {
public:
    RenderTarget(SDL_Renderer* renderer, SDL_Texture* target)
        : renderer_(renderer),
          previous_(SDL_GetRenderTarget(renderer)),
          set_(SDL_SetRenderTarget(renderer, target) == 0) {}
    ~RenderTarget() { SDL_SetRenderTarget(renderer_, previous_); }
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    bool set() const { return set_; }

private:
    SDL_Renderer* renderer_;
    SDL_Texture* previous_;
    bool set_;
};

class SdlPainter {
public:
    SdlPainter(SDL_Renderer* renderer, AssetStore& assets, FontFiles fonts, const SvgFonts& svgFonts);
    ~SdlPainter();
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    SDL_Renderer* sdl() const { return renderer_; }
    // Paints with `renderer` from now on; `pixels` is the surface it draws into (nothing: the window's own).
    void useSdlRenderer(SDL_Renderer* renderer, SDL_Surface* pixels);
    // Whether rasters are kept packed (SDL's software renderer), not in textures.
    bool packs() const { return packs_; }
    // Whether rasters hold premultiplied colours.
    bool premultiplied() const { return premultiplied_; }

    // The art file at exactly `width` x `height` pixels, kept the way this painter keeps rasters; `reuse`
    // lends the texture of a picture drawn before at that size. Nothing (and a line in the log) when it
    // cannot be drawn.
    std::optional<Raster> rasterize(const std::string& file, int width, int height,
                                    std::optional<Raster> reuse = std::nullopt);
    // Pixels drawn off the loop, kept the way this painter keeps rasters.
    std::optional<Raster> rasterOf(const RasterPixels& drawn) const;
    // Pixels drawn ahead, put into a raster of their size made before; false when they do not fit it.
    static bool refill(Raster& raster, const RasterPixels& drawn);

    // The face for text of `size` pixels, opened the first time it is asked for; nothing when it cannot be.
    const Font* font(int size, bool bold);
    // One line of text in `colour` ("#RRGGBB") with straight alpha.
    std::optional<Raster> write(const Font& font, const std::string& content, const std::string& colour);
    void closeFonts() { fonts_.clear(); }

    // The raster over `dest` (pixels) at `opacity`; `nearest` scales it by the nearest pixel (quick, for a
    // frame only), else smoothly.
    void blit(const Raster& raster, const SDL_FRect& dest, double opacity, bool nearest);
    // A plain rectangle of 0xRRGGBB at `opacity`.
    void fill(const SDL_FRect& at, std::uint32_t rgb, double opacity = 1.0);
    void fill(const SDL_Rect& at, std::uint32_t rgb);
    // The keyboard's frame with its outer edge on `outer`; `unit` is a design pixel's size in pixels.
    void focusFrame(const SDL_FRect& outer, double unit);
    // The whole texture over `dest`.
    void copy(SDL_Texture* texture, const SDL_Rect& dest);
    // Every pixel of the target in 0xRRGGBB.
    void clear(std::uint32_t rgb);
    // Paints only inside `clip` from now on; nothing: everywhere.
    void clipTo(const SDL_Rect* clip);

    // A frame begins and ends: packed art drawn scaled by the last frame and not by this one lets go of its
    // unpacked texture.
    void beginFrame();
    void endFrame();
    // Lets go of every texture of the painter's own (the SDL renderer is about to go).
    void releaseTextures();

private:
    void drawPacked(const Raster& raster, const SDL_FRect& dest, double opacity, bool nearest);
    // Whether `raster`'s pixels must be made straight for SDL to blend them, and how SDL is to blend them.
    bool straightens(const Raster& raster) const;
    Raster blendedAs(const Raster& raster) const;
    SDL_Surface* windowPixels();
    SDL_Texture* bandTexture(int width);
    SDL_Texture* unpackedWhole(const Raster& raster);

    SDL_Renderer* renderer_;
    AssetStore& assets_;
    FontFiles fontFiles_;
    const SvgFonts& svgFonts_;  // what the art's text is drawn in
    bool packs_ = false;
    bool premultiplied_ = true;
    SDL_Surface* targetPixels_ = nullptr;  // what a software renderer not on the window draws into
    // Packed art is drawn through this texture a band of rows at a time.
    Raster::Texture band_;
    int bandWidth_ = 0;
    // Packed art drawn scaled (popping up, lifted under the mouse, stretched after a resize) is unpacked
    // whole into a texture of its own while it is drawn so; one that a frame did not use goes after it.
    struct Unpacked {
        std::shared_ptr<const PackedPixels> of;
        Raster::Texture texture;
        bool used = false;
    };
    std::map<const PackedPixels*, Unpacked> unpacked_;
    // Each font file mapped once, for as long as faces read from it: they go first.
    std::map<std::string, MappedFile> mappedFonts_;
    std::map<std::pair<int, bool>, Font> fonts_;  // pixel size, bold
};

}  // namespace pictolock::desktop
