// Splitting a line of one of the game's text files into its words, at spaces and tabs.
#pragma once

#include <string_view>
#include <vector>

namespace pictolock {

inline std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

}  // namespace pictolock
