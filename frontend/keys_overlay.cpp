// The keys list drawn from the key table, in two columns that stay legible on a phone-wide window.
#include "frontend/keys_overlay.h"

#include <string>

#include "frontend/key_table.h"

namespace pictolock::frontend {

namespace {

// Design pixels: at a 360-pixel-wide page a row's text is still 13 px high.
constexpr int left = 40;
constexpr int keysWidth = 252;
constexpr int gap = 12;
constexpr int doesWidth = designWidth - left - keysWidth - gap - left;
constexpr int rowHeight = 50;
constexpr int headingHeight = 62;
constexpr int textSize = 26;
constexpr const char* paperInk = "#FFF8EC";
constexpr const char* sunInk = "#FFD166";

SceneItem line(std::string path, std::string words, Box box, int size, bool bold, const char* colour,
               TextAlign align = TextAlign::Left) {
    return {.kind = SceneItemKind::Text,
            .path = std::move(path),
            .box = box,
            .text = std::move(words),
            .style = TextStyle{.size = size, .bold = bold, .colour = colour, .align = align}};
}

}  // namespace

Scene keysOverlay(bool desktop) {
    Scene scene;
    // A sheet of the letterbox's colour over the whole screen: nothing of the screen below shows through to cut
    // across the rows.
    const Box design{0, 0, designWidth, designHeight};
    scene.push_back({.kind = SceneItemKind::Rectangle,
                     .path = "@keys",
                     .box = design,
                     .area = {0, 0, designWidth, designHeight},
                     .rgb = letterboxRgb});
    int rows = 0, groups = 0;
    std::string_view group;
    for (const KeyRow& row : keyTable()) {
        if (row.desktopOnly && !desktop) continue;
        if (row.where != group) ++groups, group = row.where;
        ++rows;
    }
    // The list stands in the middle of the design space, the title above it and the way out below.
    const int height = 90 + groups * headingHeight + rows * rowHeight + 70;
    int y = (designHeight - height) / 2;
    scene.push_back(line("keys/title", "Keys", {left, y, designWidth - 2 * left, 70}, 44, true, paperInk,
                         TextAlign::Centre));
    y += 90;
    group = {};
    int n = 0;
    for (const KeyRow& row : keyTable()) {
        if (row.desktopOnly && !desktop) continue;
        if (row.where != group) {
            group = row.where;
            scene.push_back(line("keys/group", std::string(group), {left, y + 12, designWidth - 2 * left, 44},
                                 30, true, sunInk));
            y += headingHeight;
        }
        const std::string at = std::to_string(++n);
        scene.push_back(line("keys/" + at + "/keys", std::string(row.keys), {left, y, keysWidth, rowHeight},
                             textSize, true, paperInk));
        scene.push_back(line("keys/" + at + "/does", std::string(row.does),
                             {left + keysWidth + gap, y, doesWidth, rowHeight}, textSize, false, paperInk));
        y += rowHeight;
    }
    scene.push_back(line("keys/close", "F1 or Escape closes this list",
                         {left, y + 20, designWidth - 2 * left, 50}, textSize, false, sunInk,
                         TextAlign::Centre));
    return scene;
}

}  // namespace pictolock::frontend
