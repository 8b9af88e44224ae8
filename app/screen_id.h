// The 37 screens in their fixed order, their labels and where a screen stands relative to level 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pictolock {

class ScreenId {
public:
    static constexpr int screenCount = 37;
    static constexpr int firstLevelPosition = 4;  // "L1"

    static constexpr ScreenId loading() { return ScreenId(1); }
    static constexpr ScreenId intro() { return ScreenId(2); }
    static constexpr ScreenId menu() { return ScreenId(3); }
    static constexpr ScreenId level(int number) { return ScreenId(firstLevelPosition - 1 + number); }
    static constexpr ScreenId theEnd() { return ScreenId(screenCount); }
    static ScreenId atPosition(int position) { return ScreenId(position); }

    // The screen a label names: "Name", "Menu", "L1" to "L33" (no sign, no leading zero) or "TheEnd".
    // The loading screen has no label and is never a target.
    static std::optional<ScreenId> fromLabel(std::string_view label);

    // "Loading" for the loading screen, the label for every other screen.
    std::string name() const;
    constexpr int position() const { return position_; }
    constexpr bool isLevel() const { return position_ >= firstLevelPosition && position_ < screenCount; }
    constexpr int levelNumber() const { return isLevel() ? position_ - firstLevelPosition + 1 : 0; }

    constexpr bool beforeL1() const { return position_ < firstLevelPosition; }
    constexpr bool atOrAfterL1() const { return position_ >= firstLevelPosition; }
    constexpr bool atOrBeforeL1() const { return position_ <= firstLevelPosition; }

    constexpr bool operator==(const ScreenId&) const = default;

private:
    constexpr explicit ScreenId(int position) : position_(position) {}
    int position_;
};

}  // namespace pictolock
