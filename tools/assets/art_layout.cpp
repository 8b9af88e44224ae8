// Where the art's shapes and texts land: text that crowds the edge of its box, and art cut off by a clip.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frontend/svg/svg_document.h"
#include "tools/assets/art_scene.h"
#include "tools/assets/svg_check.h"

namespace pictolock {

namespace {

class Layout {
public:
    explicit Layout(const frontend::SvgDocument& document) : drawn_(artThings(document)) {}

    std::vector<std::string> faults() const {
        std::vector<std::string> out;
        for (size_t t = 0; t < drawn_.size(); ++t) {
            const ArtThing& text = drawn_[t];
            if (text.kind == ArtThing::Kind::Text) checkClearance(t, out);
        }
        for (const ArtThing& d : drawn_) {
            if (d.clip) checkInsideClip(d, out);
        }
        return out;
    }

private:
    // The gap a text keeps to the inner edge of its box, in design pixels (half of it on a small phone).
    static constexpr double textClearance = 6;
    // A clip may cut this much of a shape's outline: the width of a hairline, no more.
    static constexpr double clipSlack = 0.5;

    // The box a text sits in is the topmost solid thing drawn under its middle before it. When that is a
    // rectangle, the text stays well inside the rectangle's inner edge. (Round badges, dials and drawn
    // shapes are left alone: a bounding box says too little about where their edge meets the letters.)
    void checkClearance(size_t t, std::vector<std::string>& out) const {
        const ArtThing& text = drawn_[t];
        const ArtPoint middle = text.bounds.centre();
        const ArtThing* box = nullptr;
        for (size_t k = t; k-- > 0;) {
            const ArtThing& d = drawn_[k];
            bool under = false;
            if (d.kind == ArtThing::Kind::Rect) {
                under = (d.solid || d.outlined) && d.shape.contains(middle);
            } else if (d.kind == ArtThing::Kind::Circle) {
                const ArtPoint c = d.shape.centre();
                under = (d.solid || d.outlined) &&
                        std::hypot(middle.x - c.x, middle.y - c.y) <= (d.shape.right - d.shape.left) / 2;
            } else if (d.kind == ArtThing::Kind::Other) {
                under = d.solid && d.bounds.contains(middle);
            }
            if (under) {
                box = &d;
                break;
            }
        }
        if (!box || box->kind != ArtThing::Kind::Rect) return;
        const ArtBox inner = box->shape.grown(-box->edge);
        const double gap = std::min({text.bounds.left - inner.left, inner.right - text.bounds.right,
                                     text.bounds.top - inner.top, inner.bottom - text.bounds.bottom});
        if (gap < textClearance) {
            out.push_back("line " + std::to_string(text.line) + ": " + text.what + " comes within " +
                          std::to_string(static_cast<int>(std::floor(gap))) +
                          " px of the edge of its box (line " + std::to_string(box->line) + "); keep " +
                          std::to_string(static_cast<int>(textClearance)) + " px clear");
        }
    }

    // Inside a clip, a thing stays whole, or is a band that runs across the whole clip (a sky, the sea, the
    // ground), or is marked class="bleed": scenery that runs on under the frame, such as a brick wall.
    static void checkInsideClip(const ArtThing& d, std::vector<std::string>& out) {
        if (d.bleeds) return;
        const ArtBox& clip = *d.clip;
        const ArtBox& b = d.inClip;
        const bool inside = b.left >= clip.left - clipSlack && b.right <= clip.right + clipSlack &&
                            b.top >= clip.top - clipSlack && b.bottom <= clip.bottom + clipSlack;
        const bool acrossWidth = b.left <= clip.left + clipSlack && b.right >= clip.right - clipSlack;
        const bool acrossHeight = b.top <= clip.top + clipSlack && b.bottom >= clip.bottom - clipSlack;
        if (inside || acrossWidth || acrossHeight) return;
        out.push_back("line " + std::to_string(d.line) + ": " + d.what + " is cut off by the clip of line " +
                      std::to_string(d.clipLine) +
                      "; keep it inside, run it across the whole clip or mark it class=\"bleed\"");
    }

    const std::vector<ArtThing> drawn_;
};

}  // namespace

std::vector<std::string> checkArtLayout(std::string_view text) {
    if (!checkSvg(text).ok()) return {"the file does not pass the SVG check, so its layout cannot be read"};
    const frontend::SvgReading reading = frontend::readSvgDocument(text);
    if (!reading.document)
        return {"the game cannot read the file (" + reading.error + "), so its layout cannot be read"};
    return Layout(*reading.document).faults();
}

}  // namespace pictolock
