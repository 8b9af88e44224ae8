// Reading an animation's parts list, and the scene with its pictures drawn as their parts.
#include "desktop/animation_parts.h"

#include <charconv>
#include <sstream>

namespace pictolock::desktop {

namespace {

std::optional<int> number(const std::string& word) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> colour(const std::string& word) {
    if (word.size() != 7 || word[0] != '#') return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(word.data() + 1, word.data() + word.size(), value, 16);
    if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

}  // namespace

std::map<std::string, PicturedParts> readPartsList(std::string_view text) {
    std::map<std::string, PicturedParts> pictures;
    PicturedParts* picture = nullptr;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty() || w[0][0] == '#') continue;
        if (w[0] == "frame") {
            // frame FILE paper=#RRGGBB
            const auto paper =
                w.size() == 3 && w[2].starts_with("paper=") ? colour(w[2].substr(6)) : std::nullopt;
            if (!paper || pictures.count(w[1])) return {};
            picture = &pictures[w[1]];
            picture->paperRgb = *paper;
            continue;
        }
        // FILE X Y WIDTH HEIGHT, under its frame
        if (!picture || w.size() != 5) return {};
        const auto x = number(w[1]), y = number(w[2]), width = number(w[3]), height = number(w[4]);
        if (!x || !y || !width || !height || *width <= 0 || *height <= 0) return {};
        picture->parts.push_back({w[0], Box{*x, *y, *width, *height}});
    }
    return pictures;
}

std::string partsListOf(const std::string& picture) {
    const auto slash = picture.rfind('/');
    return (slash == std::string::npos ? std::string() : picture.substr(0, slash + 1)) + "parts.txt";
}

frontend::Scene withPartsOf(const frontend::Scene& scene, const std::map<std::string, PicturedParts>& parts) {
    frontend::Scene out;
    out.reserve(scene.size());
    for (const frontend::SceneItem& item : scene) {
        const auto found =
            item.kind == frontend::SceneItemKind::Art && item.animationFrame && item.widthShare >= 1.0
                ? parts.find(item.art)
                : parts.end();
        if (found == parts.end()) {
            out.push_back(item);
            continue;
        }
        const PicturedParts& picture = found->second;
        frontend::SceneItem paper = item;
        paper.kind = frontend::SceneItemKind::Rectangle;
        paper.art.clear();
        paper.animationFrame = false;
        paper.comingArt.clear();  // the paper and the parts stay as they are while the whole frame turns
        paper.area = {static_cast<double>(item.box.x), static_cast<double>(item.box.y),
                      static_cast<double>(item.box.width), static_cast<double>(item.box.height)};
        paper.rgb = picture.paperRgb;
        out.push_back(std::move(paper));
        for (const PicturedParts::Part& part : picture.parts) {
            frontend::SceneItem piece = item;
            piece.path = item.path + "/" + part.file;
            piece.art = part.file;
            piece.animationFrame = false;
            piece.comingArt.clear();
            piece.box = {item.box.x + part.box.x, item.box.y + part.box.y, part.box.width, part.box.height};
            out.push_back(std::move(piece));
        }
    }
    return out;
}

}  // namespace pictolock::desktop
