// Draws the control model into the window with the layout's boxes and the shipped art, sharp at any scale.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/layout.h"
#include "desktop/asset_store.h"
#include "frontend/draw_list.h"
#include "ui/control_model.h"

namespace pictolock::desktop {

struct RasterPixels;

// What the front end draws over the game on its own.
struct FrontEndLayer {
    int focusedWheel = 0;       // the wheel the keyboard player has chosen, 1..4; 0 for none
    bool houseAdShown = false;  // the full-screen house advertisement with its close button

    bool operator==(const FrontEndLayer&) const = default;
};

struct FontFiles {
    std::string regular;  // DejaVu Sans
    std::string bold;     // DejaVu Sans Bold
};

class Renderer {
public:
    Renderer(SDL_Renderer* renderer, const Layout& layout, const LevelCatalogue& catalogue,
             AssetStore& assets, FontFiles fonts);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The drawable size of the window in real pixels (HiDPI included). After a change of scale the next frame
    // shows the art rastered for the old size stretched to the new one, at once, and the frame after it
    // rasters everything afresh at the new size (and lets the old rasters go).
    void setOutputSize(int pixelWidth, int pixelHeight);

    // Art a screen needs that is not rastered yet, at the window's present scale.
    struct ArtNeed {
        std::string file;
        int width = 0;
        int height = 0;
        bool operator==(const ArtNeed&) const = default;
    };
    // The art `stage` would show with `layer` that is not rastered yet (text is not counted: it is quick).
    // The front end rasters it off the loop before the screen is shown, so no first frame is heavy.
    std::vector<ArtNeed> missingArt(const Stage& stage, const FrontEndLayer& layer);
    // Whether rasters are to hold premultiplied colours (drawSvgPixels' last argument).
    bool blendsPremultiplied() const { return premultiplied_; }
    // Takes art rastered off the loop into the cache (unless the window's scale has moved on meanwhile).
    void adopt(const ArtNeed& need, const RasterPixels& pixels);

    // The next picture of an animation drawn frame by frame that is on show, when it is another file; the
    // front end rasters it off the loop and hands it over before its turn.
    std::optional<ArtNeed> nextAnimationFrame(const Stage& stage) const;
    void adoptAnimationFrame(const ArtNeed& need, RasterPixels pixels);
    // The memory of the last picture handed over, to draw the next one into.
    std::vector<std::uint32_t> takeSpareFramePixels();

    // The last frame showed stretched art: draw another soon, sharp.
    bool wantsSharperFrame() const;

    // Forgets every raster and font, e.g. after the render device was reset and its textures were lost.
    void dropCaches();

    // The point of the design space under a pixel of the drawable area; nothing in the letterbox bars.
    std::optional<SDL_Point> toDesign(double pixelX, double pixelY) const;

    // One frame: background, every shown control (pictures, buttons, text fields, the loading bar's scale,
    // animations frame by frame, the overlay's pop and the shadow's fade), then the front end's layer.
    // Answers the area drawn: the whole output, or with partial frames only where this frame differs from the
    // one on show (empty when nothing does).
    SDL_Rect draw(const Stage& stage, const FrontEndLayer& layer);

    // For a target that keeps its pixels between frames (SDL's software renderer on the window's own
    // surface): each frame draws only the area where it differs from the last, so a tap that changes one
    // button costs that button. Off by default.
    void setPartialFrames(bool partial);
    // The pixels on show are lost (the window was exposed or made anew): the next frame draws everything.
    void forgetShownFrame();

    // The same frame drawn at the design size, 720 x 1280, saved as a PNG. Answers false when it cannot be.
    bool saveShot(const Stage& stage, const FrontEndLayer& layer, const std::string& pngFile);
    // The same into a stream opened by the caller, which this closes.
    bool saveShot(const Stage& stage, const FrontEndLayer& layer, SDL_RWops* png);

    struct Cache;  // rasters and text, by file/size and text/style
    struct Pass;   // what one pass over a frame does: note its pieces, draw them, or both

private:
    void drawFrame(const Stage& stage, const FrontEndLayer& layer, double scale, int offsetX, int offsetY,
                   const Pass& pass);

    SDL_Renderer* renderer_;
    const Layout& layout_;
    const LevelCatalogue& catalogue_;
    AssetStore& assets_;
    FontFiles fonts_;
    bool premultiplied_ = true;
    int outputWidth_ = designWidth;
    int outputHeight_ = designHeight;
    std::unique_ptr<Cache> cache_;
};

}  // namespace pictolock::desktop
