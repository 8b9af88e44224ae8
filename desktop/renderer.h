// Draws the control model into the window with the layout's boxes and the shipped art, sharp at any scale.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/layout.h"
#include "desktop/asset_store.h"
#include "desktop/svg_paint.h"
#include "frontend/draw_list.h"
#include "ui/control_model.h"

namespace pictolock::desktop {

using frontend::buttonAt;
using frontend::DrawItem;
using frontend::drawList;

struct RasterPixels;

// What the front end draws over the game on its own.
struct FrontEndLayer {
    int focusedWheel = 0;         // the wheel the keyboard player has chosen, 1..4; 0 for none
    bool houseAdShown = false;    // the full-screen house advertisement with its close button
    int houseAdCountdown = 0;     // seconds before the ad's close button appears; 0 when it is there
    std::string focusedButton{};  // the button the Tab key has reached, framed; empty for none
    std::string hoveredButton{};  // the button under the mouse, drawn lifted
    double lockShift = 0.0;       // how far the lock stands to the side as it shakes (design px)
    // Wheel texts drawn instead of the model's (the wrong code, held for the first moment of the shake).
    const std::vector<std::pair<std::string, std::string>>* heldTexts = nullptr;
    std::optional<double> opening{};   // 0..1 through a right code's opening, drawn over the solved level
    int openedLevel = 0;               // the solved level whose lock opens
    std::optional<double> confetti{};  // 0..1 through the end screen's confetti
    std::string notice{};              // a short line for the player over the game; empty for none

    bool operator==(const FrontEndLayer&) const = default;
};

struct FontFiles {
    std::string regular;  // DejaVu Sans
    std::string bold;     // DejaVu Sans Bold
};

class Renderer {
public:
    Renderer(SDL_Renderer* renderer, const Layout& layout, const LevelCatalogue& catalogue,
             AssetStore& assets, FontFiles fonts, const SvgFonts& svgFonts);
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
    // Whether art is kept packed: the front end then packs what it rasters off the loop there too.
    bool packsArt() const;
    // Takes art rastered off the loop into the cache (unless the window's scale has moved on meanwhile).
    void adopt(const ArtNeed& need, const RasterPixels& pixels);

    // The next picture of an animation drawn frame by frame that is on show, when it is another file; the
    // front end rasters it off the loop and hands it over before its turn.
    std::optional<ArtNeed> nextAnimationFrame(const Stage& stage) const;
    void adoptAnimationFrame(const ArtNeed& need, RasterPixels pixels);
    // The picture being drawn off the loop, which the animation waits for rather than drawing it itself;
    // nothing once that drawing has failed.
    void awaitAnimationFrame(std::optional<ArtNeed> need);
    // The first picture of the animation `stage` would show (played or not), to draw while the screen before
    // it is on show.
    std::optional<ArtNeed> animationStart(const Stage& stage) const;
    // Opens the faces of every text style of the layout at the window's present scale (a face takes a
    // fraction of a millisecond to open, which a screen's first frame should not spend).
    void openFontsAhead();
    // The memory of the last picture handed over, to draw the next one into.
    std::vector<std::uint32_t> takeSpareFramePixels();

    // The last frame showed stretched art: draw another soon, sharp.
    bool wantsSharperFrame() const;

    // Keeps the frame now on show, to draw the lock opening over it once the game has moved on.
    void keepSnapshot(const Stage& stage, const FrontEndLayer& layer);
    void dropSnapshot();

    // Forgets every raster and font, e.g. after the render device was reset and its textures were lost.
    void dropCaches();

    // The SDL renderer is about to go (a software renderer is made for one surface, so the game's own window
    // pixels bring a new one at each size): every texture it made goes now, before it does; packed art and
    // text stay, and the snapshot a lock opens over moves to the next renderer.
    void releaseTextures();
    // Draws with `renderer` from now on; `pixels` is the surface it draws into (nothing: the window's own).
    void useSdlRenderer(SDL_Renderer* renderer, SDL_Surface* pixels);

    // The point of the design space under a pixel of the drawable area; nothing in the letterbox bars.
    std::optional<SDL_Point> toDesign(double pixelX, double pixelY) const;

    // The pixel of the drawable area where a point of the design space lands.
    SDL_FPoint toPixel(double designX, double designY) const;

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
    void drawOpening(const FrontEndLayer& layer, double scale, int offsetX, int offsetY);
    void drawOverlays(const FrontEndLayer& layer, double scale, int offsetX, int offsetY, const Pass& pass);

    SDL_Renderer* renderer_;
    const Layout& layout_;
    const LevelCatalogue& catalogue_;
    AssetStore& assets_;
    FontFiles fonts_;
    const SvgFonts& svgFonts_;  // what the art's text is drawn in
    bool premultiplied_ = true;
    int outputWidth_ = designWidth;
    int outputHeight_ = designHeight;
    std::unique_ptr<Cache> cache_;
    struct DestroyTexture {
        void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
    };
    std::unique_ptr<SDL_Texture, DestroyTexture> snapshot_;
    // The snapshot's pixels between one SDL renderer and the next.
    struct KeptSnapshot {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
    };
    std::optional<KeptSnapshot> keptSnapshot_;
};

}  // namespace pictolock::desktop
