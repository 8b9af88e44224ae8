// The art of the screens one step away and the animation's next picture, rastered by workers ahead of time.
#include "desktop/art_ahead.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/game.h"

namespace pictolock::desktop {

// The screens one step away, likeliest first: this screen under its info page, the level after this one
// (the catalogue's) or the level the menu starts, and the menu; before the player's first move, only the
// menu the intro hands over to. Their art is rastered by a worker before they
// are shown, as much as two windows of pixels (eight when art is kept packed; the cache keeps more, so the
// screen on show keeps its own).
void ArtAhead::gather(const Stage& stage, std::pair<int, int> outputSize, bool moving, int levelReached) {
    const auto [w, h] = outputSize;
    const std::string screen = stage.screen();
    if (screen == "Loading" || (screen == aheadScreen_ && outputSize == aheadSize_) ||
        (screen == aheadScreen_ && moving))
        return;
    aheadScreen_ = screen;
    aheadSize_ = outputSize;
    renderer_.openFontsAhead();
    std::vector<std::string> next;
    if (screen == "Name") next.emplace_back("Menu");  // the intro always hands over to the menu
    if (const LevelSpec* level = catalogue_.levelByLabel(screen)) next.emplace_back(level->next);
    if (screen == "Menu" || screen == "Name") {
        if (const LevelSpec* start = catalogue_.levelByNumber(std::max(1, levelReached)))
            next.emplace_back(start->label);
    }
    next.emplace_back("Menu");
    ahead_.clear();
    // Packed art takes a small part of its pixels' memory: the budget then only bounds the worker's work.
    std::size_t budget = std::size_t{renderer_.packsArt() ? 8u : 2u} * w * h * 4;
    const auto gatherOne = [&](const std::string& label, bool infoPage) {
        Stage scratch;
        designControls(scratch, catalogue_);
        scratch.setScreen(label);
        if (infoPage)
            scratch.at("infoPage").show();
        else
            scratch.at("infoPage").hide();
        for (Renderer::ArtNeed& need :
             renderer_.missingArt(frontend::composeScene(scratch, layout_, catalogue_, {}))) {
            const std::size_t bytes = std::size_t{4} * need.width * need.height;
            if (bytes > budget) return;
            if (std::find(ahead_.begin(), ahead_.end(), need) != ahead_.end()) continue;
            budget -= bytes;
            ahead_.push_back(std::move(need));
        }
    };
    if (!playerActed_) {
        if (screen == "Name") gatherOne("Menu", false);
    } else {
        gatherOne(screen, true);
        for (const std::string& label : next)
            if (label != screen) gatherOne(label, false);
    }
    if (!rastering_) rasterNext();
}

void ArtAhead::playerActed() {
    if (playerActed_) return;
    playerActed_ = true;
    aheadScreen_.clear();  // gathered again, now with every screen one step away
}

void ArtAhead::askNextFrame(const Stage& stage) {
    auto next = renderer_.nextAnimationFrame();
    if (stage.screen() == "Loading") {
        // The intro's first picture, while the assets load.
        Stage scratch;
        designControls(scratch, catalogue_);
        scratch.setScreen("Name");
        next = renderer_.animationStart(scratch);
    }
    if (!next || next == nextFrameAsked_) return;
    nextFrameAsked_ = next;
    renderer_.awaitAnimationFrame(next);
    auto spare = std::make_shared<std::vector<std::uint32_t>>(renderer_.takeSpareFramePixels());
    queue_.runOffLoop([this, need = *next, premultiplied = renderer_.blendsPremultiplied(),
                       packs = renderer_.packsArt(), spare] {
        auto drawn = std::make_shared<std::optional<RasterPixels>>();
        if (const auto bytes = assets_.bytes(need.file))
            *drawn = drawSvgFor(svgFonts_, *bytes, need.width, need.height, packs, premultiplied,
                                std::move(*spare));
        return std::function<void()>([this, need, drawn] {
            if (*drawn)
                renderer_.adoptAnimationFrame(need, std::move(**drawn));
            else
                renderer_.awaitAnimationFrame(std::nullopt);
        });
    });
}

void ArtAhead::rasterNext() {
    rastering_ = !ahead_.empty();
    if (ahead_.empty()) return;
    Renderer::ArtNeed need = std::move(ahead_.front());
    ahead_.erase(ahead_.begin());
    queue_.runOffLoop(
        [this, need, premultiplied = renderer_.blendsPremultiplied(), packs = renderer_.packsArt()] {
            auto drawn = std::make_shared<std::optional<RasterPixels>>();
            if (const auto bytes = assets_.bytes(need.file))
                *drawn = drawSvgFor(svgFonts_, *bytes, need.width, need.height, packs, premultiplied);
            return std::function<void()>([this, need, drawn] {
                if (*drawn) renderer_.adopt(need, **drawn);
                rasterNext();
            });
        });
}

}  // namespace pictolock::desktop
