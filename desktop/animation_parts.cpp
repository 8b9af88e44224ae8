// Reading an animation's parts list, and the scene with its pictures drawn as their parts.
#include "desktop/animation_parts.h"

#include <algorithm>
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

// A share from 0 to 1, written as a decimal.
std::optional<double> share(const std::string& word) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size() || !(value >= 0.0 && value <= 1.0))
        return std::nullopt;
    return value;
}

// A clip, WIDTH or X,Y,WIDTH,HEIGHT, inside a part's box, in the part's own units.
std::optional<Box> clipBox(const std::string& word, const Box& part) {
    std::vector<std::optional<int>> values;
    for (size_t start = 0;;) {
        const size_t comma = word.find(',', start);
        values.push_back(number(word.substr(start, comma == std::string::npos ? comma : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (std::find(values.begin(), values.end(), std::nullopt) != values.end()) return std::nullopt;
    Box clip;
    if (values.size() == 1)
        clip = {0, 0, *values[0], part.height};
    else if (values.size() == 4)
        clip = {*values[0], *values[1], *values[2], *values[3]};
    else
        return std::nullopt;
    if (clip.x < 0 || clip.y < 0 || clip.width <= 0 || clip.height <= 0 || clip.x + clip.width > part.width ||
        clip.y + clip.height > part.height)
        return std::nullopt;
    return clip;
}

}  // namespace

std::map<std::string, PicturedParts> readPartsList(std::string_view text, std::string* problem) {
    std::map<std::string, PicturedParts> pictures;
    PicturedParts* picture = nullptr;
    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNumber = 0;
    const auto refuse = [&](const std::string& why) {
        if (problem) *problem = "line " + std::to_string(lineNumber) + ": " + why;
        return std::map<std::string, PicturedParts>{};
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty() || w[0][0] == '#') continue;
        if (w[0] == "frame") {
            // frame FILE paper=#RRGGBB
            const auto paper =
                w.size() == 3 && w[2].starts_with("paper=") ? colour(w[2].substr(6)) : std::nullopt;
            if (!paper) return refuse("a frame is \"frame FILE paper=#RRGGBB\"");
            if (pictures.count(w[1])) return refuse(w[1] + " is listed twice");
            picture = &pictures[w[1]];
            picture->paperRgb = *paper;
            continue;
        }
        // PART X Y WIDTH HEIGHT [opacity=O] [clip=CLIP], under its frame
        if (!picture) return refuse("a part comes before any frame");
        if (w.size() < 5) return refuse("a part is \"FILE X Y WIDTH HEIGHT\" and its fields");
        const auto x = number(w[1]), y = number(w[2]), width = number(w[3]), height = number(w[4]);
        if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
            return refuse("a part's box is four whole numbers, its width and height above 0");
        PicturedParts::Part part{.file = w[0], .box = Box{*x, *y, *width, *height}};
        bool faded = false;
        for (size_t i = 5; i < w.size(); ++i) {
            const std::string& field = w[i];
            if (field.starts_with("opacity=") && !faded) {
                const auto opacity = share(field.substr(8));
                if (!opacity) return refuse("a part's opacity is a number from 0 to 1 (" + field + ")");
                part.opacity = *opacity;
                faded = true;
            } else if (field.starts_with("clip=") && !part.clip) {
                part.clip = clipBox(field.substr(5), part.box);
                if (!part.clip)
                    return refuse("a part's clip is WIDTH or X,Y,WIDTH,HEIGHT inside its box (" + field +
                                  ")");
            } else {
                return refuse("a part takes opacity= and clip= once each (" + field + ")");
            }
        }
        picture->parts.push_back(std::move(part));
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
            piece.effect.opacity *= part.opacity;
            if (part.clip)
                piece.clip = Box{piece.box.x + part.clip->x, piece.box.y + part.clip->y, part.clip->width,
                                 part.clip->height};
            out.push_back(std::move(piece));
        }
    }
    return out;
}

}  // namespace pictolock::desktop
