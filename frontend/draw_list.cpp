// Ordering the shown controls for drawing and finding the button under a point.
#include "frontend/draw_list.h"

#include <algorithm>
#include <string>
#include <utility>

namespace pictolock::frontend {

namespace {

void addShown(const Control& c, const Stage& stage, const Layout& layout, const LevelCatalogue& catalogue,
              std::vector<DrawItem>& out) {
    if (!stage.isShown(c)) return;
    if (auto place = layout.place(catalogue, stage.screen(), c.path()))
        out.push_back({&c, std::move(*place)});
    for (const auto& child : c.children()) addShown(*child, stage, layout, catalogue, out);
}

}  // namespace

std::vector<DrawItem> drawList(const Stage& stage, const Layout& layout, const LevelCatalogue& catalogue) {
    // Each top-level control's depth, looked up once (a lookup builds the control's path), then the
    // controls in depth order, those of one depth as the stage holds them.
    std::vector<std::pair<int, const Control*>> tops;
    const std::string screen = stage.screen();
    for (const Control* c : stage.topLevelControls()) {
        const auto p = layout.place(catalogue, screen, c->path());
        tops.emplace_back(p ? p->entry->z : 10, c);
    }
    std::stable_sort(tops.begin(), tops.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DrawItem> items;
    for (const auto& [z, top] : tops) addShown(*top, stage, layout, catalogue, items);
    return items;
}

std::string buttonAt(const std::vector<DrawItem>& items, int x, int y) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->control->kind() == ControlKind::Button && it->place.entry->box.contains(x, y))
            return it->control->path();
    }
    return {};
}

}  // namespace pictolock::frontend
