// Reading the spoken names: a path or an announcement's name, then its words, one a line.
#include "frontend/spoken_names.h"

namespace pictolock::frontend {

std::optional<SpokenNames> SpokenNames::parse(std::string_view text, std::string& fault) {
    SpokenNames names;
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos || line[start] == '#') continue;
        line.remove_prefix(start);
        const auto gap = line.find_first_of(" \t");
        const auto words = gap == std::string_view::npos ? gap : line.find_first_not_of(" \t", gap);
        if (words == std::string_view::npos) {
            fault = "line " + std::to_string(number) + ": " + std::string(line) + " has no words";
            return std::nullopt;
        }
        const std::string key(line.substr(0, gap));
        if (!names.words_.emplace(key, std::string(line.substr(words))).second) {
            fault = "line " + std::to_string(number) + ": " + key + " is named twice";
            return std::nullopt;
        }
    }
    return names;
}

std::string SpokenNames::wordsFor(std::string_view path, std::string_view pictureKey) const {
    if (const auto found = words_.find(path); found != words_.end()) return found->second;
    if (!pictureKey.empty() && path.starts_with(pictureKey) &&
        path.substr(pictureKey.size()).starts_with('/')) {
        const std::string general = "{pictureKey}" + std::string(path.substr(pictureKey.size()));
        if (const auto found = words_.find(general); found != words_.end()) return found->second;
    }
    return {};
}

std::string SpokenNames::phrase(std::string_view name) const {
    const auto found = words_.find("@" + std::string(name));
    return found == words_.end() ? std::string() : found->second;
}

std::string filledIn(std::string words, const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
        const std::string mark = "{" + name + "}";
        for (auto at = words.find(mark); at != std::string::npos; at = words.find(mark, at + value.size()))
            words.replace(at, mark.size(), value);
    }
    return words;
}

}  // namespace pictolock::frontend
