// Checks that an SVG of the game's art is well formed, self-contained and safe to hand to a renderer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictolock {

struct SvgReport {
    std::vector<std::string> faults;  // empty when the file passes
    // The root's view box, when it has a well-formed one.
    std::optional<double> viewWidth;
    std::optional<double> viewHeight;

    bool ok() const { return faults.empty(); }
};

// Reads the whole text as XML and answers every fault found: broken markup, anything that reaches outside
// the file (other files, the network, scripts, embedded pictures), styles, fonts other than DejaVu Sans
// and text smaller than 28 units.
SvgReport checkSvg(std::string_view text);

// Checks where the art's texts and shapes land, read as the game reads them (frontend/svg/), for a
// file that passes checkSvg: every text keeps 6 px (3 px on a small phone) inside the edge of the box it sits
// in (the smallest rectangle or circle drawn under its middle), and nothing in a group clipped to a
// rectangle, such as a level picture's card, is cut off by the clip, except bands that run across the whole
// clip (a sky, the sea, the ground). Answers every fault found.
std::vector<std::string> checkArtLayout(std::string_view text);

// What a player must read, measured as it comes out on a small phone: the design space's 720 px across a
// screen 360 CSS px wide. The floors, in CSS px, and why they are what they are, are in assets/ART.md.
struct PhoneLegibility {
    std::vector<std::string> faults;  // empty when the file passes
    // The smallest of each, in CSS px on the phone; nothing when the file has none.
    std::optional<double> smallestTextHeight;  // the height of a capital or digit
    std::optional<double> smallestDot;         // the thinnest width of a filled mark
    std::optional<double> smallestLine;        // the width of a stroked mark
    std::optional<double> smallestDotGap;      // the clear space between two filled marks
};
inline constexpr double phoneScale = 360.0 / 720.0;
// Text on a phone is commonly held to 9 to 10 CSS px of font size; a puzzle's letters and digits are read one
// at a time and one misread symbol is a wrong code, so the floor is on the height of the capitals themselves
// (a 10 px font's stand 7 px tall): those of 28 px DejaVu Sans in the design space.
inline constexpr double textHeightFloor = 10;
// A mark that is counted or told apart (a dot, a dash, a pip) is no smaller than the small letters of the
// smallest text, and a line that is read is as thick as a main outline of the art (6 design px).
inline constexpr double dotFloor = 8;
inline constexpr double lineFloor = 3;
// Counted dots keep half a dot of clear space, so that two pips never run into one; texts keep a little, so
// that clock numbers and key letters never touch.
inline constexpr double dotGapFloor = 4;
inline constexpr double textGapFloor = 2;

// Checks, for a file that passes checkSvg, that every text and every shape marked class="mark" (itself or
// a group round it: a shape whose presence, count, size or form the puzzle reads) is big enough to read on
// the phone, and that neither crowds its neighbours: each text is tall enough, each mark wide or thick
// enough, filled marks are far enough apart to be counted and texts do not run into each other.
PhoneLegibility checkPhoneLegibility(std::string_view text);

}  // namespace pictolock
