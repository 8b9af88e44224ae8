// Reads an SVG transform attribute (translate, scale, rotate, skew, matrix) as one affine map.
#pragma once

#include <optional>
#include <string_view>

namespace pictolock::frontend {

// An affine map (x, y) -> (a x + c y + e, b x + d y + f), as SVG's matrix(a b c d e f) writes it.
struct SvgMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // This map applied after `inner`.
    SvgMatrix after(const SvgMatrix& inner) const;
    bool operator==(const SvgMatrix&) const = default;
};

// A transform attribute; nothing when it is not one.
std::optional<SvgMatrix> readSvgTransform(std::string_view text);

}  // namespace pictolock::frontend
