// The screen layout: where every control sits in the design space and which art it shows, read from one file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/level_catalogue.h"

namespace pictolock {

inline constexpr int designWidth = 720;
inline constexpr int designHeight = 1280;

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    bool operator==(const Box&) const = default;
};

enum class TextAlign { Left, Centre, Right };
enum class Animate { None, Pop, FadeOut };

// How a text field writes its text.
struct TextStyle {
    int size = 0;
    bool bold = false;
    std::string colour = "#2B2D42";
    TextAlign align = TextAlign::Centre;
    bool operator==(const TextStyle&) const = default;
};

// One line of the layout file.
struct LayoutEntry {
    std::string path;  // as written; "{pictureKey}" in the level section
    Box box;
    std::string art;  // a file under assets/, empty for a bare text field; may hold "{n}" or "{pictureKey}"
    int frames = 0;   // art frames of an animation drawn frame by frame, 0 for still art
    Animate animate = Animate::None;
    std::optional<TextStyle> text;
    int z = 10;
    int line = 0;  // where it stands in the file, for messages
};

// A control's place and look once the screen and level are known: the art file is spelled out.
struct Placement {
    const LayoutEntry* entry = nullptr;
    std::string art;

    // The art file for an animation's current frame (frames counted from 1 up to `frameCount`).
    std::string artForFrame(int currentFrame, int frameCount) const;
};

struct LayoutError {
    int line = 0;
    std::string message;
};

struct LayoutParse;

class Layout {
public:
    // Reads the whole file; the first fault stops it and nothing of the file is used.
    static LayoutParse parse(std::string_view text);

    // The place of the control at `path` (as the control model spells it) on the screen `screenLabel`.
    // Level screens take their picture and lock from the level's row in the catalogue.
    std::optional<Placement> place(const LevelCatalogue& catalogue, std::string_view screenLabel,
                                   std::string_view path) const;
    // The art under everything on a screen, if it has any.
    std::optional<Placement> background(const LevelCatalogue& catalogue, std::string_view screenLabel) const;
    // Art the front end draws on its own: "wheelFocus", "houseAd", "houseAd/close".
    const LayoutEntry* frontEnd(std::string_view name) const;

    // Every entry, section by section, for checking the file against the game.
    struct Section {
        std::string name;  // "shared", "screen Menu", "level", "lock 3", "front-end"
        std::vector<LayoutEntry> entries;
    };
    const std::vector<Section>& sections() const { return sections_; }

private:
    const Section* section(std::string_view name) const;
    static const LayoutEntry* entryIn(const Section* section, std::string_view path);

    std::vector<Section> sections_;
};

struct LayoutParse {
    std::optional<Layout> layout;  // set when the whole file was read without fault
    std::optional<LayoutError> error;
};

}  // namespace pictolock
