// Reads the SVG the game's art is written in into a small tree of shapes, text, clips and gradients.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/svg/path_reader.h"
#include "frontend/svg/svg_limits.h"
#include "frontend/svg/svg_style.h"
#include "frontend/svg/transform_reader.h"

namespace pictolock::frontend {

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

// Reads at most maxSvgBytes, maxSvgElements, maxSvgDepth and maxSvgSegments (svg_limits.h).
SvgReading readSvgDocument(std::string_view bytes);

}  // namespace pictolock::frontend
