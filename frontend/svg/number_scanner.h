// Reads the text of the art's attributes a piece at a time: SVG's white space, numbers and lists of numbers.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace pictolock::frontend {

inline bool isSvgSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
inline bool isSvgDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text without SVG's white space at either end.
std::string_view trimmedSvgSpace(std::string_view text);

// Reads text a piece at a time, moving `at` past what it has read.
struct SvgScanner {
    std::string_view text;
    std::size_t at = 0;

    bool done() const { return at >= text.size(); }
    char peek() const { return done() ? '\0' : text[at]; }
    void skipSpace() {
        while (!done() && isSvgSpace(text[at])) ++at;
    }
    // Spaces with at most one comma among them.
    void skipCommaSpace();
    // A number: sign, digits with at most one point, an exponent. "1.5.5" is 1.5 then .5; "1e2" is 100.
    // Nothing, and nothing read, when no finite number starts here.
    std::optional<double> number();
    // An arc's flag: one digit, 0 or 1, needing nothing after it.
    std::optional<bool> flag();
};

// A number as an attribute holds it, with "px" after it where `pixels` allows; nothing when it is not one.
std::optional<double> readSvgNumber(std::string_view text, bool pixels = true);

// Numbers separated by white space or a comma, as a viewBox or points hold them; nothing when the text is not
// such a list or holds more than `most`.
std::optional<std::vector<double>> readSvgNumbers(std::string_view text, std::size_t most);

}  // namespace pictolock::frontend
