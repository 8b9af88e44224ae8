// The art of the screen on show at a window's new size, rastered by workers from the moment the size is
// known, while SDL makes the window's new surface, so that the first frame at that size only paints.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "desktop/asset_store.h"
#include "desktop/renderer.h"
#include "desktop/svg_raster.h"
#include "frontend/loop_queue.h"
#include "frontend/scene.h"

namespace pictolock::desktop {

class ResizeArt {
public:
    ResizeArt(Renderer& renderer, frontend::LoopQueue& queue, AssetStore& assets, const SvgFonts& svgFonts)
        : renderer_(renderer), queue_(queue), assets_(assets), svgFonts_(svgFonts) {}

    // Loop: the window's drawable size has just become `outputSize` (the renderer knows it already). The
    // art `scene` shows and the renderer lacks at that size goes to workers at once, a large picture on a
    // worker of its own and cut into strips, the small ones together on one more, unless the renderer's next
    // frame stretches the old art (a window above Renderer::sharpAtOnceMaxPixels). Art asked for at an
    // earlier size is let go.
    void start(const Scene& scene, std::pair<int, int> outputSize);

    // Loop, before a frame is drawn at `outputSize`: waits for the art asked for at that size and hands it
    // to the renderer, which then rasters none of it itself. Art asked for at another size is never handed
    // over (the window has moved on), nor waited for.
    void handOver(std::pair<int, int> outputSize);

    // Whether art asked for is still to be handed over.
    bool pending() const { return batch_ != nullptr; }

private:
    // The pictures asked for at one size, filled in by the workers as each is drawn.
    struct Batch {
        std::pair<int, int> outputSize;
        std::mutex mutex;
        std::condition_variable done;
        int left = 0;
        std::vector<std::pair<Renderer::ArtNeed, std::optional<RasterPixels>>> drawn;
    };
    struct Owed;
    // Draws `needs` one after another on a worker, into `batch`.
    void draw(const std::shared_ptr<Batch>& batch, std::vector<Renderer::ArtNeed> needs);
    void adopt(std::shared_ptr<Batch> batch);

    Renderer& renderer_;
    frontend::LoopQueue& queue_;
    AssetStore& assets_;
    const SvgFonts& svgFonts_;
    std::shared_ptr<Batch> batch_;  // the size the window has now, while its art is not handed over
};

}  // namespace pictolock::desktop
