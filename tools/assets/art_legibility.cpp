// How big the art's texts and marks come out on a small phone, and whether they crowd each other there.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "frontend/svg/svg_document.h"
#include "tools/assets/art_scene.h"
#include "tools/assets/svg_check.h"

namespace pictolock {

namespace {

constexpr double capHeight = 0.73;  // of DejaVu Sans, capitals and digits, in ems
// Directions the widths and gaps of marks are measured in, besides the ones across their outlines' pieces and
// the line between two marks' middles.
constexpr int directions = 36;

std::string cssPx(double v) {
    char out[32];
    std::snprintf(out, sizeof out, "%.1f", v);
    return out;
}

double along(ArtPoint p, ArtPoint u) {
    return p.x * u.x + p.y * u.y;
}
ArtPoint direction(int k) {
    const double a = std::numbers::pi * k / directions;
    return {std::cos(a), std::sin(a)};
}

// A filled mark: its outline, and half its stroke, which adds to the ink on every side.
struct Dot {
    const ArtThing* thing;
    double halfStroke;

    double extent(ArtPoint u, double& low) const {
        low = along(thing->outline.front(), u);
        double high = low;
        for (const ArtPoint p : thing->outline) {
            low = std::min(low, along(p, u));
            high = std::max(high, along(p, u));
        }
        low -= halfStroke;
        return high + halfStroke;
    }
    // The directions across each piece of the outline, where a polygon is at its thinnest and where two of
    // them leave their widest gap, and evenly spread ones for the curves.
    void across(std::vector<ArtPoint>& out) const {
        for (int k = 0; k < directions; ++k) out.push_back(direction(k));
        const std::vector<ArtPoint>& o = thing->outline;
        for (size_t i = 0; i + 1 < o.size(); ++i) {
            const double dx = o[i + 1].x - o[i].x, dy = o[i + 1].y - o[i].y, d = std::hypot(dx, dy);
            if (d > 0) out.push_back({-dy / d, dx / d});
        }
    }
    // The thinnest width of the ink: a dot's diameter, a dash's thickness (0 for a straight line).
    double width() const {
        std::vector<ArtPoint> lines;
        across(lines);
        double least = -1;
        for (const ArtPoint u : lines) {
            double low = 0;
            const double high = extent(u, low);
            if (least < 0 || high - low < least) least = high - low;
        }
        return least;
    }
};

// The clear space between two filled marks: the widest gap their shadows leave on any line they are cast
// on. It never says more than the true gap, and says it exactly for two round dots and for polygons.
double gapBetween(const Dot& a, const Dot& b) {
    const ArtPoint ca = a.thing->bounds.centre(), cb = b.thing->bounds.centre();
    std::vector<ArtPoint> lines;
    if (const double d = std::hypot(cb.x - ca.x, cb.y - ca.y); d > 0)
        lines.push_back({(cb.x - ca.x) / d, (cb.y - ca.y) / d});
    a.across(lines);
    b.across(lines);
    double widest = -1e9;
    for (const ArtPoint u : lines) {
        double lowA = 0, lowB = 0;
        const double highA = a.extent(u, lowA), highB = b.extent(u, lowB);
        widest = std::max({widest, lowB - highA, lowA - highB});
    }
    return widest;
}

class Legibility {
public:
    explicit Legibility(const frontend::SvgDocument& document) : drawn_(artThings(document)) {}

    PhoneLegibility measure() const {
        PhoneLegibility out;
        std::vector<const ArtThing*> texts;
        std::vector<Dot> dots;
        std::vector<const ArtThing*> marks;
        for (const ArtThing& d : drawn_) {
            // A mark drawn in layers, colour over ink, is as wide as its widest layer: a shape that lies
            // inside a mark drawn before it and is nearly as big is part of that mark. (A pip on a die's
            // face is a mark of its own.)
            if (d.kind != ArtThing::Kind::Text && d.mark && !d.outline.empty()) {
                const bool layer = std::any_of(marks.begin(), marks.end(), [&](const ArtThing* under) {
                    return layerOf(d.bounds, under->bounds);
                });
                marks.push_back(&d);
                if (layer) continue;
            }
            if (d.kind == ArtThing::Kind::Text) {
                texts.push_back(&d);
                const double height = d.fontSize * capHeight * phoneScale;
                keepSmallest(out.smallestTextHeight, height);
                if (below(height, textHeightFloor))
                    fault(out, d,
                          "stands " + cssPx(height) + " px tall on the phone; capitals and digits need " +
                              cssPx(textHeightFloor));
            } else if (d.mark && !d.outline.empty()) {
                const Dot dot{&d, d.strokeWidth / 2};
                if (d.filled && dot.width() - d.strokeWidth >= 1) {
                    dots.push_back(dot);
                    const double width = dot.width() * phoneScale;
                    keepSmallest(out.smallestDot, width);
                    if (below(width, dotFloor))
                        fault(out, d,
                              "is a mark " + cssPx(width) + " px across on the phone; a mark needs " +
                                  cssPx(dotFloor));
                } else {
                    // A stroke with nothing inside it: a line, a tick, a hand, a stick.
                    const double width = d.strokeWidth * phoneScale;
                    keepSmallest(out.smallestLine, width);
                    if (below(width, lineFloor))
                        fault(out, d,
                              "is a line mark " + cssPx(width) + " px thick on the phone; it needs " +
                                  cssPx(lineFloor));
                }
            }
        }
        checkDotGaps(dots, out);
        checkTextGaps(texts, out);
        return out;
    }

private:
    // Sizes are measured to a tenth of a pixel: one that rounds to the floor is on it.
    static bool below(double measured, double floor) { return measured + 0.05 < floor; }
    static bool layerOf(const ArtBox& a, const ArtBox& b) {
        return a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom &&
               a.right - a.left >= (b.right - b.left) / 2 && a.bottom - a.top >= (b.bottom - b.top) / 2;
    }
    static void keepSmallest(std::optional<double>& smallest, double v) {
        if (!smallest || v < *smallest) smallest = v;
    }
    static void fault(PhoneLegibility& out, const ArtThing& d, const std::string& message) {
        out.faults.push_back("line " + std::to_string(d.line) + ": " + d.what + " " + message);
    }

    // Marks that are counted must stay apart; a mark drawn in layers (ink under colour) is one mark, so
    // two whose middles lie inside each other are not compared.
    static void checkDotGaps(const std::vector<Dot>& dots, PhoneLegibility& out) {
        // Marks further apart than this are no neighbours: their gap is neither measured nor reported.
        const double reach = 3 * dotGapFloor / phoneScale;
        for (size_t i = 0; i < dots.size(); ++i) {
            for (size_t j = i + 1; j < dots.size(); ++j) {
                const ArtBox& a = dots[i].thing->bounds;
                const ArtBox& b = dots[j].thing->bounds;
                if (a.contains(b.centre()) || b.contains(a.centre())) continue;
                if (b.left > a.right + reach || a.left > b.right + reach || b.top > a.bottom + reach ||
                    a.top > b.bottom + reach)
                    continue;
                const double gap = gapBetween(dots[i], dots[j]) * phoneScale;
                keepSmallest(out.smallestDotGap, gap);
                if (below(gap, dotGapFloor))
                    fault(out, *dots[j].thing,
                          "comes within " + cssPx(std::max(gap, 0.0)) + " px of the mark on line " +
                              std::to_string(dots[i].thing->line) + " on the phone; marks keep " +
                              cssPx(dotGapFloor) + " px apart to be counted");
            }
        }
    }

    static void checkTextGaps(const std::vector<const ArtThing*>& texts, PhoneLegibility& out) {
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const ArtBox& a = texts[i]->bounds;
                const ArtBox& b = texts[j]->bounds;
                // A text drawn over its own shadow is one text.
                if (a.contains(b.centre()) || b.contains(a.centre())) continue;
                const double across = std::max(b.left - a.right, a.left - b.right);
                const double down = std::max(b.top - a.bottom, a.top - b.bottom);
                // Texts set side by side on one line, such as a sign before its number, read as one run:
                // their letters keep the font's own spacing.
                const double shared = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
                const double lower = std::min(a.bottom - a.top, b.bottom - b.top);
                // (The widths are the letters' advances, so two such texts may overlap by their side
                // bearings, a twentieth of an em, without their ink meeting.)
                const double bearings = std::min(texts[i]->fontSize, texts[j]->fontSize) / 20;
                if (across >= -bearings && shared >= lower / 2) continue;
                const double gap = std::max(across, down) * phoneScale;
                if (below(gap, textGapFloor))
                    fault(out, *texts[j],
                          "runs within " + cssPx(std::max(gap, 0.0)) + " px of the text on line " +
                              std::to_string(texts[i]->line) + " on the phone; texts keep " +
                              cssPx(textGapFloor) + " px apart");
            }
        }
    }

    const std::vector<ArtThing> drawn_;
};

}  // namespace

PhoneLegibility checkPhoneLegibility(std::string_view text) {
    PhoneLegibility unread;
    if (!checkSvg(text).ok()) {
        unread.faults.push_back("the file does not pass the SVG check, so it cannot be measured");
        return unread;
    }
    const frontend::SvgReading reading = frontend::readSvgDocument(text);
    if (!reading.document) {
        unread.faults.push_back("the game cannot read the file (" + reading.error +
                                "), so it cannot be measured");
        return unread;
    }
    return Legibility(*reading.document).measure();
}

}  // namespace pictolock
