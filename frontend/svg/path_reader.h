// Reads SVG path data into absolute segments, arcs and quadratic curves turned into cubic ones.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pictolock::frontend {

// One piece of a path in absolute coordinates: arcs and quadratic curves are turned into cubic ones.
struct SvgSegment {
    enum class Kind { move, line, cubic, close };
    Kind kind = Kind::move;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x = 0, y = 0;  // control points (cubic only) and end point
};

// Appends segments to `out`, keeping the current point and where the subpath began; the basic shapes (rect,
// circle...) are drawn with it too.
struct SvgPathBuilder {
    std::vector<SvgSegment>& out;
    double x = 0, y = 0;            // the current point
    double startX = 0, startY = 0;  // where the subpath began

    void move(double toX, double toY);
    void line(double toX, double toY);
    void cubic(double x1, double y1, double x2, double y2, double toX, double toY);
    void close();
    // An elliptical arc from the current point, as up to four cubic curves (the endpoint arc of SVG).
    void arc(double rx, double ry, double angle, bool large, bool sweep, double toX, double toY);
};

// Path data (the d attribute) as segments; on a fault, the segments before it and a message (SVG draws a
// path up to its first fault).
struct SvgPathReading {
    std::vector<SvgSegment> segments;
    std::string error;
};
SvgPathReading readSvgPath(std::string_view data);

}  // namespace pictolock::frontend
