// The text of assets/spoken_names.txt, built into the page's game.
#pragma once

#include <string_view>

namespace pictolock::web {

std::string_view spokenNamesText();

}  // namespace pictolock::web
