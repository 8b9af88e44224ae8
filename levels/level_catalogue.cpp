// Looking levels up by label and by number.
#include "levels/level_catalogue.h"

namespace pictolock {

const LevelSpec* LevelCatalogue::levelByLabel(std::string_view label) const {
    for (const LevelSpec& row : levelRows) {
        if (row.label == label) return &row;
    }
    return nullptr;
}

const LevelSpec* LevelCatalogue::levelByNumber(long long number) const {
    if (number < 1 || number > levelCount) return nullptr;
    return &levelRows[static_cast<size_t>(number - 1)];
}

std::string_view hintText(int levelNumber) {
    if (levelNumber < 1 || levelNumber > levelCount) return {};
    return levelContent[static_cast<size_t>(levelNumber - 1)].hint;
}

}  // namespace pictolock
