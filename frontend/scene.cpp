// Composing a frame's scene from the control model, the layout and the front end's layer.
#include "frontend/scene.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/screen_id.h"
#include "frontend/confetti.h"
#include "frontend/draw_list.h"
#include "frontend/keys_overlay.h"
#include "levels/lock_paths.h"

namespace pictolock::frontend {

namespace {

Box unite(const Box& a, const Box& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

Box grown(const Box& box, int margin) {
    return {box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin};
}

// Grown (or shrunk) by `scale` about the box's centre.
Effect scaledAboutCentre(const Box& box, double scale) {
    Effect effect;
    effect.scale = scale;
    effect.shiftX = (box.x + box.width / 2.0) * (1.0 - scale);
    effect.shiftY = (box.y + box.height / 2.0) * (1.0 - scale);
    return effect;
}

// The button under the mouse stands out a little; the one under a finger sinks in.
constexpr double liftedScale = 1.06;
constexpr double pressedScale = 0.94;

SceneItem art(std::string path, std::string file, const Box& box, const Effect& effect = {}) {
    return {.kind = SceneItemKind::Art,
            .path = std::move(path),
            .box = box,
            .effect = effect,
            .art = std::move(file)};
}

SceneItem text(std::string path, std::string content, const Box& box, const TextStyle& style,
               const Effect& effect = {}) {
    return {.kind = SceneItemKind::Text,
            .path = std::move(path),
            .box = box,
            .effect = effect,
            .text = std::move(content),
            .style = style};
}

// A front-end entry drawn as it stands in the layout, at `box`, reading `content` if it writes text.
void addPiece(Scene& scene, const LayoutEntry& entry, const Box& box, const std::string& content) {
    if (!entry.art.empty()) scene.push_back(art(entry.path, entry.art, box));
    if (entry.text) scene.push_back(text(entry.path, content, box, *entry.text));
}

struct Piece {
    const LayoutEntry* entry;
    Box box;
    std::string text;
};

// Puts a piece among the others by its z, after those level with it: they stay in drawing order as they come.
// There are a handful at most; moving each into place costs the phone's download less than a sort.
void addByZ(std::vector<Piece>& pieces, Piece piece) {
    pieces.push_back(std::move(piece));
    for (size_t i = pieces.size() - 1; i > 0 && pieces[i - 1].entry->z > pieces[i].entry->z; --i)
        std::swap(pieces[i - 1], pieces[i]);
}

// The front end's own pieces that go among the controls: the chosen wheel's frame and the house
// advertisement, by their z.
std::vector<Piece> frontEndPieces(const Layout& layout, const LevelCatalogue& catalogue,
                                  const std::string& screen, const FrameLayer& layer) {
    std::vector<Piece> pieces;
    const LevelSpec* level = catalogue.levelByLabel(screen);
    const LayoutEntry* focus = layout.frontEnd("wheelFocus");
    if (focus && level && layer.focusedWheel >= 1 && layer.focusedWheel <= level->wheelCount) {
        std::optional<Box> column;
        for (LockPart part : {LockPart::StepForward, LockPart::Display, LockPart::StepBack}) {
            if (const auto place =
                    layout.place(catalogue, screen, lockPath(*level, part, layer.focusedWheel)))
                column = column ? unite(*column, place->entry->box) : place->entry->box;
        }
        if (column) {
            Box box = grown(*column, wheelFocusMargin);
            box.x += static_cast<int>(std::lround(layer.lockShift));
            addByZ(pieces, {focus, box, ""});
        }
    }
    if (layer.houseAdShown) {
        // The close button waits for its countdown, as the hint does.
        const bool closable = layer.houseAdCountdown <= 0;
        for (const char* name :
             {"houseAd", "houseAd/getFullEdition", closable ? "houseAd/close" : "houseAd/countdown"}) {
            if (!layer.houseAdAction && std::string_view(name) == "houseAd/getFullEdition") continue;
            if (const LayoutEntry* e = layout.frontEnd(name))
                addByZ(pieces, {e, e->box, closable ? "" : std::to_string(layer.houseAdCountdown)});
        }
    }
    return pieces;
}

const std::string& shownText(const FrameLayer& layer, const Control& control, const std::string& path) {
    if (layer.heldTexts) {
        for (const auto& [held, content] : *layer.heldTexts)
            if (held == path) return content;
    }
    return control.text();
}

void addNotice(Scene& scene, const Layout& layout, const FrameLayer& layer) {
    if (layer.notice.empty()) return;
    if (const LayoutEntry* notice = layout.frontEnd("notice"))
        addPiece(scene, *notice, notice->box, layer.notice);
}

// A wrong code's ring round each wheel, at full strength for most of the shake, fading as the lock settles.
double refusalOpacity(double t) {
    constexpr double fadeFrom = 0.7;
    return t < fadeFrom ? 1.0 : std::max(0.0, (1.0 - t) / (1.0 - fadeFrom));
}

bool isWheelDisplay(const LevelSpec& level, const std::string& path) {
    for (int w = 1; w <= level.wheelCount; ++w)
        if (path == lockPath(level, LockPart::Display, w)) return true;
    return false;
}

SceneItem focusFrame(const std::string& path, const Box& box, const Effect& effect) {
    return {.kind = SceneItemKind::FocusFrame,
            .path = path,
            .box = grown(box, buttonFocusMargin),
            .effect = effect};
}

// The next picture other than `now` an animation turns to as it plays on; empty on its last.
std::string comingPicture(const Placement& place, const Control& control, const std::string& now) {
    for (int frame = control.currentFrame() + 1; frame <= control.frameCount(); ++frame)
        if (std::string next = place.artForFrame(frame, control.frameCount()); next != now) return next;
    return {};
}

}  // namespace

FrameLayer solvedLevelLayer(FrameLayer layer) {
    layer.opening.reset();
    layer.notice.clear();
    return layer;
}

Scene composeOpening(const Layout& layout, const LevelCatalogue& catalogue, int openedLevel, double t) {
    Scene scene;
    const Effect lit{.opacity = std::min(1.0, t * 3.0)};  // the light comes on in the first third
    if (const LevelSpec* level = catalogue.levelByNumber(openedLevel)) {
        if (const LayoutEntry* glow = layout.frontEnd("lockOpenWheel")) {
            for (int w = 1; w <= level->wheelCount; ++w) {
                if (const auto place =
                        layout.place(catalogue, level->label, lockPath(*level, LockPart::Display, w)))
                    scene.push_back(art(glow->path, glow->art, place->entry->box, lit));
            }
        }
    }
    // The shackle rises fast and settles: an ease out over the first half.
    const double rise = 1.0 - std::pow(1.0 - std::min(1.0, t * 2.0), 3.0);
    if (const LayoutEntry* shackle = layout.frontEnd("lockOpenShackle")) {
        Box box = shackle->box;
        box.y -= static_cast<int>(std::lround(rise * shackleRise));
        scene.push_back(art(shackle->path, shackle->art, box, lit));
    }
    if (const LayoutEntry* body = layout.frontEnd("lockOpenBody"))
        scene.push_back(art(body->path, body->art, body->box, lit));
    return scene;
}

Scene composeScene(const Stage& stage, const Layout& layout, const LevelCatalogue& catalogue,
                   const FrameLayer& layer) {
    const Box design{0, 0, designWidth, designHeight};
    Scene scene;
    if (layer.opening) {
        scene.push_back({.kind = SceneItemKind::SolvedLevel, .path = "@solvedLevel", .box = design});
        Scene opening = composeOpening(layout, catalogue, layer.openedLevel, *layer.opening);
        scene.insert(scene.end(), opening.begin(), opening.end());
        addNotice(scene, layout, layer);
        return scene;
    }

    const std::string screen = stage.screen();
    scene.push_back({.kind = SceneItemKind::Paper, .path = "@paper", .box = design, .rgb = paperRgb});
    if (const auto background = layout.background(catalogue, screen))
        scene.push_back(art("@background", background->art, background->entry->box));

    const std::vector<Piece> pieces = frontEndPieces(layout, catalogue, screen, layer);
    size_t nextPiece = 0;
    const auto piecesBelow = [&](int z) {
        for (; nextPiece < pieces.size() && pieces[nextPiece].entry->z < z; ++nextPiece) {
            const Piece& piece = pieces[nextPiece];
            addPiece(scene, *piece.entry, piece.box, piece.text);
            if (piece.entry->path == layer.focusedButton)
                scene.push_back(focusFrame(piece.entry->path, piece.box, {}));
        }
    };

    const LevelSpec* level = catalogue.levelByLabel(screen);
    FrameEffects effects;
    for (const DrawItem& item : drawList(stage, layout, catalogue)) {
        const Control& control = *item.control;
        const LayoutEntry& entry = *item.place.entry;
        const std::string path = control.path();
        if (!control.parent()) piecesBelow(entry.z);
        Effect own = ownEffect(entry, control);
        if (level && layer.lockShift != 0.0 && isLockPart(control, *level)) own.shiftX += layer.lockShift;
        if (path == layer.pressedButton)
            own = scaledAboutCentre(entry.box, pressedScale);
        else if (path == layer.hoveredButton)
            own = scaledAboutCentre(entry.box, liftedScale);
        const Effect effect = effects.drawnWith(control, own);
        if (!item.place.art.empty()) {
            SceneItem picture =
                art(path, item.place.artForFrame(control.currentFrame(), control.frameCount()), entry.box,
                    effect);
            picture.widthShare = std::clamp(control.scaleX(), 0.0, 1.0);
            picture.animationFrame = entry.frames > 0;
            if (picture.animationFrame && control.playing())
                picture.comingArt = comingPicture(item.place, control, picture.art);
            scene.push_back(std::move(picture));
        }
        if (layer.refusal && level && isWheelDisplay(*level, path)) {
            if (const LayoutEntry* ring = layout.frontEnd("lockWrongWheel")) {
                Effect warned = effect;
                warned.opacity *= refusalOpacity(*layer.refusal);
                scene.push_back(art(ring->path, ring->art, entry.box, warned));
            }
        }
        if (entry.text)
            scene.push_back(text(path, shownText(layer, control, path), entry.box, *entry.text, effect));
        if (path == layer.focusedButton) scene.push_back(focusFrame(path, entry.box, effect));
    }
    if (layer.confetti && stage.screen() == ScreenId::theEnd().name()) {
        for (const ConfettiPiece& p : confettiAt(*layer.confetti))
            scene.push_back({.kind = SceneItemKind::Rectangle,
                             .path = "@confetti",
                             .effect = {.opacity = p.opacity},
                             .area = {p.x, p.y, p.width, p.height},
                             .rgb = p.rgb});
    }
    piecesBelow(INT_MAX);
    if (layer.keysShown) {
        Scene keys = keysOverlay(layer.desktopKeys);
        scene.insert(scene.end(), keys.begin(), keys.end());
    }
    addNotice(scene, layout, layer);
    return scene;
}

}  // namespace pictolock::frontend
