// The system browser: web addresses handed over and opened outside the game.
#pragma once

#include <string_view>

namespace pictolock {

class Browser {
public:
    virtual ~Browser() = default;
    // Hands the address over and returns at once; the game reads no result.
    virtual void openUrl(std::string_view url) = 0;
};

}  // namespace pictolock
