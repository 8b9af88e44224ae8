// Writing a frame's scene as the page's drawing commands, one line an item.
#include "web/frame_commands.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace pictolock::web {

namespace {

using frontend::Effect;
using frontend::SceneItem;
using frontend::SceneItemKind;

// A field of a command: tabs and line ends would split it, so they become spaces.
void field(std::string& out, std::string_view text) {
    out += '\t';
    for (char c : text) out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
}

// Ten to the power `n` >= 0: exact as far as 10^22.
double tenTo(int n) {
    double power = 1;
    for (int i = 0; i < n; ++i) power *= 10;
    return power;
}

// `value` times ten to the power `shift`, rounded to a whole number as the decimal it stands for would be:
// halves to even, and a product that only looks like a half after its own rounding to the side it was on.
long long roundedShifted(double value, int shift) {
    if (shift > 300) return roundedShifted(value * 1e300, shift - 300);  // past the doubles' largest power
    const double power = tenTo(std::abs(shift));
    const double shifted = shift >= 0 ? value * power : value / power;
    const double below = std::floor(shifted);
    if (shifted - below != 0.5) return std::llround(shifted);
    // What the rounding of the product or quotient left out, exactly.
    const double leftOut = shift >= 0 ? std::fma(value, power, -shifted) : std::fma(-shifted, power, value);
    const auto whole = static_cast<long long>(below);
    if (leftOut != 0) return leftOut > 0 ? whole + 1 : whole;
    return whole % 2 == 0 ? whole : whole + 1;
}

// Drops a written number's trailing zeros after its point, and the point if nothing is left after it.
void trimmed(std::string& written) {
    if (written.find('.') == std::string::npos) return;
    while (written.back() == '0') written.pop_back();
    if (written.back() == '.') written.pop_back();
}

// A number to four significant digits, the shortest way, with an exponent only outside 0.0001 .. 9999: as
// "%.4g" writes it, without the weight of printf in the page's download.
void field(std::string& out, double value) {
    out += '\t';
    if (std::signbit(value)) out += '-';
    value = std::abs(value);
    if (!std::isfinite(value) || value == 0) {
        out += std::isnan(value) ? "nan" : std::isinf(value) ? "inf" : "0";
        return;
    }
    // The four digits and the power of ten of the first, after the rounding (9999.5 is 1.000e+04).
    int exponent = static_cast<int>(std::floor(std::log10(value)));
    long long digits = roundedShifted(value, 3 - exponent);
    for (int tries = 0; tries < 2 && (digits < 1000 || digits >= 10000); ++tries) {
        exponent += digits < 1000 ? -1 : 1;
        digits = roundedShifted(value, 3 - exponent);
    }
    std::string written = std::to_string(digits);
    if (exponent < -4 || exponent >= 4) {
        written.insert(1, ".");
        trimmed(written);
        const int size = std::abs(exponent);
        out += written + (exponent < 0 ? "e-" : "e+") + (size < 10 ? "0" : "") + std::to_string(size);
        return;
    }
    if (exponent < 0)
        written.insert(0, "0." + std::string(-exponent - 1, '0'));
    else if (exponent < 3)
        written.insert(exponent + 1, ".");
    trimmed(written);
    out += written;
}

void flag(std::string& out, bool on) {
    field(out, on ? 1.0 : 0.0);
}

void colourField(std::string& out, std::uint32_t rgb) {
    std::string colour = "#";
    for (int shift = 20; shift >= 0; shift -= 4) colour += "0123456789ABCDEF"[(rgb >> shift) & 0xF];
    field(out, colour);
}

void boxFields(std::string& out, const Box& box) {
    for (int v : {box.x, box.y, box.width, box.height}) field(out, static_cast<double>(v));
}

void effectFields(std::string& out, const Effect& effect) {
    for (double v : {effect.opacity, effect.scale, effect.shiftX, effect.shiftY}) field(out, v);
}

std::string_view alignName(TextAlign align) {
    return align == TextAlign::Left ? "left" : align == TextAlign::Right ? "right" : "centre";
}

void itemCommand(std::string& out, const SceneItem& item) {
    switch (item.kind) {
        case SceneItemKind::Paper:
            out += 'P';
            colourField(out, item.rgb);
            break;
        case SceneItemKind::Art:
            out += 'A';
            field(out, item.path);
            field(out, item.art);
            boxFields(out, item.box);
            field(out, item.widthShare);
            effectFields(out, item.effect);
            flag(out, item.animationFrame);
            break;
        case SceneItemKind::Text:
            out += 'T';
            field(out, item.path);
            field(out, item.text);
            boxFields(out, item.box);
            field(out, static_cast<double>(item.style.size));
            flag(out, item.style.bold);
            field(out, item.style.colour);
            field(out, alignName(item.style.align));
            effectFields(out, item.effect);
            break;
        case SceneItemKind::Rectangle: {
            const Effect& e = item.effect;
            out += 'R';
            for (double v : {e.scale * item.area.x + e.shiftX, e.scale * item.area.y + e.shiftY,
                             e.scale * item.area.width, e.scale * item.area.height})
                field(out, v);
            colourField(out, item.rgb);
            field(out, e.opacity);
            break;
        }
        case SceneItemKind::FocusFrame:
            out += 'F';
            field(out, item.path);
            boxFields(out, item.box);
            effectFields(out, item.effect);
            break;
        case SceneItemKind::SolvedLevel: return;  // the kept commands stand in for it
    }
    out += '\n';
}

}  // namespace

void FrameCommands::keepSolvedLevel(std::string screen, const frontend::Scene& scene) {
    solvedScreen_ = std::move(screen);
    solvedItems_.clear();
    for (const SceneItem& item : scene)
        if (item.kind != SceneItemKind::SolvedLevel && !item.invisible()) itemCommand(solvedItems_, item);
}

std::string FrameCommands::commands(std::string_view screen, const frontend::Scene& scene) const {
    std::string items;
    for (const SceneItem& item : scene) {
        if (item.kind == SceneItemKind::SolvedLevel) {
            if (!solvedScreen_.empty()) screen = solvedScreen_;
            items += solvedItems_;
        } else if (!item.invisible()) {
            itemCommand(items, item);
        }
    }
    std::string out = "S";
    field(out, screen);
    out += '\n';
    return out + items;
}

}  // namespace pictolock::web
