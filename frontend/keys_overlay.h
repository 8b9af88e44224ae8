// The keys list (F1) as a frame draws it over the game: a dark sheet, a heading per group, a line per key.
#pragma once

#include "frontend/scene.h"

namespace pictolock::frontend {

// The items of the keys list, from the key table; `desktop` lists the desktop's own keys too. Every text
// item's path starts "keys/"; the title's is "keys/title".
Scene keysOverlay(bool desktop);

}  // namespace pictolock::frontend
