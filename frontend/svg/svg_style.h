// Presentation attributes of the art (paint, strokes, fonts) read into a style that children inherit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictolock::frontend {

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

// A colour written "#rgb" or "#rrggbb"; nothing when it is not one.
std::optional<SvgColour> readSvgColour(std::string_view text);

// "url(#id)" as the id; nothing when it is not such a reference.
std::optional<std::string> readSvgReference(std::string_view text);

// Takes the attribute `name` into `style` when it is a presentation attribute, and answers whether it was;
// `valid` says whether its value was one the game draws (an invalid value leaves the style as it was).
bool readSvgPresentation(std::string_view name, std::string_view value, SvgStyle& style, bool& valid);

}  // namespace pictolock::frontend
