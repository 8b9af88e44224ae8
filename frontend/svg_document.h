// Reads the SVG the game's art is written in into a small tree of shapes, text, clips and gradients.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictolock::frontend {

// An affine map (x, y) -> (a x + c y + e, b x + d y + f), as SVG's matrix(a b c d e f) writes it.
struct SvgMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // This map applied after `inner`.
    SvgMatrix after(const SvgMatrix& inner) const;
    bool operator==(const SvgMatrix&) const = default;
};

struct SvgColour {
    double red = 0, green = 0, blue = 0;  // 0 to 1
    bool operator==(const SvgColour&) const = default;
};

// What a fill or a stroke is painted with.
struct SvgPaint {
    enum class Kind { none, colour, gradient };
    Kind kind = Kind::none;
    SvgColour colour;
    std::string gradient;  // the id of a linearGradient
    bool operator==(const SvgPaint&) const = default;
};

enum class SvgLineJoin { miter, round, bevel };
enum class SvgLineCap { butt, round, square };
enum class SvgFillRule { nonZero, evenOdd };
enum class SvgAnchor { start, middle, end };

// The presentation attributes written on one element; those left unset are inherited from its parent.
struct SvgStyle {
    std::optional<SvgPaint> fill, stroke;
    std::optional<double> fillOpacity, strokeOpacity, strokeWidth;
    std::optional<SvgLineJoin> lineJoin;
    std::optional<SvgLineCap> lineCap;
    std::optional<SvgFillRule> fillRule;
    std::optional<std::vector<double>> dashes;  // empty: none
    std::optional<bool> bold;
    std::optional<double> fontSize, letterSpacing;
    std::optional<SvgAnchor> anchor;

    // Every attribute set here taken over, the rest kept as `parent` has them.
    SvgStyle over(const SvgStyle& parent) const;
};

// One piece of a path in absolute coordinates: arcs and quadratic curves are turned into cubic ones.
struct SvgSegment {
    enum class Kind { move, line, cubic, close };
    Kind kind = Kind::move;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x = 0, y = 0;  // control points (cubic only) and end point
};

// A run of text in one style: the text itself or one of its tspans.
struct SvgTextRun {
    std::string text;  // UTF-8, white space already collapsed as SVG does
    SvgStyle style;    // the tspan's own attributes (empty for the text's own characters)
};

struct SvgNode {
    enum class Kind { group, shape, text };
    Kind kind = Kind::group;
    SvgStyle style;
    std::optional<SvgMatrix> transform;
    double opacity = 1;    // group opacity: the element and its children are drawn together, then faded
    std::string clipPath;  // the id of a clipPath, or empty
    std::vector<SvgNode> children;  // group
    std::vector<SvgSegment> path;   // shape
    double textX = 0, textY = 0;    // text
    std::vector<SvgTextRun> runs;   // text
    // Where it came from, for the art check's messages: the element ("svg", "g", "rect", "path", "text"...),
    // the line it begins on, and its class names (which only the art check reads).
    std::string element;
    int line = 0;
    std::vector<std::string> classes;
};

struct SvgGradientStop {
    double offset = 0;  // 0 to 1
    SvgColour colour;
    double opacity = 1;
};

// A linear gradient; its ends are fractions of the painted element's bounding box unless `userSpace`.
struct SvgGradient {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 0;
    bool userSpace = false;
    std::vector<SvgGradientStop> stops;
};

// The shapes that clip a group to them.
struct SvgClip {
    std::optional<SvgMatrix> transform;
    std::vector<SvgNode> shapes;
};

struct SvgDocument {
    double width = 0, height = 0;  // the picture's own size
    struct Box {
        double x = 0, y = 0, width = 0, height = 0;
    };
    std::optional<Box> viewBox;
    SvgNode root;  // a group: the <svg> element itself
    std::map<std::string, SvgGradient, std::less<>> gradients;
    std::map<std::string, SvgClip, std::less<>> clips;
};

// What a read made of the bytes: a document, or a message saying why there is none. `unknown` names every
// element, attribute and value the reader skipped (they are not drawn), so the shipped art can be checked
// to use none of them.
struct SvgReading {
    std::optional<SvgDocument> document;
    std::string error;
    std::vector<std::string> unknown;
};

// Reads no more than this many bytes, elements and levels of nesting.
inline constexpr std::size_t maxSvgBytes = 4 * 1024 * 1024;
inline constexpr std::size_t maxSvgElements = 100'000;
inline constexpr int maxSvgDepth = 64;
// All the path segments of one document, arcs counted as the curves they become.
inline constexpr std::size_t maxSvgSegments = 1'000'000;

SvgReading readSvgDocument(std::string_view bytes);

// Path data (the d attribute) as segments; on a fault, the segments before it and a message (SVG draws a
// path up to its first fault).
struct SvgPathReading {
    std::vector<SvgSegment> segments;
    std::string error;
};
SvgPathReading readSvgPath(std::string_view data);

// A transform attribute; nothing when it is not one.
std::optional<SvgMatrix> readSvgTransform(std::string_view text);

// A number as an attribute holds it, with "px" after it where `pixels` allows; nothing when it is not one.
std::optional<double> readSvgNumber(std::string_view text, bool pixels = true);

// Numbers separated by white space or a comma, as a viewBox or points hold them; nothing when the text is not
// such a list or holds more than `most`.
std::optional<std::vector<double>> readSvgNumbers(std::string_view text, std::size_t most);

// Appends the character that an entity reference stands for (`entity` is what stands between & and ;, such
// as "amp" or "#x263A"); false when it stands for none.
bool appendSvgEntity(std::string_view entity, std::string& out);

}  // namespace pictolock::frontend
