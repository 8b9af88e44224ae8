// What the keyboard and the mouse do to a level's lock beyond its buttons: a typed symbol, the mouse wheel
// over a wheel, a click on a wheel's face, each turned into the taps on the lock's step buttons it stands
// for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/layout.h"
#include "levels/level_catalogue.h"
#include "ui/control_model.h"

namespace pictolock::frontend {

// The taps on wheel `wheel`'s forward button that bring it from the symbol it shows to `symbol` (a letter in
// either case, or a digit); none when it shows it already or the lock's alphabet has no such symbol.
std::vector<std::string> tapsToDial(const Stage& stage, const LevelSpec& level, int wheel, char symbol);

// The wheel (1..wheelCount) whose column (its forward button, face and back button) holds the point of the
// design space; nothing elsewhere.
std::optional<int> wheelAt(const Layout& layout, const LevelCatalogue& catalogue, const LevelSpec& level,
                           int x, int y);

// The wheel whose face (not its buttons) holds the point: a click there steps it forward.
std::optional<int> wheelFaceAt(const Layout& layout, const LevelCatalogue& catalogue, const LevelSpec& level,
                               int x, int y);

}  // namespace pictolock::frontend
