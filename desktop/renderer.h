// Paints a frame's scene into the letterboxed window from the rasters it keeps, sharp at any scale, and only
// where it differs from the frame on show when the window keeps its pixels.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/layout.h"
#include "desktop/animation_parts.h"
#include "desktop/asset_store.h"
#include "desktop/kept_snapshot.h"
#include "desktop/raster_cache.h"
#include "desktop/sdl_painter.h"
#include "desktop/svg_paint.h"
#include "frontend/draw_list.h"
#include "frontend/scene.h"
#include "ui/control_model.h"

namespace pictolock::desktop {

using frontend::FrameLayer;
using frontend::Scene;
using frontend::SceneItem;

class Renderer {
public:
    Renderer(SDL_Renderer* renderer, const Layout& layout, const LevelCatalogue& catalogue,
             AssetStore& assets, FontFiles fonts, const SvgFonts& svgFonts);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The drawable size of the window in real pixels (HiDPI included). After a change of scale to a window
    // larger than `sharpAtOnceMaxPixels`, the next frame shows the art rastered for the old size stretched
    // to the new one, at once, and the frame after it rasters everything afresh at the new size; in a window
    // up to that size the next frame rasters afresh at once. Either way the old rasters go after the first
    // sharp frame.
    void setOutputSize(int pixelWidth, int pixelHeight);
    // The largest window, in pixels, whose first frame after a resize is drawn sharp rather than stretched:
    // a level's art there rasters in about ten milliseconds, and one whole-window frame shows sooner than a
    // stretched one followed by a sharp one. Above it rastering takes longer and the stretched frame wins.
    static constexpr long long sharpAtOnceMaxPixels = 1'200'000;

    // Art a screen needs that is not rastered yet, at the window's present scale.
    struct ArtNeed {
        std::string file;
        int width = 0;
        int height = 0;
        bool operator==(const ArtNeed&) const = default;
    };
    // The art of the scene that is not rastered yet, hidden items' included, once each (text is not counted:
    // it is quick). The front end rasters it off the loop before the screen is shown, so no first frame is
    // heavy.
    std::vector<ArtNeed> missingArt(const Scene& scene) const;
    // Whether rasters are to hold premultiplied colours (drawSvgPixels' last argument).
    bool blendsPremultiplied() const { return painter_.premultiplied(); }
    // Whether art is kept packed: the front end then packs what it rasters off the loop there too.
    bool packsArt() const { return painter_.packs(); }
    // Takes art rastered off the loop into the cache (unless the window's scale has moved on meanwhile).
    void adopt(const ArtNeed& need, const RasterPixels& pixels);

    // The next picture of the animation drawn frame by frame in the last frame drawn, as its scene names it
    // (its coming art); the front end rasters it off the loop and hands it over before its turn.
    std::optional<ArtNeed> nextAnimationFrame() const;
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
    bool wantsSharperFrame() const { return stretched_; }

    // Keeps the solved level's scene as it is drawn now: the opening's scene paints it (its SolvedLevel item)
    // once the game has moved on.
    void keepSnapshot(const Scene& solvedLevel);
    // Whether a solved level's picture is kept for the opening to paint.
    bool hasSnapshot() const { return snapshot_.texture() != nullptr; }
    void dropSnapshot() { snapshot_.drop(); }

    // Forgets every raster and font, e.g. after the render device was reset and its textures were lost.
    void dropCaches();

    // The SDL renderer is about to go (a software renderer is made for one surface, and another surface
    // brings another): every texture it made goes now, before it does; packed art and text stay, and the
    // snapshot a lock opens over moves to the next renderer.
    void releaseTextures();
    // Draws with `renderer` from now on; `pixels` is the surface it draws into (nothing: the window's own).
    void useSdlRenderer(SDL_Renderer* renderer, SDL_Surface* pixels);

    // The point of the design space under a pixel of the drawable area; nothing in the letterbox bars.
    std::optional<SDL_Point> toDesign(double pixelX, double pixelY) const;

    // The pixel of the drawable area where a point of the design space lands.
    SDL_FPoint toPixel(double designX, double designY) const;

    // One frame: the letterbox bars and the scene's items in order, each at its box moved and faded by its
    // effect. Answers the area drawn: the whole output, or with partial frames only where this frame's
    // scene differs from the one on show (empty when nothing does).
    SDL_Rect draw(const Scene& scene);

    // For a target that keeps its pixels between frames (SDL's software renderer on the window's own
    // surface): each frame draws only the area where it differs from the last, so a tap that changes one
    // button costs that button. Off by default.
    void setPartialFrames(bool partial);
    // The pixels on show are lost (the window was exposed or made anew): the next frame draws everything.
    void forgetShownFrame() { shown_.reset(); }

    // The scene drawn at the design size, 720 x 1280, saved as a PNG. Answers false when it cannot be.
    bool saveShot(const Scene& scene, const std::string& pngFile);
    // The same into a stream opened by the caller, which this closes.
    bool saveShot(const Scene& scene, SDL_RWops* png);

    // Where the design space lies in pixels: `scale` pixels to a design pixel, its top left at `x`, `y`.
    struct View {
        double scale = 0;
        int x = 0, y = 0;
    };
    // An item as it is painted: the raster it shows and where its pixels go (nothing to paint when
    // `painted` is false).
    struct Placed;
    // An item of the frame on show and the pixels it covered; `standIn` when it was painted with a stand-in
    // for its raster (old art stretched, or the animation's last picture), which the next frame replaces.
    struct Shown {
        SceneItem item;
        SDL_Rect bounds;
        bool standIn;
    };

private:
    // Where the item goes and with which raster, made now if need be.
    Placed place(const SceneItem& item, const View& view);
    const Raster* artRaster(const SceneItem& item, int width, int height, bool& standIn);
    void paint(const SceneItem& item, const Placed& placed, const View& view);
    // The scene's items in order, only inside `clip`.
    void paintScene(const Scene& scene, const View& view, const SDL_Rect& clip);
    // The scene's items with the pixels each will cover.
    std::vector<Shown> shownItems(const Scene& scene, const View& view);
    // The parts each picture of the animation `picture` belongs to is made of; none when its folder has no
    // parts list (its pictures are then drawn whole).
    const std::map<std::string, PicturedParts>& partsOf(const std::string& picture) const;
    // The scene with the pictures of animations drawn from parts replaced by their parts.
    Scene withParts(const Scene& scene) const;

    const Layout& layout_;
    const LevelCatalogue& catalogue_;
    AssetStore& assets_;
    SdlPainter painter_;
    int outputWidth_ = designWidth;
    int outputHeight_ = designHeight;
    double scale_ = 1.0;  // what the window's rasters are made for
    RasterCache<ArtKey> art_;
    RasterCache<TextKey> text_;
    std::map<TextPlaceKey, TextPlace> textPlaces_;
    AnimationPictures animation_;
    // The coming picture of the animation in the last frame drawn, and its box.
    std::optional<std::pair<std::string, Box>> comingFrame_;
    // Parts lists by file, read when an animation of their folder first shows.
    mutable std::map<std::string, std::map<std::string, PicturedParts>> partsLists_;
    std::set<std::string> partsOnShow_;  // the parts of an animation the frame on show draws
    // Just after a resize the art of the old size is drawn stretched, at once, and rastered afresh in the
    // next frame; `stretched_` says a frame has drawn some art so.
    bool stretchOldArt_ = false;
    bool stretched_ = false;
    // The scale has changed and no frame has been drawn at it yet: the first sharp one drops the old rasters.
    bool rescaled_ = false;
    // With partial frames: the items of the frame on show, when it is known.
    bool partialFrames_ = false;
    std::optional<std::vector<Shown>> shown_;
    Scene lastComposed_;  // the scene of the last frame drawn, as it was composed
    KeptSnapshot snapshot_;
};

}  // namespace pictolock::desktop
