// The art of the screens a player may reach next, and an animation's next picture, rastered by workers before
// they are shown, so that no first frame of a screen rasters art itself.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/layout.h"
#include "desktop/asset_store.h"
#include "desktop/renderer.h"
#include "desktop/svg_raster.h"
#include "frontend/loop_queue.h"
#include "levels/level_catalogue.h"
#include "ui/control_model.h"

namespace pictolock::desktop {

class ArtAhead {
public:
    ArtAhead(Renderer& renderer, frontend::LoopQueue& queue, AssetStore& assets, const SvgFonts& svgFonts,
             const Layout& layout, const LevelCatalogue& catalogue)
        : renderer_(renderer),
          queue_(queue),
          assets_(assets),
          svgFonts_(svgFonts),
          layout_(layout),
          catalogue_(catalogue) {}

    // Gathers the art of the screens one step away from `stage`'s at the drawable size `outputSize` and
    // hands it to a worker one piece at a time. A new screen gathers at once; the same screen at a new size
    // only once nothing moves (`moving` false), so a resize has the processor to itself. `levelReached` is
    // the player's furthest level, where the menu's Start leads.
    void gather(const Stage& stage, std::pair<int, int> outputSize, bool moving, int levelReached);

    // The player has done something (a key, a press, the pointer moved over the window): from now on the
    // screens one step away are rastered ahead. Until then only the screen the game moves to by itself is
    // (the menu, after the intro), so a launch that is only watched rasters no art it never shows, and a
    // player's first move leaves the worker the moments before their press to raster the rest.
    void playerActed();

    // Asks a worker for the next picture of the animation the renderer last drew, unless it is asked
    // already; on the Loading screen (`stage`'s), for the intro's first picture.
    void askNextFrame(const Stage& stage);

private:
    void rasterNext();

    Renderer& renderer_;
    frontend::LoopQueue& queue_;
    AssetStore& assets_;
    const SvgFonts& svgFonts_;
    const Layout& layout_;
    const LevelCatalogue& catalogue_;
    // Art the screens that may come next need, rastered off the loop one piece at a time, for the screen and
    // drawable size it was gathered for.
    std::vector<Renderer::ArtNeed> ahead_;
    std::string aheadScreen_;
    std::pair<int, int> aheadSize_;
    bool rastering_ = false;
    bool playerActed_ = false;
    std::optional<Renderer::ArtNeed> nextFrameAsked_;  // the animation's next picture, asked of a worker
};

}  // namespace pictolock::desktop
