// Walks an art file as the game reads it and lists every shape and text with where its ink lands.
#include "tools/assets/art_scene.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>

namespace pictolock {

namespace {

using frontend::SvgDocument;
using frontend::SvgMatrix;
using frontend::SvgNode;
using frontend::SvgSegment;
using frontend::SvgStyle;

// Advance widths of DejaVu Sans Bold for the characters from ' ' to '~', in thousandths of an em. Every text
// of the art is measured as bold, the wider of the two weights.
constexpr std::array<int, 95> boldAdvance{
    348, 456,  521, 838, 696, 1002, 872, 306, 457, 457, 523, 838, 380, 415,  380, 365, 696, 696,  696,
    696, 696,  696, 696, 696, 696,  696, 400, 400, 838, 838, 838, 580, 1000, 774, 762, 734, 830,  683,
    683, 821,  837, 372, 372, 775,  637, 995, 837, 850, 733, 850, 770, 720,  682, 812, 774, 1103, 771,
    724, 725,  457, 365, 457, 838,  500, 500, 675, 716, 593, 716, 678, 435,  716, 712, 343, 343,  665,
    343, 1042, 712, 687, 716, 716,  493, 595, 478, 712, 652, 924, 645, 652,  582, 712, 365, 712,  838};
constexpr double capHeight = 0.73;       // capitals and digits
constexpr double ascenderHeight = 0.76;  // b d f h k l t and tall signs
constexpr double xHeight = 0.56;
constexpr double descenderDepth = 0.24;  // g j p q y and brackets

// The advance of the character that starts at `at`: the times and minus signs of the sums are as wide as a
// plus; any other character beyond ASCII is counted as a full em.
int advanceAt(std::string_view text, size_t at) {
    const auto u = static_cast<unsigned char>(text[at]);
    if (u >= 32 && u < 127) return boldAdvance[u - 32];
    if (text.substr(at).starts_with("\xC3\x97") || text.substr(at).starts_with("\xE2\x88\x92"))
        return boldAdvance['+' - 32];
    return 1000;
}

ArtPoint apply(const SvgMatrix& m, ArtPoint p) {
    return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
}
double scaleOf(const SvgMatrix& m) {
    return std::sqrt(std::abs(m.a * m.d - m.b * m.c));
}
// How much the map shrinks a length in the direction it shrinks most: its smaller singular value.
double leastScaleOf(const SvgMatrix& m) {
    const double p = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
    const double u = m.a * m.a + m.b * m.b - m.c * m.c - m.d * m.d, v = m.a * m.c + m.b * m.d;
    const double q = std::sqrt(u * u + 4 * v * v);
    return std::sqrt(std::max(0.0, (p - q) / 2));
}
SvgMatrix inverse(const SvgMatrix& m) {
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0) return {};
    const double e = (m.c * m.f - m.d * m.e) / det, f = (m.b * m.e - m.a * m.f) / det;
    return {m.d / det, -m.b / det, -m.c / det, m.a / det, e, f};
}
bool axisAligned(const SvgMatrix& m) {
    return m.b == 0 && m.c == 0;
}
bool hasClass(const SvgNode& node, std::string_view name) {
    return std::find(node.classes.begin(), node.classes.end(), name) != node.classes.end();
}

// Points along the outline the reader made of a shape, close enough to it for a bounding box: every end
// point, and a dozen points along each curve (the reader has turned arcs and quadratic curves into cubic
// ones).
std::vector<ArtPoint> outlinePoints(const std::vector<SvgSegment>& path) {
    std::vector<ArtPoint> out;
    ArtPoint at, start;
    for (const SvgSegment& s : path) {
        switch (s.kind) {
            case SvgSegment::Kind::move:
                at = start = {s.x, s.y};
                out.push_back(at);
                break;
            case SvgSegment::Kind::line:
                at = {s.x, s.y};
                out.push_back(at);
                break;
            case SvgSegment::Kind::cubic:
                for (int k = 1; k <= 12; ++k) {
                    const double t = k / 12.0, u = 1 - t;
                    out.push_back(
                        {u * u * u * at.x + 3 * u * u * t * s.x1 + 3 * u * t * t * s.x2 + t * t * t * s.x,
                         u * u * u * at.y + 3 * u * u * t * s.y1 + 3 * u * t * t * s.y2 + t * t * t * s.y});
                }
                at = {s.x, s.y};
                break;
            case SvgSegment::Kind::close: at = start; break;
        }
    }
    return out;
}

// What the parents hand down to an element.
struct Inherited {
    SvgMatrix map;
    SvgStyle style;  // every presentation attribute set on the element or above it
    double opacity = 1;
    std::optional<ArtBox> clip;  // the clip's rectangle, in the clip's own coordinates
    SvgMatrix intoClip;          // from the screen into the clip's coordinates
    int clipLine = 0;
    bool bleeds = false;  // inside an element marked class="bleed"
    bool mark = false;    // inside an element marked class="mark"

    bool stroked() const { return style.stroke && style.stroke->kind != frontend::SvgPaint::Kind::none; }
    double strokeWidth() const { return style.strokeWidth.value_or(1); }
    bool filled() const { return !style.fill || style.fill->kind != frontend::SvgPaint::Kind::none; }
};

class Scene {
public:
    explicit Scene(const SvgDocument& document) {
        findClips(document);
        walk(document.root, Inherited{});
    }

    std::vector<ArtThing> things() && { return std::move(drawn_); }

private:
    // Every clip path made of one rectangle, by its id: the rectangle, in the clip's own coordinates, and
    // the map from the rectangle's coordinates into the user space of what it clips.
    void findClips(const SvgDocument& document) {
        for (const auto& [id, clip] : document.clips) {
            for (const SvgNode& shape : clip.shapes) {
                if (shape.element != "rect") continue;
                ArtBox box;
                for (const ArtPoint p : outlinePoints(shape.path)) box.add(p);
                if (box.empty) continue;
                clipRects_[id] = box;
                clipLines_[id] = shape.line;
                clipMaps_[id] =
                    clip.transform.value_or(SvgMatrix{}).after(shape.transform.value_or(SvgMatrix{}));
            }
        }
    }

    Inherited inherit(const SvgNode& node, const Inherited& parent) const {
        Inherited s = parent;
        if (node.transform) s.map = s.map.after(*node.transform);
        s.style = node.style.over(parent.style);
        s.opacity *= node.opacity;
        if (hasClass(node, "bleed")) s.bleeds = true;
        if (hasClass(node, "mark")) s.mark = true;
        if (const auto it = clipRects_.find(node.clipPath); it != clipRects_.end()) {
            // A clip lies in the user space of the element that uses it; the innermost clip is checked.
            s.clip = it->second;
            s.intoClip = inverse(s.map.after(clipMaps_.at(node.clipPath)));
            s.clipLine = clipLines_.at(node.clipPath);
        }
        return s;
    }

    void walk(const SvgNode& node, const Inherited& parent) {
        const Inherited s = inherit(node, parent);
        if (node.kind == SvgNode::Kind::text) {
            addText(node, s);
            return;
        }
        if (node.kind == SvgNode::Kind::shape) addShape(node, s);
        for (const SvgNode& child : node.children) walk(child, s);
    }

    ArtThing start(ArtThing::Kind kind, const SvgNode& node, const Inherited& s, std::string what) const {
        return ArtThing{kind,     {},     {},     {},         0,         false,           false,
                        s.bleeds, s.mark, s.clip, s.clipLine, node.line, std::move(what), {},
                        0,        false,  0};
    }

    void addShape(const SvgNode& node, const Inherited& s) {
        ArtThing d = start(ArtThing::Kind::Other, node, s, "the <" + node.element + ">");
        if (node.element == "rect" && axisAligned(s.map))
            d.kind = ArtThing::Kind::Rect;
        else if (node.element == "circle" && axisAligned(s.map) && std::abs(s.map.a) == std::abs(s.map.d))
            d.kind = ArtThing::Kind::Circle;
        const std::vector<ArtPoint> points = outlinePoints(node.path);
        if (points.empty()) return;
        for (const ArtPoint p : points) {
            const ArtPoint drawn = apply(s.map, p);
            d.outline.push_back(drawn);
            d.bounds.add(drawn);
            d.inClip.add(apply(s.intoClip, drawn));
            if (d.kind == ArtThing::Kind::Rect || d.kind == ArtThing::Kind::Circle) d.shape.add(drawn);
        }
        d.edge = s.stroked() ? s.strokeWidth() * scaleOf(s.map) / 2 : 0;
        d.bounds = d.bounds.grown(d.edge);
        d.inClip = d.inClip.grown(d.edge * scaleOf(s.intoClip));
        // A box a text can sit in has a visible edge: an outline, or a fill that is not a faint shadow.
        d.solid = s.filled() && s.style.fillOpacity.value_or(1) * s.opacity > 0.5;
        d.outlined = s.stroked();
        d.strokeWidth = s.stroked() ? s.strokeWidth() * leastScaleOf(s.map) : 0;
        d.filled = s.filled();
        drawn_.push_back(std::move(d));
    }

    void addText(const SvgNode& node, const Inherited& s) {
        const std::string text = artTextOf(node);
        if (text.empty()) return;
        const double size = s.style.fontSize.value_or(16);
        double width = 0;
        double top = xHeight, bottom = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x80 && u < 0xC0) continue;  // the rest of a character beyond ASCII
            width += advanceAt(text, i) * size / 1000;
            if (std::isupper(u) || std::isdigit(u)) top = std::max(top, capHeight);
            if (std::string_view("bdfhklt?!'\"/|()[]{}#%&@").find(c) != std::string_view::npos || u >= 127)
                top = std::max(top, ascenderHeight);
            if (std::string_view("gjpqyQ,;()[]{}|/").find(c) != std::string_view::npos)
                bottom = descenderDepth;
        }
        const auto characters = std::count_if(
            text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
        width += s.style.letterSpacing.value_or(0) * static_cast<double>(characters - 1);
        const double x = node.textX, y = node.textY;
        const frontend::SvgAnchor anchor = s.style.anchor.value_or(frontend::SvgAnchor::start);
        const double left = anchor == frontend::SvgAnchor::middle ? x - width / 2
                            : anchor == frontend::SvgAnchor::end  ? x - width
                                                                  : x;
        ArtThing d = start(ArtThing::Kind::Text, node, s, "the text \"" + text + "\"");
        for (const ArtPoint p :
             {ArtPoint{left, y - top * size}, ArtPoint{left + width, y - top * size},
              ArtPoint{left, y + bottom * size}, ArtPoint{left + width, y + bottom * size}}) {
            d.bounds.add(apply(s.map, p));
            d.inClip.add(apply(s.intoClip, apply(s.map, p)));
        }
        d.fontSize = size * leastScaleOf(s.map);
        drawn_.push_back(std::move(d));
    }

    std::map<std::string, ArtBox> clipRects_;
    std::map<std::string, int> clipLines_;
    std::map<std::string, SvgMatrix> clipMaps_;
    std::vector<ArtThing> drawn_;
};

}  // namespace

void ArtBox::add(ArtPoint p) {
    if (empty) {
        left = right = p.x;
        top = bottom = p.y;
        empty = false;
        return;
    }
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
}

std::string artTextOf(const SvgNode& text) {
    std::string out;
    for (const frontend::SvgTextRun& run : text.runs) out += run.text;
    return out;
}

std::vector<ArtThing> artThings(const SvgDocument& document) {
    return Scene(document).things();
}

}  // namespace pictolock
