// A transform attribute's steps read left to right and composed into one matrix.
#include "frontend/svg/transform_reader.h"

#include <cmath>
#include <numbers>

#include "frontend/svg/number_scanner.h"
#include "frontend/svg/svg_limits.h"

namespace pictolock::frontend {

SvgMatrix SvgMatrix::after(const SvgMatrix& in) const {
    return {a * in.a + c * in.b, b * in.a + d * in.b,     a * in.c + c * in.d,
            b * in.c + d * in.d, a * in.e + c * in.f + e, b * in.e + d * in.f + f};
}

std::optional<SvgMatrix> readSvgTransform(std::string_view text) {
    SvgMatrix out;
    SvgScanner s{text};
    s.skipSpace();
    int count = 0;
    while (!s.done()) {
        const std::size_t nameFrom = s.at;
        while (!s.done() && s.peek() >= 'a' && s.peek() <= 'z') ++s.at;
        if (s.peek() >= 'A' && s.peek() <= 'Z') ++s.at;  // skewX, skewY
        const std::string_view name = text.substr(nameFrom, s.at - nameFrom);
        s.skipSpace();
        if (s.peek() != '(' || ++count > 64) return std::nullopt;
        ++s.at;
        double v[6] = {};
        int n = 0;
        s.skipSpace();
        while (s.peek() != ')') {
            const auto value = s.number();
            if (!value || n == 6 || std::abs(*value) > maxSvgCoordinate) return std::nullopt;
            v[n++] = *value;
            s.skipCommaSpace();
        }
        ++s.at;
        const double radians = v[0] * std::numbers::pi / 180;
        SvgMatrix step;
        if (name == "matrix" && n == 6) {
            step = {v[0], v[1], v[2], v[3], v[4], v[5]};
        } else if (name == "translate" && (n == 1 || n == 2)) {
            step = {1, 0, 0, 1, v[0], n == 2 ? v[1] : 0};
        } else if (name == "scale" && (n == 1 || n == 2)) {
            step = {v[0], 0, 0, n == 2 ? v[1] : v[0], 0, 0};
        } else if (name == "rotate" && (n == 1 || n == 3)) {
            const SvgMatrix turn{
                std::cos(radians), std::sin(radians), -std::sin(radians), std::cos(radians), 0, 0};
            step = SvgMatrix{1, 0, 0, 1, v[1], v[2]}.after(turn).after(SvgMatrix{1, 0, 0, 1, -v[1], -v[2]});
        } else if (name == "skewX" && n == 1) {
            step = {1, 0, std::tan(radians), 1, 0, 0};
        } else if (name == "skewY" && n == 1) {
            step = {1, std::tan(radians), 0, 1, 0, 0};
        } else {
            return std::nullopt;
        }
        out = out.after(step);
        s.skipCommaSpace();
    }
    for (const double value : {out.a, out.b, out.c, out.d, out.e, out.f})
        if (!std::isfinite(value)) return std::nullopt;
    return out;
}

}  // namespace pictolock::frontend
