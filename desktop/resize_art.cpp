// Rastering a resized window's art on workers while SDL remakes the window's surface.
#include "desktop/resize_art.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

#include "desktop/sdl_painter.h"

namespace pictolock::desktop {

namespace {

// A picture of a quarter of a million pixels or more is drawn on a worker of its own.
constexpr long long largePicturePixels = 256 * 1024;

}  // namespace

void ResizeArt::start(const Scene& scene, std::pair<int, int> outputSize) {
    batch_.reset();
    const auto [w, h] = outputSize;
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > Renderer::sharpAtOnceMaxPixels) return;
    // Only what the frame paints: art hidden or faded out is the art ahead's to raster, later.
    Scene shown;
    std::copy_if(scene.begin(), scene.end(), std::back_inserter(shown),
                 [](const SceneItem& item) { return !item.invisible(); });
    std::vector<Renderer::ArtNeed> needs = renderer_.missingArt(shown);
    if (needs.empty()) return;
    // The largest first, so the picture that takes longest starts soonest.
    std::stable_sort(needs.begin(), needs.end(), [](const auto& a, const auto& b) {
        return static_cast<long long>(a.width) * a.height > static_cast<long long>(b.width) * b.height;
    });
    auto batch = std::make_shared<Batch>();
    batch->outputSize = outputSize;
    batch->left = static_cast<int>(needs.size());
    batch_ = batch;
    // A large picture on a worker of its own, cut into strips; the small ones (buttons, the lock's parts)
    // one after another on one more, rather than a thread each crowding the processors the large ones and
    // the display server need meanwhile.
    const auto large = std::partition_point(needs.begin(), needs.end(), [](const Renderer::ArtNeed& need) {
        return static_cast<long long>(need.width) * need.height >= largePicturePixels;
    });
    for (auto it = needs.begin(); it != needs.end();) {
        const auto end = it < large ? it + 1 : needs.end();
        draw(batch,
             std::vector<Renderer::ArtNeed>(std::make_move_iterator(it), std::make_move_iterator(end)));
        it = end;
    }
}

// The pictures of a batch one worker owes: those it never draws (no thread could be started for it, or
// drawing failed half-way) are counted off when the job goes, so a frame waiting for them is never stuck.
struct ResizeArt::Owed {
    Owed(std::shared_ptr<Batch> of, int pictures) : batch(std::move(of)), left(pictures) {}
    Owed(const Owed&) = delete;
    Owed& operator=(const Owed&) = delete;
    std::shared_ptr<Batch> batch;
    int left;
    ~Owed() {
        {
            std::lock_guard lock(batch->mutex);
            batch->left -= left;
        }
        batch->done.notify_all();
    }
};

void ResizeArt::draw(const std::shared_ptr<Batch>& batch, std::vector<Renderer::ArtNeed> needs) {
    auto owed = std::make_shared<Owed>(batch, static_cast<int>(needs.size()));
    queue_.runOffLoop([this, batch, owed, needs = std::move(needs), packs = renderer_.packsArt(),
                       premultiplied = renderer_.blendsPremultiplied()] {
        for (const Renderer::ArtNeed& need : needs) {
            std::optional<RasterPixels> drawn;
            if (const auto bytes = assets_.bytes(need.file))
                drawn = packs ? drawSvgPacked(svgFonts_, *bytes, need.width, need.height, rasterThreads())
                              : drawSvgPixels(svgFonts_, *bytes, need.width, need.height, premultiplied);
            {
                std::lock_guard lock(batch->mutex);
                batch->drawn.emplace_back(need, std::move(drawn));
                --batch->left;
                --owed->left;
            }
            batch->done.notify_all();
        }
        // No frame waited for them (the loop was busy elsewhere): the loop takes the batch once it is whole,
        // if the window still has its size.
        return std::function<void()>([this, batch] {
            if (batch != batch_) return;
            {
                std::lock_guard lock(batch->mutex);
                if (batch->left > 0) return;
            }
            adopt(batch);
        });
    });
}

void ResizeArt::handOver(std::pair<int, int> outputSize) {
    if (!batch_) return;
    if (batch_->outputSize != outputSize) {
        batch_.reset();  // its workers finish into memory of their own, which goes with them
        return;
    }
    {
        std::unique_lock lock(batch_->mutex);
        batch_->done.wait(lock, [&] { return batch_->left == 0; });
    }
    adopt(batch_);
}

void ResizeArt::adopt(std::shared_ptr<Batch> batch) {
    batch_.reset();
    for (const auto& [need, drawn] : batch->drawn)
        if (drawn)
            renderer_.adopt(need, *drawn);  // a picture that could not be drawn, the frame tries itself
}

}  // namespace pictolock::desktop
