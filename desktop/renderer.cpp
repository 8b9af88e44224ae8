// Painting a scene into the letterboxed window: each item placed at the window's scale with the raster kept
// for it, partial frames where two scenes differ, art rastered ahead, the opening's snapshot and shots.
#include "desktop/renderer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "desktop/png_shot.h"

namespace pictolock::desktop {

namespace {

using frontend::Effect;
using frontend::SceneItemKind;

constexpr std::size_t packedShareOfAWindow = 2;  // packed art: the cache holds half a window of bytes
// Text fields remembered for stretching after a resize: every screen's several times over.
constexpr std::size_t maxTextPlaces = 512;

using View = Renderer::View;

int pixels(const View& view, double designLength) {
    return static_cast<int>(std::lround(designLength * view.scale));
}

// The pixels the design space covers.
SDL_Rect designRect(const View& view) {
    return {view.x, view.y, pixels(view, designWidth), pixels(view, designHeight)};
}

View letterbox(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return {};
    const double scale = std::min(static_cast<double>(pixelWidth) / designWidth,
                                  static_cast<double>(pixelHeight) / designHeight);
    const SDL_Rect size = designRect({scale, 0, 0});
    return {scale, (pixelWidth - size.w) / 2, (pixelHeight - size.h) / 2};
}

// `at` (pixels, as placed without animation) moved and scaled by the effect.
SDL_FRect moved(const SDL_Rect& at, const Effect& effect, const View& view) {
    const auto move = [&](double pixel, int offset, double shift) {
        return static_cast<float>(offset + effect.scale * (pixel - offset) + shift * view.scale);
    };
    return {move(at.x, view.x, effect.shiftX), move(at.y, view.y, effect.shiftY),
            static_cast<float>(at.w * effect.scale), static_cast<float>(at.h * effect.scale)};
}

// Every pixel a copy over `dest` may touch, a pixel's margin round it for the scaling's rounding.
SDL_Rect touched(const SDL_FRect& dest) {
    const int left = static_cast<int>(std::floor(dest.x)) - 1, top = static_cast<int>(std::floor(dest.y)) - 1;
    return {left, top, static_cast<int>(std::ceil(dest.x + dest.w)) + 1 - left,
            static_cast<int>(std::ceil(dest.y + dest.h)) + 1 - top};
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    if (b.w <= 0 || b.h <= 0) return a;
    if (a.w <= 0 || a.h <= 0) return b;
    SDL_Rect out;
    SDL_UnionRect(&a, &b, &out);
    return out;
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Whether an item of the frame on show is painted the same way in the next one.
bool paintedAlike(const Renderer::Shown& a, const Renderer::Shown& b) {
    return !a.standIn && !b.standIn && sameRect(a.bounds, b.bounds) && a.item == b.item;
}

// The area where two frames differ: round the items of each that the other does not paint alike, both where
// the old ones were and where the new ones are.
SDL_Rect changedArea(const std::vector<Renderer::Shown>& before, const std::vector<Renderer::Shown>& now) {
    std::vector<bool> matched(before.size(), false);
    SDL_Rect area{0, 0, 0, 0};
    for (size_t j = 0; j < now.size(); ++j) {
        // Most items stand where they stood, so the search starts there.
        bool found = false;
        for (size_t k = 0; k < before.size() && !found; ++k) {
            const size_t i = (j + k) % before.size();
            if (!matched[i] && paintedAlike(before[i], now[j])) matched[i] = found = true;
        }
        if (!found) area = unite(area, now[j].bounds);
    }
    for (size_t i = 0; i < before.size(); ++i)
        if (!matched[i]) area = unite(area, before[i].bounds);
    return area;
}

}  // namespace

struct Renderer::Placed {
    bool painted = false;
    const Raster* raster = nullptr;  // Art and Text
    SDL_FRect dest{};                // where its pixels go, its effect applied
    bool nearest = false;            // old art stretched over a resized window: the quick scaling does
    bool standIn = false;
    std::optional<SDL_Rect> clip{};  // Art cut to part of its box: the pixels it may cover
};

Renderer::Renderer(SDL_Renderer* renderer, const Layout& layout, const LevelCatalogue& catalogue,
                   AssetStore& assets, FontFiles fonts, const SvgFonts& svgFonts)
    : layout_(layout),
      catalogue_(catalogue),
      assets_(assets),
      painter_(renderer, assets, std::move(fonts), svgFonts) {}

void Renderer::setOutputSize(int pixelWidth, int pixelHeight) {
    if (pixelWidth != outputWidth_ || pixelHeight != outputHeight_) shown_.reset();
    outputWidth_ = pixelWidth;
    outputHeight_ = pixelHeight;
    const size_t windowBytes =
        std::max(static_cast<size_t>(pixelWidth) * pixelHeight * 4, size_t{designWidth} * designHeight * 4);
    // Packed, a screen's art takes a twentieth to a fortieth of its pixels: half a window's worth keeps the
    // screen on show and those one step away many times over, and no more than that piles up over a game.
    art_.setMaxBytes(painter_.packs() ? windowBytes / packedShareOfAWindow
                                      : windowBytes * cachedWindowsOfPixels);
    const double scale = letterbox(pixelWidth, pixelHeight).scale;
    if (scale == scale_) return;
    scale_ = scale;
    animation_.drop();
    // Text and faces are kept by their size in pixels, which a small change of scale often leaves as it was;
    // those of sizes no longer drawn give way in the caches' turn.
    rescaled_ = true;
    stretchOldArt_ = static_cast<long long>(pixelWidth) * pixelHeight > sharpAtOnceMaxPixels;
}

void Renderer::dropCaches() {
    shown_.reset();
    snapshot_.drop();
    art_.clear();
    animation_.drop();
    text_.clear();
    textPlaces_.clear();
    painter_.closeFonts();
}

void Renderer::openFontsAhead() {
    const View view = letterbox(outputWidth_, outputHeight_);
    if (view.scale <= 0) return;
    for (const Layout::Section& section : layout_.sections())
        for (const LayoutEntry& entry : section.entries)
            if (entry.text) painter_.font(std::max(1, pixels(view, entry.text->size)), entry.text->bold);
}

void Renderer::releaseTextures() {
    snapshot_.release(painter_.sdl());
    art_.dropTextured();
    text_.dropTextured();
    painter_.releaseTextures();
    if (animation_.shown && animation_.shown->second && animation_.shown->second->texture)
        animation_.shown.reset();
    shown_.reset();
}

void Renderer::useSdlRenderer(SDL_Renderer* renderer, SDL_Surface* pixels) {
    painter_.useSdlRenderer(renderer, pixels);
    snapshot_.moveTo(renderer);
}

std::optional<SDL_Point> Renderer::toDesign(double pixelX, double pixelY) const {
    const View view = letterbox(outputWidth_, outputHeight_);
    if (view.scale <= 0) return std::nullopt;
    const SDL_Rect d = designRect(view);
    if (pixelX < d.x || pixelY < d.y || pixelX >= d.x + d.w || pixelY >= d.y + d.h) return std::nullopt;
    // The design space's pixels are rounded to whole ones, so its last pixel may reach just past 720 x 1280.
    const double x = std::min(std::floor((pixelX - d.x) / view.scale), designWidth - 1.0);
    const double y = std::min(std::floor((pixelY - d.y) / view.scale), designHeight - 1.0);
    return SDL_Point{static_cast<int>(x), static_cast<int>(y)};
}

SDL_FPoint Renderer::toPixel(double designX, double designY) const {
    const View view = letterbox(outputWidth_, outputHeight_);
    return {static_cast<float>(view.x + designX * view.scale),
            static_cast<float>(view.y + designY * view.scale)};
}

const Raster* Renderer::artRaster(const SceneItem& item, int width, int height, bool& standIn) {
    const ArtKey key{item.art, width, height};
    if (item.animationFrame) {
        auto& held = animation_.shown;
        auto& next = animation_.next;
        if (held && held->first != key && next && next->first == key && held->second &&
            SdlPainter::refill(*held->second, next->second)) {
            held->first = key;  // the picture drawn ahead, in the texture the frames share
            animation_.sparePixels = std::move(next->second.pixels);
            next.reset();
        } else if ((!held || !held->second) && painter_.packs() && next && next->first == key) {
            // The first picture, drawn ahead while the screen before it showed.
            held.emplace(key, packRaster(next->second));
            next.reset();
        } else if (held && held->first != key && held->second && animation_.awaited == key) {
            // The next picture is being drawn off the loop: the one on show stays a moment longer rather
            // than the loop stalling to draw it too.
            standIn = true;
        } else if (!held || held->first != key) {
            std::optional<Raster> previous = held ? std::move(held->second) : std::nullopt;
            held.emplace(key, painter_.rasterize(item.art, width, height, std::move(previous)));
        }
        animation_.seen = true;
        return held->second ? &*held->second : nullptr;
    }
    if (const Raster* old = stretchOldArt_ ? art_.anyOf(item.art) : nullptr;
        old && !(old->width == width && old->height == height)) {
        stretched_ = standIn = true;
        return old;
    }
    return art_.get(key, [&] { return painter_.rasterize(item.art, width, height); });
}

Renderer::Placed Renderer::place(const SceneItem& item, const View& view) {
    Placed placed;
    const Effect& effect = item.effect;
    switch (item.kind) {
        case SceneItemKind::Paper: {
            const SDL_Rect design = designRect(view);
            placed.dest = {static_cast<float>(design.x), static_cast<float>(design.y),
                           static_cast<float>(design.w), static_cast<float>(design.h)};
            placed.painted = true;
            return placed;
        }
        case SceneItemKind::SolvedLevel: {
            const SDL_Rect design = designRect(view);
            placed.dest = {static_cast<float>(design.x), static_cast<float>(design.y),
                           static_cast<float>(design.w), static_cast<float>(design.h)};
            placed.painted = snapshot_.texture() != nullptr;
            return placed;
        }
        case SceneItemKind::Rectangle: {
            if (item.invisible()) return placed;
            const frontend::Area& a = item.area;
            placed.dest = {
                static_cast<float>(view.x + a.x * view.scale), static_cast<float>(view.y + a.y * view.scale),
                static_cast<float>(a.width * view.scale), static_cast<float>(a.height * view.scale)};
            placed.painted = true;
            return placed;
        }
        case SceneItemKind::FocusFrame: {
            if (item.invisible()) return placed;
            // Moved with its button.
            const auto at = [&](double design, int offset, double shift) {
                return static_cast<float>(offset + (effect.scale * design + shift) * view.scale);
            };
            const Box& b = item.box;
            const float x0 = at(b.x, view.x, effect.shiftX), y0 = at(b.y, view.y, effect.shiftY);
            const float x1 = at(b.x + b.width, view.x, effect.shiftX);
            const float y1 = at(b.y + b.height, view.y, effect.shiftY);
            placed.dest = {x0, y0, x1 - x0, y1 - y0};
            placed.painted = true;
            return placed;
        }
        case SceneItemKind::Art: {
            // `widthShare` squeezes it from its left edge (the loading bar's fill).
            const Box& box = item.box;
            const int width = pixels(view, box.width), height = pixels(view, box.height);
            const auto shownWidth =
                static_cast<int>(std::lround(width * std::clamp(item.widthShare, 0.0, 1.0)));
            if (item.invisible() || shownWidth <= 0 || height <= 0) return placed;
            placed.raster = artRaster(item, width, height, placed.standIn);
            if (!placed.raster) return placed;
            const SDL_Rect at{view.x + pixels(view, box.x), view.y + pixels(view, box.y), shownWidth, height};
            placed.dest = moved(at, effect, view);
            placed.nearest =
                stretchOldArt_ && (at.w != placed.raster->width || at.h != placed.raster->height);
            if (item.clip) {
                // Cut to a box of its own (a part of an animation's picture that shows only so far).
                const Box& c = *item.clip;
                const SDL_FRect cut = moved({view.x + pixels(view, c.x), view.y + pixels(view, c.y),
                                             pixels(view, c.x + c.width) - pixels(view, c.x),
                                             pixels(view, c.y + c.height) - pixels(view, c.y)},
                                            effect, view);
                const int left = static_cast<int>(std::lround(cut.x)),
                          top = static_cast<int>(std::lround(cut.y));
                placed.clip = SDL_Rect{left, top, static_cast<int>(std::lround(cut.x + cut.w)) - left,
                                       static_cast<int>(std::lround(cut.y + cut.h)) - top};
                if (placed.clip->w <= 0 || placed.clip->h <= 0) return placed;
            }
            placed.painted = true;
            return placed;
        }
        case SceneItemKind::Text: break;
    }

    // The text across its box as its style aligns it; capitals and digits centred down the box.
    if (item.invisible() || item.text.empty()) return placed;
    const TextStyle& style = item.style;
    const Box& box = item.box;
    const int size = std::max(1, pixels(view, style.size));
    const TextKey key{item.text, size, style.bold, style.colour};
    const TextPlaceKey placeKey{item.text,  box.x,        box.y,
                                box.width,  box.height,   style.size,
                                style.bold, style.colour, static_cast<int>(style.align)};
    if (stretchOldArt_ && !text_.has(key)) {
        // Just after a change of scale: the text as last written, stretched over where it goes now (as the
        // art is), so the frame opens no face and writes nothing; the next frame writes it sharp.
        const auto kept = textPlaces_.find(placeKey);
        const Raster* old = kept != textPlaces_.end() ? text_.find(kept->second.raster) : nullptr;
        if (old) {
            const TextPlace& p = kept->second;
            const int left = static_cast<int>(std::lround(view.x + p.x * view.scale));
            const int top = static_cast<int>(std::lround(view.y + p.y * view.scale));
            const int right = static_cast<int>(std::lround(view.x + (p.x + p.width) * view.scale));
            const int bottom = static_cast<int>(std::lround(view.y + (p.y + p.height) * view.scale));
            const SDL_Rect at{left, top, right - left, bottom - top};
            stretched_ = true;
            return {.painted = true,
                    .raster = old,
                    .dest = moved(at, effect, view),
                    .nearest = at.w != old->width || at.h != old->height,
                    .standIn = true};
        }
    }
    const Font* font = painter_.font(size, style.bold);
    if (!font) return placed;
    const Raster* raster = text_.get(key, [&] { return painter_.write(*font, item.text, style.colour); });
    if (!raster) return placed;
    const double left = view.x + box.x * view.scale, right = view.x + (box.x + box.width) * view.scale;
    const double x = style.align == TextAlign::Left    ? left
                     : style.align == TextAlign::Right ? right - raster->width
                                                       : (left + right - raster->width) / 2.0;
    const double baseline = view.y + (box.y + box.height / 2.0) * view.scale + font->capHeight / 2.0;
    const SDL_Rect at{static_cast<int>(std::lround(x)),
                      static_cast<int>(std::lround(baseline)) - font->ascent, raster->width, raster->height};
    // Where it went, in the design's units, for a frame at another scale to stretch it to.
    if (textPlaces_.size() >= maxTextPlaces) textPlaces_.clear();
    textPlaces_[placeKey] = {key, (at.x - view.x) / view.scale, (at.y - view.y) / view.scale,
                             at.w / view.scale, at.h / view.scale};
    return {.painted = true, .raster = raster, .dest = moved(at, effect, view)};
}

void Renderer::paint(const SceneItem& item, const Placed& placed, const View& view) {
    switch (item.kind) {
        case SceneItemKind::Paper: painter_.fill(designRect(view), item.rgb); break;
        case SceneItemKind::SolvedLevel: painter_.copy(snapshot_.texture(), designRect(view)); break;
        case SceneItemKind::Rectangle: painter_.fill(placed.dest, item.rgb, item.effect.opacity); break;
        case SceneItemKind::FocusFrame: painter_.focusFrame(placed.dest, view.scale); break;
        case SceneItemKind::Art:
        case SceneItemKind::Text:
            painter_.blit(*placed.raster, placed.dest, item.effect.opacity, placed.nearest);
    }
}

void Renderer::paintScene(const Scene& scene, const View& view, const SDL_Rect& clip) {
    const SDL_Rect design = designRect(view);
    SDL_Rect within = design;
    SDL_IntersectRect(&design, &clip, &within);
    painter_.clipTo(&within);
    for (size_t i = 0; i < scene.size(); ++i) {
        const SceneItem& item = scene[i];
        if (item.kind == SceneItemKind::Paper && i + 1 < scene.size()) {
            // A background that covers every pixel of the design space leaves the paper unseen.
            const SceneItem& next = scene[i + 1];
            const Box& b = next.box;
            if (next.kind == SceneItemKind::Art && next.effect == Effect{} && next.widthShare >= 1.0 &&
                b.x <= 0 && b.y <= 0 && b.x + b.width >= designWidth && b.y + b.height >= designHeight) {
                const Placed background = place(next, view);
                if (background.painted && background.raster->opaque) continue;
            }
        }
        const Placed placed = place(item, view);
        if (!placed.painted) continue;
        SDL_Rect cut = within;
        if (placed.clip && !SDL_IntersectRect(&within, &*placed.clip, &cut)) continue;
        if (placed.clip) painter_.clipTo(&cut);
        paint(item, placed, view);
        if (placed.clip) painter_.clipTo(&within);
    }
    painter_.clipTo(nullptr);
}

std::vector<Renderer::Shown> Renderer::shownItems(const Scene& scene, const View& view) {
    std::vector<Shown> shown;
    shown.reserve(scene.size());
    for (const SceneItem& item : scene) {
        const Placed placed = place(item, view);
        SDL_Rect bounds{0, 0, 0, 0};
        if (placed.painted)
            bounds = item.kind == SceneItemKind::Paper || item.kind == SceneItemKind::SolvedLevel
                         ? designRect(view)
                         : touched(placed.dest);
        if (placed.painted && placed.clip && !SDL_IntersectRect(&bounds, &*placed.clip, &bounds))
            bounds = {0, 0, 0, 0};
        shown.push_back({item, bounds, placed.standIn});
    }
    return shown;
}

const std::map<std::string, PicturedParts>& Renderer::partsOf(const std::string& picture) const {
    const std::string list = partsListOf(picture);
    auto it = partsLists_.find(list);
    if (it == partsLists_.end()) {
        const std::optional<std::string> text = assets_.bytes(list);
        std::string problem;
        auto pictures = text ? readPartsList(*text, &problem) : std::map<std::string, PicturedParts>{};
        it = partsLists_.emplace(list, std::move(pictures)).first;
        if (!problem.empty())
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s, %s: its pictures are drawn whole", list.c_str(),
                        problem.c_str());
    }
    return it->second;
}

Scene Renderer::withParts(const Scene& scene) const {
    for (const SceneItem& item : scene)
        if (item.animationFrame && partsOf(item.art).count(item.art))
            return withPartsOf(scene, partsOf(item.art));
    return scene;
}

SDL_Rect Renderer::draw(const Scene& asComposed) {
    // The picture a playing animation turns to next, to raster ahead, unless it is drawn from its parts,
    // which are small.
    comingFrame_.reset();
    for (const SceneItem& item : asComposed) {
        if (item.kind == SceneItemKind::Art && !item.comingArt.empty() &&
            !partsOf(item.art).count(item.art)) {
            comingFrame_.emplace(item.comingArt, item.box);
            break;
        }
    }
    // The scene on show again, every item of it painted from its own art: nothing to draw. The intro holds
    // each of its pictures for several ticks, each of which would otherwise compare its parts anew.
    const bool unchanged =
        partialFrames_ && shown_ && lastComposed_ == asComposed && !stretchOldArt_ && !stretched_ &&
        !rescaled_ && std::none_of(shown_->begin(), shown_->end(), [](const Shown& s) { return s.standIn; });
    lastComposed_ = asComposed;
    if (unchanged) return SDL_Rect{0, 0, 0, 0};
    // An animation drawn from parts: each frame redraws only the parts that change, from rasters of their
    // own.
    const Scene scene = withParts(asComposed);
    // A part is drawn in one run of frames and never after it: each goes once a frame shows it no more.
    std::set<std::string> parts;
    for (const SceneItem& item : asComposed) {
        if (!item.animationFrame) continue;
        const auto& pictures = partsOf(item.art);
        if (const auto found = pictures.find(item.art); found != pictures.end())
            for (const PicturedParts::Part& part : found->second.parts) parts.insert(part.file);
    }
    for (const std::string& file : partsOnShow_)
        if (!parts.count(file)) art_.dropFile(file);
    partsOnShow_ = std::move(parts);
    const View view = letterbox(outputWidth_, outputHeight_);
    const SDL_Rect whole{0, 0, outputWidth_, outputHeight_};
    if (view.scale <= 0) {
        painter_.clear(frontend::letterboxRgb);
        shown_.reset();
        return whole;
    }
    const SDL_Rect d = designRect(view);
    const bool sharpening = stretched_ || std::exchange(rescaled_, false);
    animation_.seen = false;
    painter_.beginFrame();
    const std::uint64_t start = art_.mark(), textStart = text_.mark();
    stretched_ = false;
    SDL_Rect changed = whole;
    if (partialFrames_) {
        // Where each item goes first; then only where the frame differs from the one on show is drawn.
        std::vector<Shown> now = shownItems(scene, view);
        if (shown_) {
            changed = changedArea(*shown_, now);
            SDL_IntersectRect(&changed, &d, &changed);
        }
        shown_ = std::move(now);
    }
    if (changed.w > 0 && changed.h > 0) {
        if (sameRect(changed, whole)) {
            // The bars round the design space; the frame covers the rest.
            const SDL_Rect bars[] = {{0, 0, outputWidth_, d.y},
                                     {0, d.y + d.h, outputWidth_, outputHeight_ - d.y - d.h},
                                     {0, d.y, d.x, d.h},
                                     {d.x + d.w, d.y, outputWidth_ - d.x - d.w, d.h}};
            for (const SDL_Rect& bar : bars)
                if (bar.w > 0 && bar.h > 0) painter_.fill(bar, frontend::letterboxRgb);
        }
        paintScene(scene, view, changed);
    }
    stretchOldArt_ = false;
    // The first sharp frame after a resize: the art of the old size has had its day.
    if (sharpening && !stretched_) {
        art_.dropUnusedSince(start);
        text_.dropUnusedSince(textStart);
    }
    painter_.endFrame();
    if (!animation_.seen) {
        // The animation is over: its picture and the memory its next one would be drawn into go.
        animation_.drop();
        animation_.awaited.reset();
        animation_.sparePixels = std::vector<std::uint32_t>();  // its memory too, not just its pixels
    }
    return changed.w > 0 && changed.h > 0 ? changed : SDL_Rect{0, 0, 0, 0};
}

void Renderer::setPartialFrames(bool partial) {
    partialFrames_ = partial;
    shown_.reset();
}

std::vector<Renderer::ArtNeed> Renderer::missingArt(const Scene& scene) const {
    const View view = letterbox(outputWidth_, outputHeight_);
    std::vector<ArtNeed> missing;
    if (view.scale <= 0) return missing;
    // Art that shows only while it fades counts too; an animation's pictures are drawn as it plays.
    for (const SceneItem& item : scene) {
        if (item.kind != SceneItemKind::Art || item.animationFrame) continue;
        ArtNeed need{item.art, pixels(view, item.box.width), pixels(view, item.box.height)};
        if (need.width <= 0 || need.height <= 0 || art_.has({need.file, need.width, need.height})) continue;
        if (std::find(missing.begin(), missing.end(), need) == missing.end())
            missing.push_back(std::move(need));
    }
    return missing;
}

void Renderer::adopt(const ArtNeed& need, const RasterPixels& pixels) {
    if (letterbox(outputWidth_, outputHeight_).scale != scale_) return;
    if (std::optional<Raster> raster = painter_.rasterOf(pixels))
        art_.put({need.file, need.width, need.height}, std::move(*raster));
}

std::optional<Renderer::ArtNeed> Renderer::nextAnimationFrame() const {
    const View view = letterbox(outputWidth_, outputHeight_);
    if (view.scale <= 0 || !comingFrame_) return std::nullopt;
    const auto& [file, box] = *comingFrame_;
    return ArtNeed{file, pixels(view, box.width), pixels(view, box.height)};
}

std::vector<std::uint32_t> Renderer::takeSpareFramePixels() {
    return std::move(animation_.sparePixels);
}

void Renderer::awaitAnimationFrame(std::optional<ArtNeed> need) {
    if (need)
        animation_.awaited.emplace(need->file, need->width, need->height);
    else
        animation_.awaited.reset();
}

std::optional<Renderer::ArtNeed> Renderer::animationStart(const Stage& stage) const {
    const View view = letterbox(outputWidth_, outputHeight_);
    if (view.scale <= 0) return std::nullopt;
    // Its controls are looked at shown or not: the screen shows the animation once it is entered.
    for (const Control* c : stage.topLevelControls()) {
        const auto place = layout_.place(catalogue_, stage.screen(), c->path());
        if (!place || place->entry->frames <= 0 || place->art.empty()) continue;
        const Box& box = place->entry->box;
        std::string first = place->artForFrame(1, std::max(1, c->frameCount()));
        if (partsOf(first).count(first)) continue;
        return ArtNeed{std::move(first), pixels(view, box.width), pixels(view, box.height)};
    }
    return std::nullopt;
}

void Renderer::adoptAnimationFrame(const ArtNeed& need, RasterPixels pixels) {
    const ArtKey key{need.file, need.width, need.height};
    if (animation_.awaited == key) animation_.awaited.reset();
    animation_.next.emplace(key, std::move(pixels));
}

void Renderer::keepSnapshot(const Scene& solvedLevel) {
    const View view = letterbox(outputWidth_, outputHeight_);
    if (view.scale <= 0) return;
    const View atCorner{view.scale, 0, 0};
    const SDL_Rect size = designRect(atCorner);
    snapshot_.keep(painter_.sdl(), size.w, size.h, [&] { paintScene(solvedLevel, atCorner, size); });
    shown_.reset();  // a frame that paints the snapshot shows another picture now
}

bool Renderer::saveShot(const Scene& scene, const std::string& pngFile) {
    SDL_RWops* png = SDL_RWFromFile(pngFile.c_str(), "wb");
    return png && saveShot(scene, png);
}

bool Renderer::saveShot(const Scene& scene, SDL_RWops* png) {
    const View designSize{1.0, 0, 0};
    return savePngShot(
        painter_.sdl(), designWidth, designHeight,
        [&] {
            painter_.clear(frontend::letterboxRgb);
            // Sharp whatever the window has just been resized to.
            const bool stretch = std::exchange(stretchOldArt_, false);
            paintScene(scene, designSize, designRect(designSize));
            stretchOldArt_ = stretch;
        },
        png);
}

}  // namespace pictolock::desktop
