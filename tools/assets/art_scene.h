// Everything an art file draws, in the order it draws it, with where its ink lands: what the art checks
// measure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/svg/svg_document.h"

namespace pictolock {

struct ArtPoint {
    double x = 0, y = 0;
};

struct ArtBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;

    void add(ArtPoint p);
    ArtBox grown(double by) const { return {left - by, top - by, right + by, bottom + by, empty}; }
    bool contains(ArtPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
    ArtPoint centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

// One shape or text, in the file's own units (the design space's pixels, as every art file is drawn at the
// size of its box).
struct ArtThing {
    enum class Kind { Rect, Circle, Text, Other } kind;
    ArtBox bounds;  // all its ink, stroke included
    ArtBox inClip;  // the same, in the coordinates of the clip it is drawn under
    ArtBox shape;   // a rect's or circle's geometry without the stroke
    double edge;    // half the stroke: the box's inner edge lies that far inside `shape`
    bool solid;     // filled, and not a faint shadow
    bool outlined;  // has a stroke
    bool bleeds;    // marked as scenery that runs on under a clip's edge (class="bleed")
    bool mark;      // marked as carrying the puzzle's meaning (class="mark"), itself or a group round it
    std::optional<ArtBox> clip;
    int clipLine;
    int line;
    std::string what;  // "the <circle>", "the text \"12\""
    // The outline as drawn, on the design space: end points and points along every curve (shapes only).
    std::vector<ArtPoint> outline;
    // The stroke's width as drawn, across its thinnest direction when the shape is squeezed (0: no stroke).
    double strokeWidth;
    bool filled;  // its inside is painted
    // A text's font size as drawn, in its thinnest direction.
    double fontSize;
};

// Every shape and text of the document, in drawing order. Gradients and clip paths are not drawn where they
// stand, so the reader keeps them apart from the tree and they are not listed.
std::vector<ArtThing> artThings(const frontend::SvgDocument& document);

// The text of a text element, its tspans' included, with its white space as the reader collapsed it.
std::string artTextOf(const frontend::SvgNode& text);

}  // namespace pictolock
