// The 33 levels in play order: picture, lock and answer of each, checked when the game is compiled.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "levels/code_wheel.h"
#include "levels/level_content.h"

namespace pictolock {

struct LevelSpec {
    int number;
    std::string_view label;
    std::string_view pictureKey;
    WheelAlphabet alphabet;
    int wheelCount;
    std::string_view answer;
    std::string_view next;
    bool savesProgress;
};

inline constexpr int levelCount = 33;

namespace detail {

struct LevelFrame {
    std::string_view label;
    std::string_view pictureKey;
    WheelAlphabet alphabet;
    int wheelCount;
    std::string_view next;
};

using enum WheelAlphabet;
// The frame of every level; the puzzles themselves (answers and hints) are in level_content.h.
inline constexpr std::array<LevelFrame, levelCount> levelFrames{{
    {"L1", "level1", Digits, 1, "L2"},         {"L2", "level2", Digits, 3, "L3"},
    {"L3", "level6", Digits, 3, "L4"},         {"L4", "level83", Letters, 4, "L5"},
    {"L5", "level4", CompassLetters, 4, "L6"}, {"L6", "level10", Letters, 3, "L7"},
    {"L7", "level11", Digits, 3, "L8"},        {"L8", "level15", Digits, 4, "L9"},
    {"L9", "level5", Letters, 4, "L10"},       {"L10", "level13", Digits, 3, "L11"},
    {"L11", "level78", Letters, 4, "L12"},     {"L12", "level66", Letters, 3, "L13"},
    {"L13", "level68", Digits, 2, "L14"},      {"L14", "level105", Letters, 3, "L15"},
    {"L15", "level57", Digits, 3, "L16"},      {"L16", "level52", Letters, 2, "L17"},
    {"L17", "level85", Digits, 3, "L18"},      {"L18", "level30", CrossLetters, 4, "L19"},
    {"L19", "level104", Letters, 4, "L20"},    {"L20", "level3", Digits, 3, "L21"},
    {"L21", "level95", Letters, 3, "L22"},     {"L22", "level7", Digits, 4, "L23"},
    {"L23", "level35", Digits, 3, "L24"},      {"L24", "level103", Letters, 4, "L25"},
    {"L25", "level80", Letters, 3, "L26"},     {"L26", "level110", Digits, 4, "L27"},
    {"L27", "level8", Digits, 3, "L28"},       {"L28", "level109", Letters, 2, "L29"},
    {"L29", "level100", Letters, 3, "L30"},    {"L30", "level38", Letters, 4, "L31"},
    {"L31", "level113", Digits, 4, "L32"},     {"L32", "level115", Letters, 4, "L33"},
    {"L33", "level116", Letters, 4, "TheEnd"},
}};

constexpr std::array<LevelSpec, levelCount> makeLevelRows() {
    std::array<LevelSpec, levelCount> rows{};
    for (size_t i = 0; i < rows.size(); ++i) {
        const LevelFrame& f = levelFrames[i];
        const int number = static_cast<int>(i) + 1;
        rows[i] = {number,       f.label,
                   f.pictureKey, f.alphabet,
                   f.wheelCount, levelContent[i].answer,
                   f.next,       number < levelCount};
    }
    return rows;
}

constexpr bool isLabelOf(std::string_view label, int number) {
    if (label.size() < 2 || label[0] != 'L' || label[1] == '0') return false;
    int value = 0;
    for (char ch : label.substr(1)) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
    }
    return value == number;
}

constexpr bool answerFits(const LevelSpec& row) {
    if (row.answer.size() != static_cast<size_t>(row.wheelCount)) return false;
    bool allFirst = true;
    for (char ch : row.answer) {
        if (!inAlphabet(row.alphabet, ch)) return false;
        if (ch != firstSymbol(row.alphabet)) allFirst = false;
    }
    return !allFirst;  // submitting the initial code never opens a lock
}

constexpr bool hintFits(std::string_view hint) {
    if (hint.size() < 2 || hint.size() > 23 || hint.front() == ' ' || hint.back() == ' ') return false;
    int words = 1;
    int marks = 0;
    for (size_t i = 0; i < hint.size(); ++i) {
        const char ch = hint[i];
        const bool letterOrDigit =
            (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (ch == ' ') {
            if (hint[i - 1] == ' ') return false;
            ++words;
        } else if (ch == '?' || ch == '/' || ch == '+' || ch == '=') {
            ++marks;
        } else if (!letterOrDigit) {
            return false;
        }
    }
    return words <= 4 && marks <= 1;
}

// The catalogue's rules: numbered rows in play order, one chain from "L1" to "TheEnd", distinct pictures,
// only level 1 with a single wheel, answers of the lock's alphabet and size, and hints of clue size.
constexpr bool catalogueIsSound(const std::array<LevelSpec, levelCount>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const LevelSpec& row = rows[i];
        const int number = static_cast<int>(i) + 1;
        if (row.number != number || !isLabelOf(row.label, number)) return false;
        if (row.wheelCount < 1 || row.wheelCount > 4 || (row.wheelCount == 1) != (number == 1)) return false;
        if (!answerFits(row)) return false;
        const bool last = number == levelCount;
        if (last ? row.next != "TheEnd" : !isLabelOf(row.next, number + 1)) return false;
        if (row.savesProgress == last) return false;
        for (size_t j = 0; j < i; ++j) {
            if (rows[j].pictureKey == row.pictureKey) return false;
        }
        if (levelContent[i].number != number || !hintFits(levelContent[i].hint)) return false;
    }
    return true;
}

}  // namespace detail

inline constexpr std::array<LevelSpec, levelCount> levelRows = detail::makeLevelRows();
static_assert(detail::catalogueIsSound(levelRows), "the level catalogue breaks one of its rules");

class LevelCatalogue {
public:
    constexpr std::span<const LevelSpec> rows() const { return levelRows; }
    // The row whose label is exactly `label`; nullptr for any other text.
    const LevelSpec* levelByLabel(std::string_view label) const;
    // The row of a whole number from 1 to 33; nullptr otherwise.
    const LevelSpec* levelByNumber(long long number) const;
};

// The hint of each level, indexed by level number minus one.
std::string_view hintText(int levelNumber);

}  // namespace pictolock
