// Ordering the shown controls for drawing and finding the button under a point.
#include "frontend/draw_list.h"

#include <algorithm>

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
    std::vector<Control*> tops = stage.topLevelControls();
    const auto z = [&](const Control* c) {
        const auto p = layout.place(catalogue, stage.screen(), c->path());
        return p ? p->entry->z : 10;
    };
    std::stable_sort(tops.begin(), tops.end(),
                     [&](const Control* a, const Control* b) { return z(a) < z(b); });
    std::vector<DrawItem> items;
    for (const Control* top : tops) addShown(*top, stage, layout, catalogue, items);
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
