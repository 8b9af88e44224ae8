// Reading the game's SVG: a small XML reader, then the elements and attributes the art uses, checked.
#include "frontend/svg_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace pictolock::frontend {

SvgMatrix SvgMatrix::after(const SvgMatrix& in) const {
    return {a * in.a + c * in.b, b * in.a + d * in.b,     a * in.c + c * in.d,
            b * in.c + d * in.d, a * in.e + c * in.f + e, b * in.e + d * in.f + f};
}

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

namespace {

// ---- numbers and lists, as SVG writes them ----

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads text a piece at a time.
struct Scanner {
    std::string_view text;
    std::size_t at = 0;

    bool done() const { return at >= text.size(); }
    char peek() const { return done() ? '\0' : text[at]; }
    void skipSpace() {
        while (!done() && isSpace(text[at])) ++at;
    }
    // Spaces with at most one comma among them.
    void skipCommaSpace() {
        skipSpace();
        if (peek() == ',') {
            ++at;
            skipSpace();
        }
    }
    // A number: sign, digits with at most one point, an exponent. "1.5.5" is 1.5 then .5; "1e2" is 100.
    std::optional<double> number() {
        const std::size_t start = at;
        std::size_t i = at;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t digitsFrom = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        bool digits = i > digitsFrom;
        if (i < text.size() && text[i] == '.') {
            const std::size_t fraction = ++i;
            while (i < text.size() && isDigit(text[i])) ++i;
            digits = digits || i > fraction;
        }
        if (!digits) return std::nullopt;
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            std::size_t j = i + 1;
            if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
            const std::size_t exponentFrom = j;
            while (j < text.size() && isDigit(text[j])) ++j;
            if (j > exponentFrom) i = j;  // else the e belongs to what follows
        }
        std::string_view written = text.substr(start, i - start);
        if (written.front() == '+') written.remove_prefix(1);
        double value = 0;
#if defined(__cpp_lib_to_chars)
        const auto [end, fault] = std::from_chars(written.data(), written.data() + written.size(), value);
        if (fault != std::errc{} || end != written.data() + written.size() || !std::isfinite(value))
            return std::nullopt;
#else
        // The phone toolchain's libc++ has no floating-point from_chars; strtod reads the same digits, which
        // are already known to be a plain decimal number.
        const std::string copy(written);
        char* end = nullptr;
        value = std::strtod(copy.c_str(), &end);
        if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
#endif
        at = i;
        return value;
    }
    // An arc's flag: one digit, 0 or 1, needing nothing after it.
    std::optional<bool> flag() {
        if (peek() == '0' || peek() == '1') return text[at++] == '1';
        return std::nullopt;
    }
};

// Coordinates further out than this are no art of ours and only make the painter slow.
constexpr double maxCoordinate = 1e6;

std::optional<double> wholeNumber(std::string_view text, bool pixelsAllowed = true) {
    Scanner s{text};
    s.skipSpace();
    auto value = s.number();
    if (!value) return std::nullopt;
    if (pixelsAllowed && s.text.substr(s.at).starts_with("px")) s.at += 2;
    s.skipSpace();
    if (!s.done() || std::abs(*value) > maxCoordinate) return std::nullopt;
    return value;
}

std::optional<std::vector<double>> numberList(std::string_view text, std::size_t most) {
    Scanner s{text};
    std::vector<double> out;
    s.skipSpace();
    while (!s.done()) {
        const auto value = s.number();
        if (!value || std::abs(*value) > maxCoordinate || out.size() >= most) return std::nullopt;
        out.push_back(*value);
        s.skipCommaSpace();
    }
    return out;
}

// A number or a percentage, as a fraction (gradient ends and stop offsets).
std::optional<double> fraction(std::string_view text) {
    if (text.ends_with('%')) {
        const auto value = wholeNumber(text.substr(0, text.size() - 1), false);
        if (!value) return std::nullopt;
        return *value / 100;
    }
    return wholeNumber(text, false);
}

std::optional<SvgColour> colour(std::string_view text) {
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

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// "url(#id)" as the id.
std::optional<std::string> reference(std::string_view text) {
    text = trimmed(text);
    if (!text.starts_with("url(#") || !text.ends_with(')') || text.size() < 7) return std::nullopt;
    return std::string(text.substr(5, text.size() - 6));
}

std::optional<SvgPaint> paint(std::string_view text) {
    text = trimmed(text);
    if (text == "none") return SvgPaint{};
    if (const auto id = reference(text)) return SvgPaint{SvgPaint::Kind::gradient, {}, *id};
    if (const auto c = colour(text)) return SvgPaint{SvgPaint::Kind::colour, *c, {}};
    return std::nullopt;
}

// ---- paths ----

struct PathBuilder {
    std::vector<SvgSegment>& out;
    double x = 0, y = 0;            // the current point
    double startX = 0, startY = 0;  // where the subpath began
    void move(double toX, double toY) {
        out.push_back({SvgSegment::Kind::move, 0, 0, 0, 0, toX, toY});
        x = startX = toX;
        y = startY = toY;
    }
    void line(double toX, double toY) {
        out.push_back({SvgSegment::Kind::line, 0, 0, 0, 0, toX, toY});
        x = toX;
        y = toY;
    }
    void cubic(double x1, double y1, double x2, double y2, double toX, double toY) {
        out.push_back({SvgSegment::Kind::cubic, x1, y1, x2, y2, toX, toY});
        x = toX;
        y = toY;
    }
    void close() {
        out.push_back({SvgSegment::Kind::close, 0, 0, 0, 0, 0, 0});
        x = startX;
        y = startY;
    }
    // An elliptical arc from the current point, as up to four cubic curves (the endpoint arc of SVG).
    void arc(double rx, double ry, double angle, bool large, bool sweep, double toX, double toY) {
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
            const auto [p1x, p1y] =
                point(a0, std::cos(a0) - t * std::sin(a0), std::sin(a0) + t * std::cos(a0));
            const auto [p2x, p2y] =
                point(a1, std::cos(a1) + t * std::sin(a1), std::sin(a1) - t * std::cos(a1));
            if (i == pieces - 1)
                cubic(p1x, p1y, p2x, p2y, toX, toY);
            else {
                const auto [ex, ey] = point(a1, std::cos(a1), std::sin(a1));
                cubic(p1x, p1y, p2x, p2y, ex, ey);
            }
            a0 = a1;
        }
    }
};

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

std::optional<double> readSvgNumber(std::string_view text, bool pixels) {
    return wholeNumber(text, pixels);
}

std::optional<std::vector<double>> readSvgNumbers(std::string_view text, std::size_t most) {
    return numberList(text, most);
}

bool appendSvgEntity(std::string_view entity, std::string& out) {
    if (entity == "amp")
        out += '&';
    else if (entity == "lt")
        out += '<';
    else if (entity == "gt")
        out += '>';
    else if (entity == "quot")
        out += '"';
    else if (entity == "apos")
        out += '\'';
    else if (entity.starts_with('#') && entity.size() > 1) {
        unsigned code = 0;
        const bool hexadecimal = entity[1] == 'x';
        const std::string_view digits = entity.substr(hexadecimal ? 2 : 1);
        const auto [end, problem] =
            std::from_chars(digits.data(), digits.data() + digits.size(), code, hexadecimal ? 16 : 10);
        if (digits.empty() || problem != std::errc{} || end != digits.data() + digits.size() || code == 0 ||
            code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    } else {
        return false;
    }
    return true;
}

SvgPathReading readSvgPath(std::string_view data) {
    SvgPathReading reading;
    PathBuilder path{reading.segments};
    Scanner s{data};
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
            if (!value || std::abs(*value) > maxCoordinate)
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

std::optional<SvgMatrix> readSvgTransform(std::string_view text) {
    SvgMatrix out;
    Scanner s{text};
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
            if (!value || n == 6 || std::abs(*value) > maxCoordinate) return std::nullopt;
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

namespace {

// ---- XML ----

struct XmlElement {
    std::string name;  // empty: character data in `text`
    std::string text;
    int line = 0;  // where the element begins
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlElement> children;
};

class XmlReader {
public:
    explicit XmlReader(std::string_view text) : s_{text} {}

    std::optional<XmlElement> document(std::string& error) {
        std::optional<XmlElement> root;
        if (s_.text.starts_with("\xEF\xBB\xBF")) s_.at = 3;
        while (error_.empty()) {
            s_.skipSpace();
            if (s_.done()) break;
            if (!rest().starts_with("<")) {
                fault("text outside the root element");
                break;
            }
            if (skipMarkup()) continue;
            if (root) {
                fault("a second root element");
                break;
            }
            root = element(1);
        }
        if (error_.empty() && !root) fault("no element");
        if (!error_.empty()) {
            error = error_;
            return std::nullopt;
        }
        return root;
    }

private:
    Scanner s_;
    std::string error_;
    std::size_t elements_ = 0;
    std::size_t linesCountedTo_ = 0;  // the line of the reader's place is counted this far
    int line_ = 1;

    // The line the reader is on, counted on from where it was last asked: the reader only moves forward.
    int line() {
        for (; linesCountedTo_ < s_.at && linesCountedTo_ < s_.text.size(); ++linesCountedTo_)
            line_ += s_.text[linesCountedTo_] == '\n';
        return line_;
    }

    std::string_view rest() const { return s_.text.substr(s_.at); }

    void fault(const std::string& message) {
        if (!error_.empty()) return;
        std::size_t line = 1;
        for (std::size_t i = 0; i < s_.at && i < s_.text.size(); ++i) line += s_.text[i] == '\n';
        error_ = message + " on line " + std::to_string(line);
    }

    // Comments and processing instructions are passed over; a document type is refused (its entities
    // could make small bytes into much text). Answers whether markup of that kind was there.
    bool skipMarkup() {
        auto skipTo = [&](std::string_view end, const char* what) {
            const std::size_t found = s_.text.find(end, s_.at);
            if (found == std::string_view::npos) {
                fault(std::string("an unfinished ") + what);
                s_.at = s_.text.size();
            } else {
                s_.at = found + end.size();
            }
            return true;
        };
        if (rest().starts_with("<!--")) return skipTo("-->", "comment");
        if (rest().starts_with("<?")) return skipTo("?>", "processing instruction");
        if (rest().starts_with("<!")) {
            fault("a document type or CDATA section, which are not read");
            return true;
        }
        return false;
    }

    static bool nameStart(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }
    static bool nameChar(char c) { return nameStart(c) || isDigit(c) || c == '-' || c == '.'; }

    std::string name() {
        const std::size_t from = s_.at;
        if (!nameStart(s_.peek())) return {};
        while (!s_.done() && nameChar(s_.peek())) ++s_.at;
        return std::string(s_.text.substr(from, s_.at - from));
    }

    // Character data up to `end` with its entities replaced.
    bool decode(std::string_view raw, std::string& out) {
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            const std::size_t semi = raw.find(';', i);
            if (semi == std::string_view::npos || semi - i > 10) return false;
            const std::string_view entity = raw.substr(i + 1, semi - i - 1);
            i = semi;
            if (!appendSvgEntity(entity, out)) return false;
        }
        return true;
    }

    // The element starting at '<', with everything in it.
    XmlElement element(int depth) {
        XmlElement out;
        if (depth > maxSvgDepth) {
            fault("elements nested too deep");
            return out;
        }
        if (++elements_ > maxSvgElements) {
            fault("too many elements");
            return out;
        }
        out.line = line();
        ++s_.at;  // '<'
        out.name = name();
        if (out.name.empty()) {
            fault("a tag with no name");
            return out;
        }
        for (;;) {
            const std::size_t before = s_.at;
            s_.skipSpace();
            if (s_.done()) {
                fault("an unfinished tag <" + out.name + ">");
                return out;
            }
            if (rest().starts_with("/>")) {
                s_.at += 2;
                return out;
            }
            if (s_.peek() == '>') {
                ++s_.at;
                break;
            }
            if (s_.at == before) {
                fault("no space before an attribute of <" + out.name + ">");
                return out;
            }
            std::string attribute = name();
            if (attribute.empty()) {
                fault("an unfinished tag <" + out.name + ">");
                return out;
            }
            s_.skipSpace();
            if (s_.peek() != '=') {
                fault("the attribute " + attribute + " has no value");
                return out;
            }
            ++s_.at;
            s_.skipSpace();
            const char quote = s_.peek();
            if (quote != '"' && quote != '\'') {
                fault("the value of " + attribute + " is not quoted");
                return out;
            }
            const std::size_t end = s_.text.find(quote, s_.at + 1);
            if (end == std::string_view::npos) {
                fault("the value of " + attribute + " is not closed");
                return out;
            }
            const std::string_view raw = s_.text.substr(s_.at + 1, end - s_.at - 1);
            std::string value;
            if (raw.find('<') != std::string_view::npos || !decode(raw, value)) {
                fault("the value of " + attribute + " holds a stray < or &");
                return out;
            }
            s_.at = end + 1;
            for (const auto& [known, _] : out.attributes)
                if (known == attribute) {
                    fault("the attribute " + attribute + " twice on <" + out.name + ">");
                    return out;
                }
            out.attributes.emplace_back(std::move(attribute), std::move(value));
        }
        // The content, up to the matching end tag.
        while (error_.empty()) {
            if (s_.done()) {
                fault("<" + out.name + "> is not closed");
                return out;
            }
            if (s_.peek() != '<') {
                const std::size_t end = std::min(s_.text.find('<', s_.at), s_.text.size());
                XmlElement text;
                if (!decode(s_.text.substr(s_.at, end - s_.at), text.text)) {
                    fault("a stray & in the text");
                    return out;
                }
                s_.at = end;
                if (!out.children.empty() && out.children.back().name.empty())
                    out.children.back().text += text.text;
                else
                    out.children.push_back(std::move(text));
                continue;
            }
            if (rest().starts_with("</")) {
                s_.at += 2;
                const std::string closing = name();
                s_.skipSpace();
                if (closing != out.name || s_.peek() != '>') {
                    fault("<" + out.name + "> closed by </" + closing + ">");
                    return out;
                }
                ++s_.at;
                return out;
            }
            if (skipMarkup()) continue;
            out.children.push_back(element(depth + 1));
        }
        return out;
    }
};

// ---- the SVG elements ----

bool presentation(std::string_view name, std::string_view value, SvgStyle& style, bool& valid) {
    valid = true;
    const std::string_view v = trimmed(value);
    auto set = [&](auto& field, auto parsed) {
        if (parsed)
            field = *parsed;
        else
            valid = false;
        return true;
    };
    auto opacity = [&](std::string_view text) -> std::optional<double> {
        const auto n = wholeNumber(text, false);
        if (!n) return std::nullopt;
        return std::clamp(*n, 0.0, 1.0);
    };
    if (name == "fill") return set(style.fill, paint(v));
    if (name == "stroke") return set(style.stroke, paint(v));
    if (name == "fill-opacity") return set(style.fillOpacity, opacity(v));
    if (name == "stroke-opacity") return set(style.strokeOpacity, opacity(v));
    if (name == "stroke-width") {
        auto width = wholeNumber(v);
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
            dashes = numberList(v, 64);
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
        if (const auto n = wholeNumber(v, false); n && *n >= 1 && *n <= 1000) bold = *n >= 600;
        return set(style.bold, bold);
    }
    if (name == "font-size") {
        auto size = wholeNumber(v);
        if (size && (*size < 0 || *size > 10000)) size.reset();
        return set(style.fontSize, size);
    }
    if (name == "letter-spacing") {
        std::optional<double> spacing = v == "normal" ? std::optional(0.0) : wholeNumber(v);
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

class SvgBuilder {
public:
    explicit SvgBuilder(SvgReading& reading) : reading_(reading) {}

    void build(const XmlElement& root) {
        SvgDocument document;
        if (root.name != "svg") {
            reading_.error = "the root element is <" + root.name + ">, not <svg>";
            return;
        }
        document.root.element = root.name;
        document.root.line = root.line;
        std::optional<double> width, height;
        for (const auto& [name, value] : root.attributes) {
            if (name == "xmlns") {
                if (value != "http://www.w3.org/2000/svg") unknownValue(root, name, value);
            } else if (name == "width" || name == "height") {
                auto n = wholeNumber(value);
                if (!n || *n <= 0) unknownValue(root, name, value);
                (name == "width" ? width : height) = n && *n > 0 ? n : std::nullopt;
            } else if (name == "viewBox") {
                const auto box = numberList(value, 4);
                if (box && box->size() == 4 && (*box)[2] > 0 && (*box)[3] > 0)
                    document.viewBox = SvgDocument::Box{(*box)[0], (*box)[1], (*box)[2], (*box)[3]};
                else
                    unknownValue(root, name, value);
            } else if (!common(root, name, value, document.root, false)) {
                unknownAttribute(root, name);
            }
        }
        document.width = width ? *width : document.viewBox ? document.viewBox->width : 0;
        document.height = height ? *height : document.viewBox ? document.viewBox->height : 0;
        if (document.width <= 0 || document.height <= 0) {
            reading_.error = "the <svg> has no size (width and height or a viewBox)";
            return;
        }
        document_ = &document;
        children(root, document.root);
        document_ = nullptr;
        if (segments_ > maxSvgSegments) {
            reading_.error = "the paths have too many segments";
            return;
        }
        reading_.document = std::move(document);
    }

private:
    SvgReading& reading_;
    SvgDocument* document_ = nullptr;
    std::size_t segments_ = 0;

    void unknown(std::string what) {
        if (reading_.unknown.size() < 100) reading_.unknown.push_back(std::move(what));
    }
    void unknownAttribute(const XmlElement& element, std::string_view name) {
        unknown("the attribute " + std::string(name) + " of <" + element.name + ">");
    }
    void unknownValue(const XmlElement& element, std::string_view name, std::string_view value) {
        unknown("the value \"" + std::string(value.substr(0, 40)) + "\" of " + std::string(name) + " on <" +
                element.name + ">");
    }

    // Attributes every drawn element may carry; answers whether `name` was one.
    bool common(const XmlElement& element, std::string_view name, std::string_view value, SvgNode& node,
                bool transformable) {
        bool valid = true;
        if (presentation(name, value, node.style, valid)) {
        } else if (name == "id") {
        } else if (name == "class") {
            // Class names mark art for the art check only.
            Scanner s{value};
            for (s.skipSpace(); !s.done(); s.skipSpace()) {
                const std::size_t from = s.at;
                while (!s.done() && !isSpace(s.peek())) ++s.at;
                node.classes.emplace_back(value.substr(from, s.at - from));
            }
        } else if (name == "opacity") {
            const auto n = wholeNumber(value, false);
            valid = n.has_value();
            if (n) node.opacity = std::clamp(*n, 0.0, 1.0);
        } else if (name == "transform" && transformable) {
            node.transform = readSvgTransform(value);
            valid = node.transform.has_value();
        } else if (name == "clip-path" && transformable) {
            const auto id = reference(value);
            valid = id.has_value();
            if (id) node.clipPath = *id;
        } else {
            return false;
        }
        if (!valid) unknownValue(element, name, value);
        return true;
    }

    // The drawn children of a group, defs, clipPath or svg element.
    void children(const XmlElement& parent, SvgNode& into) {
        for (const XmlElement& child : parent.children) {
            if (child.name.empty()) {
                if (!trimmed(child.text).empty()) unknown("text outside <text> in <" + parent.name + ">");
                continue;
            }
            if (child.name == "defs") {
                SvgNode unused;
                for (const XmlElement& inner : child.children) {
                    if (inner.name.empty()) {
                        if (!trimmed(inner.text).empty()) unknown("text in <defs>");
                    } else if (inner.name == "linearGradient" || inner.name == "clipPath") {
                        element(inner, unused);
                    } else {
                        unknown("the element <" + inner.name + "> in <defs>");
                    }
                }
                for (const auto& [name, value] : child.attributes)
                    if (name != "id") unknownAttribute(child, name);
                continue;
            }
            element(child, into);
        }
    }

    double number(const XmlElement& element, std::string_view name, std::string_view value) {
        const auto n = wholeNumber(value);
        if (!n) unknownValue(element, name, value);
        return n.value_or(0);
    }

    void element(const XmlElement& element, SvgNode& parent) {
        const std::string& kind = element.name;
        if (kind == "linearGradient") return gradient(element);
        if (kind == "clipPath") return clip(element);
        if (kind == "text") return text(element, parent);
        SvgNode node;
        node.element = kind;
        node.line = element.line;
        if (kind == "g") {
            for (const auto& [name, value] : element.attributes)
                if (!common(element, name, value, node, true)) unknownAttribute(element, name);
            children(element, node);
            parent.children.push_back(std::move(node));
            return;
        }
        if (kind != "path" && kind != "rect" && kind != "circle" && kind != "ellipse" && kind != "line" &&
            kind != "polyline" && kind != "polygon") {
            unknown("the element <" + kind + ">");
            return;
        }
        node.kind = SvgNode::Kind::shape;
        std::map<std::string_view, double> numbers;
        std::optional<std::vector<double>> points;
        for (const auto& [name, value] : element.attributes) {
            if (common(element, name, value, node, true)) continue;
            const bool geometry =
                (kind == "rect" && (name == "x" || name == "y" || name == "width" || name == "height" ||
                                    name == "rx" || name == "ry")) ||
                (kind == "circle" && (name == "cx" || name == "cy" || name == "r")) ||
                (kind == "ellipse" && (name == "cx" || name == "cy" || name == "rx" || name == "ry")) ||
                (kind == "line" && (name == "x1" || name == "y1" || name == "x2" || name == "y2"));
            if (geometry) {
                numbers[name] = number(element, name, value);
            } else if (kind == "path" && name == "d") {
                SvgPathReading path = readSvgPath(value);
                if (!path.error.empty()) unknown("path data of <path>: " + path.error);
                node.path = std::move(path.segments);
            } else if ((kind == "polyline" || kind == "polygon") && name == "points") {
                points = numberList(value, 2 * maxSvgSegments);
                if (!points || points->size() % 2 != 0) unknownValue(element, name, value);
            } else {
                unknownAttribute(element, name);
            }
        }
        if (!element.children.empty()) unknown("content in <" + kind + ">");
        shape(kind, numbers, points, node.path);
        segments_ += node.path.size();
        if (segments_ > maxSvgSegments) return;
        parent.children.push_back(std::move(node));
    }

    static void shape(std::string_view kind, std::map<std::string_view, double>& n,
                      const std::optional<std::vector<double>>& points, std::vector<SvgSegment>& out) {
        PathBuilder path{out};
        auto at = [&](std::string_view name) {
            const auto found = n.find(name);
            return found == n.end() ? 0.0 : found->second;
        };
        // An ellipse round (cx, cy), as four quarter arcs.
        auto ellipse = [&](double cx, double cy, double rx, double ry) {
            if (rx <= 0 || ry <= 0) return;
            path.move(cx + rx, cy);
            path.arc(rx, ry, 0, false, true, cx, cy + ry);
            path.arc(rx, ry, 0, false, true, cx - rx, cy);
            path.arc(rx, ry, 0, false, true, cx, cy - ry);
            path.arc(rx, ry, 0, false, true, cx + rx, cy);
            path.close();
        };
        if (kind == "rect") {
            const double x = at("x"), y = at("y"), w = at("width"), h = at("height");
            if (w <= 0 || h <= 0) return;
            double rx = n.contains("rx") ? at("rx") : at("ry");
            double ry = n.contains("ry") ? at("ry") : at("rx");
            rx = std::clamp(rx, 0.0, w / 2);
            ry = std::clamp(ry, 0.0, h / 2);
            if (rx <= 0 || ry <= 0) {
                path.move(x, y);
                path.line(x + w, y);
                path.line(x + w, y + h);
                path.line(x, y + h);
                path.close();
                return;
            }
            path.move(x + rx, y);
            path.line(x + w - rx, y);
            path.arc(rx, ry, 0, false, true, x + w, y + ry);
            path.line(x + w, y + h - ry);
            path.arc(rx, ry, 0, false, true, x + w - rx, y + h);
            path.line(x + rx, y + h);
            path.arc(rx, ry, 0, false, true, x, y + h - ry);
            path.line(x, y + ry);
            path.arc(rx, ry, 0, false, true, x + rx, y);
            path.close();
        } else if (kind == "circle") {
            ellipse(at("cx"), at("cy"), at("r"), at("r"));
        } else if (kind == "ellipse") {
            ellipse(at("cx"), at("cy"), at("rx"), at("ry"));
        } else if (kind == "line") {
            path.move(at("x1"), at("y1"));
            path.line(at("x2"), at("y2"));
        } else if ((kind == "polyline" || kind == "polygon") && points && points->size() >= 4) {
            for (std::size_t i = 0; i + 1 < points->size(); i += 2)
                if (i == 0)
                    path.move((*points)[0], (*points)[1]);
                else
                    path.line((*points)[i], (*points)[i + 1]);
            if (kind == "polygon") path.close();
        }
    }

    void gradient(const XmlElement& element) {
        SvgGradient out;
        std::string id;
        for (const auto& [name, value] : element.attributes) {
            if (name == "id") {
                id = value;
            } else if (name == "x1" || name == "y1" || name == "x2" || name == "y2") {
                const auto f = fraction(value);
                if (!f) unknownValue(element, name, value);
                (name == "x1"   ? out.x1
                 : name == "y1" ? out.y1
                 : name == "x2" ? out.x2
                                : out.y2) = f.value_or(0);
            } else if (name == "gradientUnits") {
                if (value == "userSpaceOnUse")
                    out.userSpace = true;
                else if (value != "objectBoundingBox")
                    unknownValue(element, name, value);
            } else {
                unknownAttribute(element, name);
            }
        }
        for (const XmlElement& child : element.children) {
            if (child.name.empty()) {
                if (!trimmed(child.text).empty()) unknown("text in <linearGradient>");
                continue;
            }
            if (child.name != "stop") {
                unknown("the element <" + child.name + "> in <linearGradient>");
                continue;
            }
            SvgGradientStop stop;
            for (const auto& [name, value] : child.attributes) {
                if (name == "offset") {
                    const auto f = fraction(value);
                    if (!f) unknownValue(child, name, value);
                    stop.offset = std::clamp(f.value_or(0), 0.0, 1.0);
                } else if (name == "stop-color") {
                    const auto c = colour(trimmed(value));
                    if (!c) unknownValue(child, name, value);
                    stop.colour = c.value_or(SvgColour{});
                } else if (name == "stop-opacity") {
                    const auto o = wholeNumber(value, false);
                    if (!o) unknownValue(child, name, value);
                    stop.opacity = std::clamp(o.value_or(1), 0.0, 1.0);
                } else {
                    unknownAttribute(child, name);
                }
            }
            // Each stop's offset is at least the one before it.
            if (!out.stops.empty()) stop.offset = std::max(stop.offset, out.stops.back().offset);
            if (out.stops.size() < 256) out.stops.push_back(stop);
        }
        if (id.empty())
            unknown("a <linearGradient> with no id");
        else
            document_->gradients.emplace(std::move(id), std::move(out));
    }

    void clip(const XmlElement& element) {
        SvgClip out;
        std::string id;
        for (const auto& [name, value] : element.attributes) {
            if (name == "id") {
                id = value;
            } else if (name == "transform") {
                out.transform = readSvgTransform(value);
                if (!out.transform) unknownValue(element, name, value);
            } else {
                unknownAttribute(element, name);
            }
        }
        SvgNode shapes;
        children(element, shapes);
        for (SvgNode& shape : shapes.children) {
            if (shape.kind == SvgNode::Kind::group)
                unknown("a <g> in <clipPath>");
            else
                out.shapes.push_back(std::move(shape));
        }
        if (id.empty())
            unknown("a <clipPath> with no id");
        else
            document_->clips.emplace(std::move(id), std::move(out));
    }

    // SVG's white space in text: line breaks go, tabs become spaces, runs of spaces become one, and none
    // is left at either end of the whole text.
    static void collapse(std::string_view text, std::string& out, bool& lastWasSpace) {
        for (const char c : text) {
            if (c == '\n' || c == '\r') continue;
            if (c == ' ' || c == '\t') {
                if (!lastWasSpace) out += ' ';
                lastWasSpace = true;
            } else {
                out += c;
                lastWasSpace = false;
            }
        }
    }

    void text(const XmlElement& element, SvgNode& parent) {
        SvgNode node;
        node.kind = SvgNode::Kind::text;
        node.element = element.name;
        node.line = element.line;
        for (const auto& [name, value] : element.attributes) {
            if (common(element, name, value, node, true)) continue;
            if (name == "x")
                node.textX = number(element, name, value);
            else if (name == "y")
                node.textY = number(element, name, value);
            else
                unknownAttribute(element, name);
        }
        bool lastWasSpace = true;
        for (const XmlElement& child : element.children) {
            SvgTextRun run;
            if (child.name.empty()) {
                collapse(child.text, run.text, lastWasSpace);
            } else if (child.name == "tspan") {
                SvgNode span;
                for (const auto& [name, value] : child.attributes) {
                    bool valid = true;
                    if (presentation(name, value, span.style, valid)) {
                        if (!valid) unknownValue(child, name, value);
                    } else if (name != "id" && name != "class") {
                        unknownAttribute(child, name);
                    }
                }
                run.style = span.style;
                for (const XmlElement& inner : child.children) {
                    if (inner.name.empty())
                        collapse(inner.text, run.text, lastWasSpace);
                    else
                        unknown("the element <" + inner.name + "> in <tspan>");
                }
            } else {
                unknown("the element <" + child.name + "> in <text>");
                continue;
            }
            if (!run.text.empty()) node.runs.push_back(std::move(run));
        }
        if (!node.runs.empty() && node.runs.back().text.ends_with(' ')) {
            node.runs.back().text.pop_back();
            if (node.runs.back().text.empty()) node.runs.pop_back();
        }
        parent.children.push_back(std::move(node));
    }
};

}  // namespace

SvgReading readSvgDocument(std::string_view bytes) {
    SvgReading reading;
    if (bytes.size() > maxSvgBytes) {
        reading.error = "the SVG is larger than " + std::to_string(maxSvgBytes / (1024 * 1024)) + " MiB";
        return reading;
    }
    if (bytes.empty()) {
        reading.error = "the SVG is empty";
        return reading;
    }
    XmlReader xml(bytes);
    const std::optional<XmlElement> root = xml.document(reading.error);
    if (!root) return reading;
    SvgBuilder(reading).build(*root);
    return reading;
}

}  // namespace pictolock::frontend
