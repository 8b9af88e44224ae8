// Typed symbols, the mouse wheel and clicks on a wheel's face, as taps on the lock's step buttons.
#include "frontend/lock_input.h"

#include <algorithm>
#include <cctype>

#include "levels/code_wheel.h"
#include "levels/lock_paths.h"

namespace pictolock::frontend {

namespace {

std::optional<Box> boxOf(const Layout& layout, const LevelCatalogue& catalogue, const LevelSpec& level,
                         LockPart part, int wheel) {
    const auto place = layout.place(catalogue, level.label, lockPath(level, part, wheel));
    if (!place) return std::nullopt;
    return place->entry->box;
}

}  // namespace

std::vector<std::string> tapsToDial(const Stage& stage, const LevelSpec& level, int wheel, char symbol) {
    if (wheel < 1 || wheel > level.wheelCount) return {};
    const std::string_view symbols = symbolsOf(level.alphabet);
    const auto wanted = symbols.find(static_cast<char>(std::toupper(static_cast<unsigned char>(symbol))));
    const Control* display = stage.find(lockPath(level, LockPart::DisplayText, wheel));
    if (wanted == std::string_view::npos || !display || display->text().size() != 1) return {};
    const auto shown = symbols.find(display->text().front());
    if (shown == std::string_view::npos) return {};
    const std::size_t steps = (wanted + symbols.size() - shown) % symbols.size();
    return std::vector<std::string>(steps, lockPath(level, LockPart::StepForward, wheel));
}

std::optional<int> wheelAt(const Layout& layout, const LevelCatalogue& catalogue, const LevelSpec& level,
                           int x, int y) {
    for (int w = 1; w <= level.wheelCount; ++w) {
        std::optional<Box> column;
        for (LockPart part : {LockPart::StepForward, LockPart::Display, LockPart::StepBack}) {
            const auto box = boxOf(layout, catalogue, level, part, w);
            if (!box) continue;
            if (!column) {
                column = box;
                continue;
            }
            const int right = std::max(column->x + column->width, box->x + box->width);
            const int bottom = std::max(column->y + column->height, box->y + box->height);
            column->x = std::min(column->x, box->x);
            column->y = std::min(column->y, box->y);
            column->width = right - column->x;
            column->height = bottom - column->y;
        }
        if (column && column->contains(x, y)) return w;
    }
    return std::nullopt;
}

std::optional<int> wheelFaceAt(const Layout& layout, const LevelCatalogue& catalogue, const LevelSpec& level,
                               int x, int y) {
    for (int w = 1; w <= level.wheelCount; ++w) {
        const auto box = boxOf(layout, catalogue, level, LockPart::Display, w);
        if (box && box->contains(x, y)) return w;
    }
    return std::nullopt;
}

}  // namespace pictolock::frontend
