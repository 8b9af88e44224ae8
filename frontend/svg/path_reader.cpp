// SVG path data read command by command into absolute segments, as SVG draws it up to its first fault.
#include "frontend/svg/path_reader.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "frontend/svg/number_scanner.h"
#include "frontend/svg/svg_limits.h"

namespace pictolock::frontend {

void SvgPathBuilder::move(double toX, double toY) {
    out.push_back({SvgSegment::Kind::move, 0, 0, 0, 0, toX, toY});
    x = startX = toX;
    y = startY = toY;
}

void SvgPathBuilder::line(double toX, double toY) {
    out.push_back({SvgSegment::Kind::line, 0, 0, 0, 0, toX, toY});
    x = toX;
    y = toY;
}

void SvgPathBuilder::cubic(double x1, double y1, double x2, double y2, double toX, double toY) {
    out.push_back({SvgSegment::Kind::cubic, x1, y1, x2, y2, toX, toY});
    x = toX;
    y = toY;
}

void SvgPathBuilder::close() {
    out.push_back({SvgSegment::Kind::close, 0, 0, 0, 0, 0, 0});
    x = startX;
    y = startY;
}

void SvgPathBuilder::arc(double rx, double ry, double angle, bool large, bool sweep, double toX, double toY) {
    if (x == toX && y == toY) return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) {
        line(toX, toY);
        return;
    }
    const double phi = angle * std::numbers::pi / 180;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double dx = (x - toX) / 2, dy = (y - toY) / 2;
    const double x1 = cosPhi * dx + sinPhi * dy, y1 = -sinPhi * dx + cosPhi * dy;
    const double grow = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (grow > 1) {
        rx *= std::sqrt(grow);
        ry *= std::sqrt(grow);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    if (large == sweep) k = -k;
    const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    const double cx = cosPhi * cx1 - sinPhi * cy1 + (x + toX) / 2;
    const double cy = sinPhi * cx1 + cosPhi * cy1 + (y + toY) / 2;
    auto angleOf = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta = angleOf(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double delta = angleOf((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
    if (sweep && delta < 0) delta += 2 * std::numbers::pi;
    const int pieces =
        std::clamp(static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)), 1, 4);
    const double step = delta / pieces;
    const double t = 4.0 / 3.0 * std::tan(step / 4);
    auto point = [&](double a, double px, double py) {
        // (px, py) on the unit circle at angle a, mapped onto the ellipse
        const double ex = rx * px, ey = ry * py;
        (void)a;
        return std::pair(cosPhi * ex - sinPhi * ey + cx, sinPhi * ex + cosPhi * ey + cy);
    };
    double a0 = theta;
    for (int i = 0; i < pieces; ++i) {
        const double a1 = a0 + step;
        const auto [p1x, p1y] = point(a0, std::cos(a0) - t * std::sin(a0), std::sin(a0) + t * std::cos(a0));
        const auto [p2x, p2y] = point(a1, std::cos(a1) + t * std::sin(a1), std::sin(a1) - t * std::cos(a1));
        if (i == pieces - 1)
            cubic(p1x, p1y, p2x, p2y, toX, toY);
        else {
            const auto [ex, ey] = point(a1, std::cos(a1), std::sin(a1));
            cubic(p1x, p1y, p2x, p2y, ex, ey);
        }
        a0 = a1;
    }
}

namespace {

// How many numbers each command takes.
int argumentsOf(char command) {
    switch (command | 0x20) {
        case 'm':
        case 'l':
        case 't': return 2;
        case 'h':
        case 'v': return 1;
        case 'c': return 6;
        case 's':
        case 'q': return 4;
        case 'a': return 7;
        case 'z': return 0;
        default: return -1;
    }
}

}  // namespace

SvgPathReading readSvgPath(std::string_view data) {
    SvgPathReading reading;
    SvgPathBuilder path{reading.segments};
    SvgScanner s{data};
    char command = 0;
    char last = 0;                      // the command before, for the reflected control points of S and T
    double controlX = 0, controlY = 0;  // the last control point of the curve before
    bool first = true;
    auto fail = [&](std::string message) {
        reading.error = std::move(message) + " at character " + std::to_string(s.at + 1);
        return reading;
    };
    s.skipSpace();
    while (!s.done()) {
        const char c = s.peek();
        if (argumentsOf(c) >= 0) {
            command = c;
            ++s.at;
            s.skipSpace();
        } else if (command == 0) {
            return fail("path data begins with no command");
        } else if (command == 'z' || command == 'Z') {
            return fail("numbers after a close");
        }
        if (first && (command | 0x20) != 'm') return fail("path data does not begin with a move");
        first = false;
        const bool relative = command >= 'a';
        const char kind = static_cast<char>(command | 0x20);
        double v[7] = {};
        for (int i = 0; i < argumentsOf(command); ++i) {
            if (i > 0) s.skipCommaSpace();
            std::optional<double> value;
            if (kind == 'a' && (i == 3 || i == 4)) {
                if (const auto f = s.flag()) value = *f ? 1.0 : 0.0;
            } else {
                value = s.number();
            }
            if (!value || std::abs(*value) > maxSvgCoordinate)
                return fail(std::string("a number missing after '") + command + "'");
            v[i] = *value;
        }
        const double ox = relative ? path.x : 0, oy = relative ? path.y : 0;
        const char before = last;
        last = kind;
        switch (kind) {
            case 'm':
                path.move(ox + v[0], oy + v[1]);
                command = relative ? 'l' : 'L';  // numbers after a move are lines
                last = 'm';
                break;
            case 'l': path.line(ox + v[0], oy + v[1]); break;
            case 'h': path.line(ox + v[0], path.y); break;
            case 'v': path.line(path.x, oy + v[0]); break;
            case 'c':
                path.cubic(ox + v[0], oy + v[1], ox + v[2], oy + v[3], ox + v[4], oy + v[5]);
                controlX = ox + v[2];
                controlY = oy + v[3];
                break;
            case 's': {
                const bool follows = before == 'c' || before == 's';
                const double x1 = follows ? 2 * path.x - controlX : path.x;
                const double y1 = follows ? 2 * path.y - controlY : path.y;
                path.cubic(x1, y1, ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
                controlX = ox + v[0];
                controlY = oy + v[1];
                break;
            }
            case 'q':
            case 't': {
                double qx = 0, qy = 0, toX = 0, toY = 0;
                if (kind == 'q') {
                    qx = ox + v[0];
                    qy = oy + v[1];
                    toX = ox + v[2];
                    toY = oy + v[3];
                } else {
                    const bool follows = before == 'q' || before == 't';
                    qx = follows ? 2 * path.x - controlX : path.x;
                    qy = follows ? 2 * path.y - controlY : path.y;
                    toX = ox + v[0];
                    toY = oy + v[1];
                }
                path.cubic(path.x + 2.0 / 3 * (qx - path.x), path.y + 2.0 / 3 * (qy - path.y),
                           toX + 2.0 / 3 * (qx - toX), toY + 2.0 / 3 * (qy - toY), toX, toY);
                controlX = qx;
                controlY = qy;
                break;
            }
            case 'a': path.arc(v[0], v[1], v[2], v[3] != 0, v[4] != 0, ox + v[5], oy + v[6]); break;
            case 'z': path.close(); break;
        }
        if (reading.segments.size() > maxSvgSegments) return fail("too many segments");
        s.skipCommaSpace();
    }
    return reading;
}

}  // namespace pictolock::frontend
