// The element tree of an SVG, as the checker reads it, for checks that look at the art's geometry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pictolock {

struct SvgElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // values with entities replaced
    std::string text;                                             // the character data directly inside
    int line = 0;
    std::vector<SvgElement> children;

    const std::string* attribute(std::string_view key) const {
        for (const auto& [k, v] : attributes) {
            if (k == key) return &v;
        }
        return nullptr;
    }
};

// The root <svg> element, or none when the text has any fault that checkSvg reports.
std::optional<SvgElement> readSvgTree(std::string_view text);

}  // namespace pictolock
