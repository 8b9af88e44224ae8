// What one frame shows, decided once for every front end: the screen's controls and the front end's own
// layer over them, as a list of items in drawing order that each front end paints its own way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/layout.h"
#include "frontend/control_effects.h"
#include "levels/level_catalogue.h"
#include "ui/control_model.h"

namespace pictolock::frontend {

// What a front end shows over the control model: the keyboard's and the mouse's marks, the house
// advertisement, the answer cues and a notice. Two frames with the same revision and layer are the same.
struct FrameLayer {
    int focusedWheel = 0;         // the wheel the keyboard player has chosen, 1..4; 0 for none
    bool houseAdShown = false;    // the full-screen house advertisement
    int houseAdCountdown = 0;     // seconds before the ad's close button appears; 0 when it is there
    bool houseAdAction = true;    // the ad offers its one action (there is a full edition's address to open)
    std::string focusedButton{};  // the button the Tab key has reached, framed; empty for none
    std::string hoveredButton{};  // the button under the mouse, drawn lifted
    std::string pressedButton{};  // the button under a finger or a held mouse button, drawn pressed in
    double lockShift = 0.0;       // how far the lock stands to the side as it shakes (design px)
    std::optional<double> refusal{};  // 0..1 through a wrong code's shake: the wheels are ringed in warning
    // Wheel texts drawn instead of the model's (the wrong code, held for the first moment of the shake).
    std::optional<std::vector<std::pair<std::string, std::string>>> heldTexts{};
    std::optional<double> opening{};   // 0..1 through a right code's opening, drawn over the solved level
    int openedLevel = 0;               // the solved level whose lock opens
    std::optional<double> confetti{};  // 0..1 through the end screen's confetti
    std::string notice{};              // a short line for the player over the game; empty for none
    bool keysShown = false;            // the list of the game's keys over everything (F1)
    bool desktopKeys = false;          // the list names the desktop's own keys too

    bool operator==(const FrameLayer&) const = default;
};

enum class SceneItemKind {
    Paper,        // the design space's plain ground, under a screen's background
    Art,          // an SVG file filling its box
    Text,         // a line of text across its box, as its style aligns it
    Rectangle,    // a plain rectangle of one colour (the confetti's paper pieces)
    FocusFrame,   // the keyboard's frame round a button; its box is the frame's outer edge
    SolvedLevel,  // the solved level as it was drawn when its code was right, which the front end kept
};

// A rectangle in the design space whose corners need not be whole design pixels.
struct Area {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Area&) const = default;
};

struct SceneItem {
    SceneItemKind kind = SceneItemKind::Art;
    // The control or front-end piece it draws: a control's path, a front-end entry's name ("houseAd",
    // "notice"), or "@paper", "@background", "@confetti", "@solvedLevel".
    std::string path{};
    Box box{};          // where it sits in the design space, before its effect
    Effect effect{};    // how animation, the shake and the mouse move and fade it; painters skip hidden ones
    std::string art{};  // Art: the file under assets/
    double widthShare = 1.0;      // Art: the share of its width shown, from its left edge (the loading bar)
    std::optional<Box> clip{};    // Art: only this box of the design space shows of it (before its effect)
    bool animationFrame = false;  // Art: one picture of an animation drawn frame by frame
    std::string comingArt{};      // Art: while its animation plays, the next other picture it turns to
    std::string text{};           // Text: what it reads
    TextStyle style{};            // Text: how it is written
    Area area{};                  // Rectangle: where it is
    std::uint32_t rgb = 0;        // Rectangle and Paper: 0xRRGGBB (a rectangle's opacity is its effect's)

    // Nothing of it reaches the screen.
    bool invisible() const { return effect.hidden || effect.opacity <= 0.0; }
    bool operator==(const SceneItem&) const = default;
};

using Scene = std::vector<SceneItem>;

// The ground of a screen with no background art, and the bars round the design space.
inline constexpr std::uint32_t paperRgb = 0xFFF8EC;
inline constexpr std::uint32_t letterboxRgb = 0x2B2D42;
// The keyboard's frame stands this far round the button it frames (design px), and the chosen wheel's frame
// this far round the wheel's column.
inline constexpr int buttonFocusMargin = 10;
inline constexpr int wheelFocusMargin = 8;
// How far the shackle of a solved lock rises (design px).
inline constexpr int shackleRise = 24;

// The frame `stage` shows with the front end's `layer` over it: the paper and the screen's background, every
// shown control (children right after their parent) with its effect, the front end's own pieces among the
// top-level controls by their z, the focus frame, the confetti and the notice. While a right code's lock
// opens (`layer.opening`) it is the solved level's kept picture with the lock lighting up and springing open
// over it, and the notice. Items hidden by their effect are kept in the list (art that only shows while it
// fades is still art the screen needs) for painters to skip.
Scene composeScene(const Stage& stage, const Layout& layout, const LevelCatalogue& catalogue,
                   const FrameLayer& layer);

// The items drawn over the solved level's picture while its lock opens, `t` running 0..1.
Scene composeOpening(const Layout& layout, const LevelCatalogue& catalogue, int openedLevel, double t);

// The layer as the solved level is kept for its opening: what it showed, without the opening or a notice.
FrameLayer solvedLevelLayer(FrameLayer layer);

}  // namespace pictolock::frontend
