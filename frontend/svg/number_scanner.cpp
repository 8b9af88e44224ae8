// SVG's numbers read from the text of an attribute, the same way on the desktop and in the phone's build.
#include "frontend/svg/number_scanner.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "frontend/svg/svg_limits.h"

namespace pictolock::frontend {

std::string_view trimmedSvgSpace(std::string_view text) {
    while (!text.empty() && isSvgSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSvgSpace(text.back())) text.remove_suffix(1);
    return text;
}

void SvgScanner::skipCommaSpace() {
    skipSpace();
    if (peek() == ',') {
        ++at;
        skipSpace();
    }
}

std::optional<double> SvgScanner::number() {
    const std::size_t start = at;
    std::size_t i = at;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t digitsFrom = i;
    while (i < text.size() && isSvgDigit(text[i])) ++i;
    bool digits = i > digitsFrom;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = ++i;
        while (i < text.size() && isSvgDigit(text[i])) ++i;
        digits = digits || i > fraction;
    }
    if (!digits) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t exponentFrom = j;
        while (j < text.size() && isSvgDigit(text[j])) ++j;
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

std::optional<bool> SvgScanner::flag() {
    if (peek() == '0' || peek() == '1') return text[at++] == '1';
    return std::nullopt;
}

std::optional<double> readSvgNumber(std::string_view text, bool pixels) {
    SvgScanner s{text};
    s.skipSpace();
    auto value = s.number();
    if (!value) return std::nullopt;
    if (pixels && s.text.substr(s.at).starts_with("px")) s.at += 2;
    s.skipSpace();
    if (!s.done() || std::abs(*value) > maxSvgCoordinate) return std::nullopt;
    return value;
}

std::optional<std::vector<double>> readSvgNumbers(std::string_view text, std::size_t most) {
    SvgScanner s{text};
    std::vector<double> out;
    s.skipSpace();
    while (!s.done()) {
        const auto value = s.number();
        if (!value || std::abs(*value) > maxSvgCoordinate || out.size() >= most) return std::nullopt;
        out.push_back(*value);
        s.skipCommaSpace();
    }
    return out;
}

}  // namespace pictolock::frontend
