// Screen labels: "L" and the level number in plain decimal, and the few named screens.
#include "app/screen_id.h"

namespace pictolock {

std::optional<ScreenId> ScreenId::fromLabel(std::string_view label) {
    if (label == "Name") return intro();
    if (label == "Menu") return menu();
    if (label == "TheEnd") return theEnd();
    if (label.size() < 2 || label.size() > 3 || label[0] != 'L' || label[1] == '0') return std::nullopt;
    int number = 0;
    for (char ch : label.substr(1)) {
        if (ch < '0' || ch > '9') return std::nullopt;
        number = number * 10 + (ch - '0');
    }
    if (number < 1 || number > screenCount - firstLevelPosition) return std::nullopt;
    return level(number);
}

std::string ScreenId::name() const {
    if (*this == loading()) return "Loading";
    if (*this == intro()) return "Name";
    if (*this == menu()) return "Menu";
    if (*this == theEnd()) return "TheEnd";
    return "L" + std::to_string(levelNumber());
}

}  // namespace pictolock
