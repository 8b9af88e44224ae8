// Where the art's shapes and texts land: text that crowds the edge of its box, and art cut off by a clip.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frontend/svg/svg_document.h"
#include "tools/assets/svg_check.h"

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

struct Point {
    double x = 0, y = 0;
};

Point apply(const SvgMatrix& m, Point p) {
    return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
}
double scaleOf(const SvgMatrix& m) {
    return std::sqrt(std::abs(m.a * m.d - m.b * m.c));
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

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;

    void add(Point p) {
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
    Box grown(double by) const { return {left - by, top - by, right + by, bottom + by, empty}; }
    bool contains(Point p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
    Point centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
    double area() const { return (right - left) * (bottom - top); }
};

// Points along the outline the reader made of a shape, close enough to it for a bounding box: every end
// point, and a dozen points along each curve (the reader has turned arcs and quadratic curves into cubic
// ones).
std::vector<Point> outlinePoints(const std::vector<SvgSegment>& path) {
    std::vector<Point> out;
    Point at, start;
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
    std::optional<Box> clip;  // the clip's rectangle, in the clip's own coordinates
    SvgMatrix intoClip;       // from the screen into the clip's coordinates
    int clipLine = 0;
    bool bleeds = false;  // inside an element marked class="bleed"

    bool stroked() const { return style.stroke && style.stroke->kind != frontend::SvgPaint::Kind::none; }
    double strokeWidth() const { return style.strokeWidth.value_or(1); }
    bool filled() const { return !style.fill || style.fill->kind != frontend::SvgPaint::Kind::none; }
};

// One thing drawn, in the order it is drawn.
struct Drawn {
    enum class Kind { Rect, Circle, Text, Other } kind;
    Box bounds;     // all its ink, stroke included
    Box inClip;     // the same, in the coordinates of the clip it is drawn under
    Box shape;      // a rect's or circle's geometry without the stroke
    double edge;    // half the stroke, on screen: the box's inner edge lies that far inside `shape`
    bool solid;     // filled, and not a faint shadow
    bool outlined;  // has a stroke
    bool bleeds;    // marked as scenery that runs on under a clip's edge
    std::optional<Box> clip;
    int clipLine;
    int line;
    std::string what;
};

// The text of a text element, its tspans' included, with its white space as the reader collapsed it.
std::string textOf(const SvgNode& text) {
    std::string out;
    for (const frontend::SvgTextRun& run : text.runs) out += run.text;
    return out;
}

class Layout {
public:
    explicit Layout(const SvgDocument& document) {
        findClips(document);
        walk(document.root, Inherited{});
    }

    std::vector<std::string> faults() const {
        std::vector<std::string> out;
        for (size_t t = 0; t < drawn_.size(); ++t) {
            const Drawn& text = drawn_[t];
            if (text.kind == Drawn::Kind::Text) checkClearance(t, out);
        }
        for (const Drawn& d : drawn_) {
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
        const Drawn& text = drawn_[t];
        const Point middle = text.bounds.centre();
        const Drawn* box = nullptr;
        for (size_t k = t; k-- > 0;) {
            const Drawn& d = drawn_[k];
            bool under = false;
            if (d.kind == Drawn::Kind::Rect) {
                under = (d.solid || d.outlined) && d.shape.contains(middle);
            } else if (d.kind == Drawn::Kind::Circle) {
                const Point c = d.shape.centre();
                under = (d.solid || d.outlined) &&
                        std::hypot(middle.x - c.x, middle.y - c.y) <= (d.shape.right - d.shape.left) / 2;
            } else if (d.kind == Drawn::Kind::Other) {
                under = d.solid && d.bounds.contains(middle);
            }
            if (under) {
                box = &d;
                break;
            }
        }
        if (!box || box->kind != Drawn::Kind::Rect) return;
        const Box inner = box->shape.grown(-box->edge);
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
    static void checkInsideClip(const Drawn& d, std::vector<std::string>& out) {
        if (d.bleeds) return;
        const Box& clip = *d.clip;
        const Box& b = d.inClip;
        const bool inside = b.left >= clip.left - clipSlack && b.right <= clip.right + clipSlack &&
                            b.top >= clip.top - clipSlack && b.bottom <= clip.bottom + clipSlack;
        const bool acrossWidth = b.left <= clip.left + clipSlack && b.right >= clip.right - clipSlack;
        const bool acrossHeight = b.top <= clip.top + clipSlack && b.bottom >= clip.bottom - clipSlack;
        if (inside || acrossWidth || acrossHeight) return;
        out.push_back("line " + std::to_string(d.line) + ": " + d.what + " is cut off by the clip of line " +
                      std::to_string(d.clipLine) +
                      "; keep it inside, run it across the whole clip or mark it class=\"bleed\"");
    }

    // Every clip path made of one rectangle, by its id: the rectangle, in the clip's own coordinates, and
    // the map from the rectangle's coordinates into the user space of what it clips.
    void findClips(const SvgDocument& document) {
        for (const auto& [id, clip] : document.clips) {
            for (const SvgNode& shape : clip.shapes) {
                if (shape.element != "rect") continue;
                Box box;
                for (const Point p : outlinePoints(shape.path)) box.add(p);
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
        if (std::find(node.classes.begin(), node.classes.end(), "bleed") != node.classes.end())
            s.bleeds = true;
        if (const auto it = clipRects_.find(node.clipPath); it != clipRects_.end()) {
            // A clip lies in the user space of the element that uses it; the innermost clip is checked.
            s.clip = it->second;
            s.intoClip = inverse(s.map.after(clipMaps_.at(node.clipPath)));
            s.clipLine = clipLines_.at(node.clipPath);
        }
        return s;
    }

    // Gradients and clip paths are not drawn where they stand, so the reader keeps them apart from the tree.
    void walk(const SvgNode& node, const Inherited& parent) {
        const Inherited s = inherit(node, parent);
        if (node.kind == SvgNode::Kind::text) {
            addText(node, s);
            return;
        }
        if (node.kind == SvgNode::Kind::shape) addShape(node, s);
        for (const SvgNode& child : node.children) walk(child, s);
    }

    void addShape(const SvgNode& node, const Inherited& s) {
        Drawn d{
            Drawn::Kind::Other,          {}, {}, {}, 0, false, false, s.bleeds, s.clip, s.clipLine, node.line,
            "the <" + node.element + ">"};
        if (node.element == "rect" && axisAligned(s.map))
            d.kind = Drawn::Kind::Rect;
        else if (node.element == "circle" && axisAligned(s.map) && std::abs(s.map.a) == std::abs(s.map.d))
            d.kind = Drawn::Kind::Circle;
        const std::vector<Point> points = outlinePoints(node.path);
        if (points.empty()) return;
        for (const Point p : points) {
            d.bounds.add(apply(s.map, p));
            d.inClip.add(apply(s.intoClip, apply(s.map, p)));
            if (d.kind == Drawn::Kind::Rect || d.kind == Drawn::Kind::Circle) d.shape.add(apply(s.map, p));
        }
        d.edge = s.stroked() ? s.strokeWidth() * scaleOf(s.map) / 2 : 0;
        d.bounds = d.bounds.grown(d.edge);
        d.inClip = d.inClip.grown(d.edge * scaleOf(s.intoClip));
        // A box a text can sit in has a visible edge: an outline, or a fill that is not a faint shadow.
        d.solid = s.filled() && s.style.fillOpacity.value_or(1) * s.opacity > 0.5;
        d.outlined = s.stroked();
        drawn_.push_back(std::move(d));
    }

    void addText(const SvgNode& node, const Inherited& s) {
        const std::string text = textOf(node);
        if (text.empty()) return;
        const double size = s.style.fontSize.value_or(16);
        double width = 0;
        double top = xHeight, bottom = 0;
        for (char c : text) {
            const auto u = static_cast<unsigned char>(c);
            width += (u >= 32 && u < 127 ? boldAdvance[u - 32] : 1000) * size / 1000;
            if (std::isupper(u) || std::isdigit(u)) top = std::max(top, capHeight);
            if (std::string_view("bdfhklt?!'\"/|()[]{}#%&@").find(c) != std::string_view::npos || u >= 127)
                top = std::max(top, ascenderHeight);
            if (std::string_view("gjpqyQ,;()[]{}|/").find(c) != std::string_view::npos)
                bottom = descenderDepth;
        }
        width += s.style.letterSpacing.value_or(0) * static_cast<double>(text.size() - 1);
        const double x = node.textX, y = node.textY;
        const frontend::SvgAnchor anchor = s.style.anchor.value_or(frontend::SvgAnchor::start);
        const double left = anchor == frontend::SvgAnchor::middle ? x - width / 2
                            : anchor == frontend::SvgAnchor::end  ? x - width
                                                                  : x;
        Drawn d{
            Drawn::Kind::Text,          {}, {}, {}, 0, false, false, s.bleeds, s.clip, s.clipLine, node.line,
            "the text \"" + text + "\""};
        for (const Point p : {Point{left, y - top * size}, Point{left + width, y - top * size},
                              Point{left, y + bottom * size}, Point{left + width, y + bottom * size}}) {
            d.bounds.add(apply(s.map, p));
            d.inClip.add(apply(s.intoClip, apply(s.map, p)));
        }
        drawn_.push_back(std::move(d));
    }

    std::map<std::string, Box> clipRects_;
    std::map<std::string, int> clipLines_;
    std::map<std::string, SvgMatrix> clipMaps_;
    std::vector<Drawn> drawn_;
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
