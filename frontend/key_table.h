// The one table of the game's keys: what each does and where, for the keys overlay (F1) and `--help`.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pictolock::frontend {

struct KeyRow {
    std::string_view where;  // the group it belongs to: "Menu", "Level", "Every screen", "Desktop"
    std::string_view keys;   // as written on the keyboard
    std::string_view does;   // short enough for a phone-wide overlay
    bool desktopOnly = false;
};

// Every row, grouped by `where` in the order they are listed.
std::span<const KeyRow> keyTable();

// The table as plain text, a heading per group and a line per row, for the desktop's `--help`.
std::string keyTableText();

}  // namespace pictolock::frontend
