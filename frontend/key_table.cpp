// The game's keys, each with the screen it works on and what it does there.
#include "frontend/key_table.h"

#include <algorithm>
#include <array>

namespace pictolock::frontend {

namespace {

constexpr std::array rows{
    KeyRow{"Menu", "Left / Right", "choose the level"},
    KeyRow{"Menu", "Enter", "start the level"},
    KeyRow{"Level", "Left / Right", "choose a wheel"},
    KeyRow{"Level", "Up / Down", "turn the chosen wheel"},
    KeyRow{"Level", "A-Z, 0-9", "dial it, choose the next"},
    KeyRow{"Level", "Enter", "try the code"},
    KeyRow{"Level", "? (or H)", "ask for a hint"},
    KeyRow{"Level", "Escape", "back to the menu"},
    KeyRow{"Every screen", "Tab / Shift+Tab", "frame the next button"},
    KeyRow{"Every screen", "Enter / Space", "press the framed button"},
    KeyRow{"Every screen", "Escape", "close the info page or ad"},
    KeyRow{"Every screen", "F1", "show or hide these keys"},
    KeyRow{"Desktop", "mouse wheel", "turn the wheel under it", true},
    KeyRow{"Desktop", "click a wheel", "step it on", true},
    KeyRow{"Desktop", "F11", "full screen; Escape leaves", true},
    KeyRow{"Desktop", "Ctrl+Q", "quit", true},
};

}  // namespace

std::span<const KeyRow> keyTable() {
    return rows;
}

std::string keyTableText() {
    std::string text;
    std::string_view group;
    for (const KeyRow& row : rows) {
        if (row.where != group) {
            group = row.where;
            text += "  " + std::string(group) + "\n";
        }
        std::string keys(row.keys);
        keys.resize(std::max<std::size_t>(keys.size() + 1, 18), ' ');
        text += "    " + keys + std::string(row.does) + "\n";
    }
    return text;
}

}  // namespace pictolock::frontend
