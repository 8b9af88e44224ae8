// Where the art's shapes and texts land: text that crowds the edge of its box, and art cut off by a clip.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>

#include "tools/assets/svg_check.h"
#include "tools/assets/svg_tree.h"

namespace pictolock {

namespace {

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

// An affine map x' = a x + c y + e, y' = b x + d y + f, as SVG writes it.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // This map after `m`: the map of a child whose own transform is `m`.
    Affine times(const Affine& m) const {
        return {a * m.a + c * m.b, b * m.a + d * m.b,     a * m.c + c * m.d,
                b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
    }
    double scale() const { return std::sqrt(std::abs(a * d - b * c)); }
    Affine inverse() const {
        const double det = a * d - b * c;
        if (det == 0) return {};
        return {d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
    }
    bool axisAligned() const { return b == 0 && c == 0; }
};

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

// Where a number that has reached `j` ends: more digits, one dot (unless `dot` says it had one) and one
// exponent with its sign. SVG packs numbers together, so "1.5.5" is two numbers and "-5-5" too.
size_t numberEnd(std::string_view s, size_t j, bool dot) {
    bool exponent = false;
    while (j < s.size()) {
        const char c = s[j];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            ++j;
        } else if (c == '.' && !dot && !exponent) {
            dot = true;
            ++j;
        } else if ((c == 'e' || c == 'E') && !exponent) {
            exponent = true;
            ++j;
            if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
        } else {
            break;
        }
    }
    return j;
}

// A run of numbers in an attribute: "10 20", "10,20", "-5-5", "1.5.5", "1e2".
std::vector<double> numbers(std::string_view s) {
    std::vector<double> out;
    size_t i = 0;
    while (i < s.size()) {
        const char ch = s[i];
        if (!(std::isdigit(static_cast<unsigned char>(ch)) || ch == '-' || ch == '+' || ch == '.')) {
            ++i;
            continue;
        }
        const size_t j = numberEnd(s, i + 1, ch == '.');
        out.push_back(std::strtod(std::string(s.substr(i, j - i)).c_str(), nullptr));
        i = j;
    }
    return out;
}

double number(const SvgElement& e, std::string_view key, double otherwise = 0) {
    const std::string* v = e.attribute(key);
    if (!v) return otherwise;
    const std::vector<double> n = numbers(*v);
    return n.empty() ? otherwise : n.front();
}

Affine parseTransform(std::string_view s) {
    Affine m;
    size_t i = 0;
    while (i < s.size()) {
        const size_t open = s.find('(', i);
        const size_t close = s.find(')', open);
        if (open == std::string_view::npos || close == std::string_view::npos) break;
        std::string_view name = s.substr(i, open - i);
        while (!name.empty() && (name.front() == ' ' || name.front() == ',')) name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        const std::vector<double> v = numbers(s.substr(open + 1, close - open - 1));
        const auto at = [&](size_t k, double otherwise) { return k < v.size() ? v[k] : otherwise; };
        Affine t;
        if (name == "matrix" && v.size() == 6) {
            t = {v[0], v[1], v[2], v[3], v[4], v[5]};
        } else if (name == "translate") {
            t.e = at(0, 0);
            t.f = at(1, 0);
        } else if (name == "scale") {
            t.a = at(0, 1);
            t.d = at(1, t.a);
        } else if (name == "rotate") {
            const double r = at(0, 0) * std::numbers::pi / 180, cx = at(1, 0), cy = at(2, 0);
            const Affine turn{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
            t = Affine{1, 0, 0, 1, cx, cy}.times(turn).times(Affine{1, 0, 0, 1, -cx, -cy});
        } else if (name == "skewX") {
            t.c = std::tan(at(0, 0) * std::numbers::pi / 180);
        } else if (name == "skewY") {
            t.b = std::tan(at(0, 0) * std::numbers::pi / 180);
        }
        m = m.times(t);
        i = close + 1;
    }
    return m;
}

// Points along an SVG path, close enough to its outline for a bounding box: every end and control point's
// curve is sampled, and arcs are followed round their centre.
std::vector<Point> pathPoints(std::string_view d) {
    std::vector<Point> out;
    Point at, start, lastControl;
    char previous = 0;
    size_t i = 0;
    char command = 0;
    const auto isCommand = [](char c) {
        return std::string_view("MmLlHhVvCcSsQqTtAaZz").find(c) != std::string_view::npos;
    };
    // Reads the next number; arc flags may be packed together ("a5 5 0 011 1").
    const auto next = [&](bool flag = false) -> std::optional<double> {
        while (i < d.size() && (d[i] == ' ' || d[i] == ',' || d[i] == '\n' || d[i] == '\t' || d[i] == '\r'))
            ++i;
        if (i >= d.size() || isCommand(d[i])) return std::nullopt;
        if (flag) return d[i++] == '1' ? 1.0 : 0.0;
        size_t j = i;
        if (d[j] == '-' || d[j] == '+') ++j;
        j = numberEnd(d, j, false);
        if (j == i) {
            ++i;
            return std::nullopt;
        }
        const double v = std::strtod(std::string(d.substr(i, j - i)).c_str(), nullptr);
        i = j;
        return v;
    };
    const auto cubic = [&](Point p0, Point p1, Point p2, Point p3) {
        for (int k = 1; k <= 12; ++k) {
            const double t = k / 12.0, u = 1 - t;
            out.push_back(
                {u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                 u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
        }
    };
    const auto quadratic = [&](Point p0, Point p1, Point p2) {
        for (int k = 1; k <= 12; ++k) {
            const double t = k / 12.0, u = 1 - t;
            out.push_back({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                           u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
        }
    };
    const auto arc = [&](Point p0, double rx, double ry, double degrees, bool large, bool sweep, Point p1) {
        rx = std::abs(rx);
        ry = std::abs(ry);
        if (rx == 0 || ry == 0) {
            out.push_back(p1);
            return;
        }
        const double phi = degrees * std::numbers::pi / 180, cs = std::cos(phi), sn = std::sin(phi);
        const double dx = (p0.x - p1.x) / 2, dy = (p0.y - p1.y) / 2;
        const double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
        const double grow = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        if (grow > 1) {
            rx *= std::sqrt(grow);
            ry *= std::sqrt(grow);
        }
        const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        double k = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
        if (large == sweep) k = -k;
        const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
        const double cx = cs * cx1 - sn * cy1 + (p0.x + p1.x) / 2,
                     cy = sn * cx1 + cs * cy1 + (p0.y + p1.y) / 2;
        const auto angle = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        const double theta = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
        double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
        if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
        if (sweep && delta < 0) delta += 2 * std::numbers::pi;
        for (int s = 1; s <= 24; ++s) {
            const double t = theta + delta * s / 24;
            out.push_back({cx + rx * std::cos(t) * cs - ry * std::sin(t) * sn,
                           cy + rx * std::cos(t) * sn + ry * std::sin(t) * cs});
        }
    };
    while (i < d.size()) {
        while (i < d.size() && (d[i] == ' ' || d[i] == ',' || d[i] == '\n' || d[i] == '\t' || d[i] == '\r'))
            ++i;
        if (i >= d.size()) break;
        if (isCommand(d[i])) {
            command = d[i++];
        } else if (command == 0) {
            break;
        }
        const bool relative = std::islower(static_cast<unsigned char>(command));
        const Point base = relative ? at : Point{};
        const auto point = [&]() -> std::optional<Point> {
            const auto x = next();
            const auto y = next();
            if (!x || !y) return std::nullopt;
            return Point{base.x + *x, base.y + *y};
        };
        const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        if (kind == 'Z') {
            at = start;
            previous = 'Z';
            continue;
        }
        bool ok = true;
        if (kind == 'M' || kind == 'L' || kind == 'T') {
            const auto p = point();
            if (!p) {
                ok = false;
            } else if (kind == 'T') {
                const Point c = (previous == 'Q' || previous == 'T')
                                    ? Point{2 * at.x - lastControl.x, 2 * at.y - lastControl.y}
                                    : at;
                quadratic(at, c, *p);
                lastControl = c;
                at = *p;
            } else {
                out.push_back(*p);
                at = *p;
                if (kind == 'M') {
                    start = *p;
                    command = relative ? 'l' : 'L';  // further pairs after a move are lines
                }
            }
        } else if (kind == 'H' || kind == 'V') {
            const auto v = next();
            if (!v) {
                ok = false;
            } else {
                if (kind == 'H')
                    at.x = relative ? at.x + *v : *v;
                else
                    at.y = relative ? at.y + *v : *v;
                out.push_back(at);
            }
        } else if (kind == 'C') {
            const auto p1 = point(), p2 = point(), p3 = point();
            if (!p1 || !p2 || !p3) {
                ok = false;
            } else {
                cubic(at, *p1, *p2, *p3);
                lastControl = *p2;
                at = *p3;
            }
        } else if (kind == 'S') {
            const auto p2 = point(), p3 = point();
            if (!p2 || !p3) {
                ok = false;
            } else {
                const Point p1 = (previous == 'C' || previous == 'S')
                                     ? Point{2 * at.x - lastControl.x, 2 * at.y - lastControl.y}
                                     : at;
                cubic(at, p1, *p2, *p3);
                lastControl = *p2;
                at = *p3;
            }
        } else if (kind == 'Q') {
            const auto p1 = point(), p2 = point();
            if (!p1 || !p2) {
                ok = false;
            } else {
                quadratic(at, *p1, *p2);
                lastControl = *p1;
                at = *p2;
            }
        } else if (kind == 'A') {
            const auto rx = next(), ry = next(), turn = next(), large = next(true), sweep = next(true);
            const auto p = point();
            if (!rx || !ry || !turn || !large || !sweep || !p) {
                ok = false;
            } else {
                arc(at, *rx, *ry, *turn, *large != 0, *sweep != 0, *p);
                at = *p;
            }
        } else {
            ok = false;
        }
        if (!ok) break;
        previous = kind;
    }
    return out;
}

// What the parents hand down to an element.
struct Inherited {
    Affine map;
    bool stroked = false;
    double strokeWidth = 1;
    bool filled = true;
    double fillOpacity = 1;
    double opacity = 1;
    double fontSize = 16;
    std::string anchor = "start";
    double letterSpacing = 0;
    std::optional<Box> clip;  // the clip's rectangle, in the clip's own coordinates
    Affine intoClip;          // from the screen into the clip's coordinates
    int clipLine = 0;
    bool bleeds = false;  // inside an element marked class="bleed"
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

std::string clipId(const std::string& value) {
    const size_t hash = value.find('#');
    const size_t end = value.find(')', hash);
    if (hash == std::string::npos || end == std::string::npos) return {};
    return value.substr(hash + 1, end - hash - 1);
}

std::string collectText(const SvgElement& e) {
    std::string out = e.text;
    for (const SvgElement& child : e.children) out += collectText(child);
    // Runs of white space count as one space, and none at either end.
    std::string tidy;
    for (char c : out) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (space) {
            if (!tidy.empty() && tidy.back() != ' ') tidy += ' ';
        } else {
            tidy += c;
        }
    }
    while (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
    return tidy;
}

class Layout {
public:
    explicit Layout(const SvgElement& root) {
        findClips(root);
        walk(root, Inherited{});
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
    // the rectangle's own transform.
    void findClips(const SvgElement& e) {
        if (e.name == "clipPath") {
            const std::string* id = e.attribute("id");
            for (const SvgElement& child : e.children) {
                if (id && child.name == "rect") {
                    const std::string* t = child.attribute("transform");
                    const double x = number(child, "x"), y = number(child, "y");
                    const double w = number(child, "width"), h = number(child, "height");
                    clipRects_[*id] = {x, y, x + w, y + h, false};
                    clipLines_[*id] = child.line;
                    clipMaps_[*id] = t ? parseTransform(*t) : Affine{};
                }
            }
            return;
        }
        for (const SvgElement& child : e.children) findClips(child);
    }

    Inherited inherit(const SvgElement& e, const Inherited& parent) const {
        Inherited s = parent;
        if (const std::string* t = e.attribute("transform")) s.map = s.map.times(parseTransform(*t));
        if (const std::string* v = e.attribute("stroke")) s.stroked = *v != "none";
        if (e.attribute("stroke-width")) s.strokeWidth = number(e, "stroke-width", 1);
        if (const std::string* v = e.attribute("fill")) s.filled = *v != "none";
        if (e.attribute("fill-opacity")) s.fillOpacity = number(e, "fill-opacity", 1);
        if (e.attribute("opacity")) s.opacity *= number(e, "opacity", 1);
        if (e.attribute("font-size")) s.fontSize = number(e, "font-size", 16);
        if (const std::string* v = e.attribute("text-anchor")) s.anchor = *v;
        if (e.attribute("letter-spacing")) s.letterSpacing = number(e, "letter-spacing", 0);
        if (const std::string* v = e.attribute("class")) {
            // Class names are separated by white space.
            std::string padded = " " + *v + " ";
            for (char& c : padded)
                if (c == '\t' || c == '\n') c = ' ';
            if (padded.find(" bleed ") != std::string::npos) s.bleeds = true;
        }
        if (const std::string* v = e.attribute("clip-path")) {
            const std::string id = clipId(*v);
            if (const auto it = clipRects_.find(id); it != clipRects_.end()) {
                // A clip lies in the user space of the element that uses it; the innermost clip is checked.
                s.clip = it->second;
                s.intoClip = s.map.times(clipMaps_.at(id)).inverse();
                s.clipLine = clipLines_.at(id);
            }
        }
        return s;
    }

    void walk(const SvgElement& e, const Inherited& parent) {
        static const std::set<std::string, std::less<>> unseen{
            "defs",           "clipPath",       "mask",  "pattern", "marker",   "symbol",
            "linearGradient", "radialGradient", "title", "desc",    "metadata", "filter"};
        if (unseen.contains(e.name)) return;
        const Inherited s = inherit(e, parent);
        if (e.name == "text") {
            addText(e, s);
            return;
        }
        addShape(e, s);
        for (const SvgElement& child : e.children) walk(child, s);
    }

    void addShape(const SvgElement& e, const Inherited& s) {
        std::vector<Point> points;
        Drawn d{Drawn::Kind::Other,    {}, {}, {}, 0, false, false, s.bleeds, s.clip, s.clipLine, e.line,
                "the <" + e.name + ">"};
        if (e.name == "rect") {
            const double x = number(e, "x"), y = number(e, "y");
            const double w = number(e, "width"), h = number(e, "height");
            points = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
            d.kind = s.map.axisAligned() ? Drawn::Kind::Rect : Drawn::Kind::Other;
        } else if (e.name == "circle" || e.name == "ellipse") {
            const double cx = number(e, "cx"), cy = number(e, "cy");
            const double rx = e.name == "circle" ? number(e, "r") : number(e, "rx");
            const double ry = e.name == "circle" ? rx : number(e, "ry");
            if (e.name == "circle" && s.map.axisAligned() && std::abs(s.map.a) == std::abs(s.map.d))
                d.kind = Drawn::Kind::Circle;
            for (int k = 0; k < 24; ++k) {
                const double t = k * std::numbers::pi / 12;
                points.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
            }
        } else if (e.name == "line") {
            points = {{number(e, "x1"), number(e, "y1")}, {number(e, "x2"), number(e, "y2")}};
        } else if (e.name == "polyline" || e.name == "polygon") {
            const std::string* v = e.attribute("points");
            const std::vector<double> n = v ? numbers(*v) : std::vector<double>{};
            for (size_t k = 0; k + 1 < n.size(); k += 2) points.push_back({n[k], n[k + 1]});
        } else if (e.name == "path") {
            const std::string* v = e.attribute("d");
            if (v) points = pathPoints(*v);
        } else {
            return;
        }
        if (points.empty()) return;
        for (const Point p : points) {
            d.bounds.add(s.map.apply(p));
            d.inClip.add(s.intoClip.apply(s.map.apply(p)));
            if (d.kind == Drawn::Kind::Rect || d.kind == Drawn::Kind::Circle) d.shape.add(s.map.apply(p));
        }
        d.edge = s.stroked ? s.strokeWidth * s.map.scale() / 2 : 0;
        d.bounds = d.bounds.grown(d.edge);
        d.inClip = d.inClip.grown(d.edge * s.intoClip.scale());
        // A box a text can sit in has a visible edge: an outline, or a fill that is not a faint shadow.
        d.solid = s.filled && s.fillOpacity * s.opacity > 0.5;
        d.outlined = s.stroked;
        drawn_.push_back(std::move(d));
    }

    void addText(const SvgElement& e, const Inherited& s) {
        const std::string text = collectText(e);
        if (text.empty()) return;
        const double size = s.fontSize;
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
        width += s.letterSpacing * static_cast<double>(text.size() - 1);
        const double x = number(e, "x"), y = number(e, "y");
        const double left = s.anchor == "middle" ? x - width / 2 : s.anchor == "end" ? x - width : x;
        Drawn d{Drawn::Kind::Text,          {}, {}, {}, 0, false, false, s.bleeds, s.clip, s.clipLine, e.line,
                "the text \"" + text + "\""};
        for (const Point p : {Point{left, y - top * size}, Point{left + width, y - top * size},
                              Point{left, y + bottom * size}, Point{left + width, y + bottom * size}}) {
            d.bounds.add(s.map.apply(p));
            d.inClip.add(s.intoClip.apply(s.map.apply(p)));
        }
        drawn_.push_back(std::move(d));
    }

    std::map<std::string, Box> clipRects_;
    std::map<std::string, int> clipLines_;
    std::map<std::string, Affine> clipMaps_;
    std::vector<Drawn> drawn_;
};

}  // namespace

std::vector<std::string> checkArtLayout(std::string_view text) {
    const std::optional<SvgElement> root = readSvgTree(text);
    if (!root) return {"the file does not pass the SVG check, so its layout cannot be read"};
    return Layout(*root).faults();
}

}  // namespace pictolock
