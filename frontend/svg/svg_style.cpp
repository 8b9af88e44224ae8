// Fill, stroke, dash and font attributes read as the game draws them; anything else is left to the caller.
#include "frontend/svg/svg_style.h"

#include <algorithm>
#include <cstddef>

#include "frontend/svg/number_scanner.h"

namespace pictolock::frontend {

SvgStyle SvgStyle::over(const SvgStyle& parent) const {
    SvgStyle out = parent;
    auto take = [](auto& to, const auto& from) {
        if (from) to = from;
    };
    take(out.fill, fill);
    take(out.stroke, stroke);
    take(out.fillOpacity, fillOpacity);
    take(out.strokeOpacity, strokeOpacity);
    take(out.strokeWidth, strokeWidth);
    take(out.lineJoin, lineJoin);
    take(out.lineCap, lineCap);
    take(out.fillRule, fillRule);
    take(out.dashes, dashes);
    take(out.bold, bold);
    take(out.fontSize, fontSize);
    take(out.letterSpacing, letterSpacing);
    take(out.anchor, anchor);
    return out;
}

std::optional<SvgColour> readSvgColour(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (text.empty() || text[0] != '#' || (text.size() != 4 && text.size() != 7)) return std::nullopt;
    int digits[6];
    for (std::size_t i = 1; i < text.size(); ++i)
        if ((digits[i - 1] = hex(text[i])) < 0) return std::nullopt;
    if (text.size() == 4)
        return SvgColour{digits[0] * 17 / 255.0, digits[1] * 17 / 255.0, digits[2] * 17 / 255.0};
    return SvgColour{(digits[0] * 16 + digits[1]) / 255.0, (digits[2] * 16 + digits[3]) / 255.0,
                     (digits[4] * 16 + digits[5]) / 255.0};
}

std::optional<std::string> readSvgReference(std::string_view text) {
    text = trimmedSvgSpace(text);
    if (!text.starts_with("url(#") || !text.ends_with(')') || text.size() < 7) return std::nullopt;
    return std::string(text.substr(5, text.size() - 6));
}

namespace {

std::optional<SvgPaint> paint(std::string_view text) {
    text = trimmedSvgSpace(text);
    if (text == "none") return SvgPaint{};
    if (const auto id = readSvgReference(text)) return SvgPaint{SvgPaint::Kind::gradient, {}, *id};
    if (const auto c = readSvgColour(text)) return SvgPaint{SvgPaint::Kind::colour, *c, {}};
    return std::nullopt;
}

}  // namespace

bool readSvgPresentation(std::string_view name, std::string_view value, SvgStyle& style, bool& valid) {
    valid = true;
    const std::string_view v = trimmedSvgSpace(value);
    auto set = [&](auto& field, auto parsed) {
        if (parsed)
            field = *parsed;
        else
            valid = false;
        return true;
    };
    auto opacity = [&](std::string_view text) -> std::optional<double> {
        const auto n = readSvgNumber(text, false);
        if (!n) return std::nullopt;
        return std::clamp(*n, 0.0, 1.0);
    };
    if (name == "fill") return set(style.fill, paint(v));
    if (name == "stroke") return set(style.stroke, paint(v));
    if (name == "fill-opacity") return set(style.fillOpacity, opacity(v));
    if (name == "stroke-opacity") return set(style.strokeOpacity, opacity(v));
    if (name == "stroke-width") {
        auto width = readSvgNumber(v);
        if (width && *width < 0) width.reset();
        return set(style.strokeWidth, width);
    }
    if (name == "stroke-linejoin") {
        std::optional<SvgLineJoin> join;
        if (v == "miter") join = SvgLineJoin::miter;
        if (v == "round") join = SvgLineJoin::round;
        if (v == "bevel") join = SvgLineJoin::bevel;
        return set(style.lineJoin, join);
    }
    if (name == "stroke-linecap") {
        std::optional<SvgLineCap> cap;
        if (v == "butt") cap = SvgLineCap::butt;
        if (v == "round") cap = SvgLineCap::round;
        if (v == "square") cap = SvgLineCap::square;
        return set(style.lineCap, cap);
    }
    if (name == "fill-rule") {
        std::optional<SvgFillRule> rule;
        if (v == "nonzero") rule = SvgFillRule::nonZero;
        if (v == "evenodd") rule = SvgFillRule::evenOdd;
        return set(style.fillRule, rule);
    }
    if (name == "stroke-dasharray") {
        std::optional<std::vector<double>> dashes;
        if (v == "none") {
            dashes.emplace();
        } else {
            dashes = readSvgNumbers(v, 64);
            if (dashes && (dashes->empty() ||
                           std::any_of(dashes->begin(), dashes->end(), [](double d) { return d < 0; })))
                dashes.reset();
            else if (dashes && std::all_of(dashes->begin(), dashes->end(), [](double d) { return d == 0; }))
                dashes->clear();  // all gaps and no dashes is drawn solid, as SVG says
        }
        return set(style.dashes, dashes);
    }
    if (name == "font-family") {
        // The game draws all its text in DejaVu Sans; any other family is a fault of the art.
        if (v != "DejaVu Sans" && v != "'DejaVu Sans'") valid = false;
        return true;
    }
    if (name == "font-weight") {
        std::optional<bool> bold;
        if (v == "bold" || v == "bolder") bold = true;
        if (v == "normal" || v == "lighter") bold = false;
        if (const auto n = readSvgNumber(v, false); n && *n >= 1 && *n <= 1000) bold = *n >= 600;
        return set(style.bold, bold);
    }
    if (name == "font-size") {
        auto size = readSvgNumber(v);
        if (size && (*size < 0 || *size > 10000)) size.reset();
        return set(style.fontSize, size);
    }
    if (name == "letter-spacing") {
        std::optional<double> spacing = v == "normal" ? std::optional(0.0) : readSvgNumber(v);
        return set(style.letterSpacing, spacing);
    }
    if (name == "text-anchor") {
        std::optional<SvgAnchor> anchor;
        if (v == "start") anchor = SvgAnchor::start;
        if (v == "middle") anchor = SvgAnchor::middle;
        if (v == "end") anchor = SvgAnchor::end;
        return set(style.anchor, anchor);
    }
    return false;
}

}  // namespace pictolock::frontend
