// What a page shows assistive technology of the frame drawn: every button the keyboard can reach, in
// reading order, with its box and spoken name; the screen's title, the hint, and what is to be announced.
#pragma once

#include <string>
#include <vector>

#include "app/layout.h"
#include "frontend/keyboard_play.h"
#include "frontend/play_session.h"
#include "frontend/spoken_names.h"

namespace pictolock::frontend {

struct MirroredButton {
    std::string path;
    std::string name;  // as spoken; the path itself when the names file has none
    Box box;           // design pixels
    bool operator==(const MirroredButton&) const = default;
};

struct Mirror {
    std::string title;  // the screen's, or the overlay's over it
    std::string hint;   // the hint field's text while it shows
    std::string cue;    // "right" or "wrong" while that answer's cue is on show, else empty
    std::vector<MirroredButton> buttons;
    std::string focused;  // the button the keyboard's frame is on
    bool operator==(const Mirror&) const = default;
};

Mirror mirrorOf(const PlaySession& session, const KeyboardPlay& keyboard, const SpokenNames& names);

// What is said as the page goes from `before` to `now`: a code's answer, a new title, a new hint, in that
// order, each a sentence; empty when nothing new is to be said.
std::string announcement(const Mirror& before, const Mirror& now, const SpokenNames& names);

// The mirror as lines for the page (web/js/mirror.js), fields split by tabs:
//   M title hint focused said      (first)
//   B path name x y w h            (one a button, in reading order)
// Tabs and line ends in a text become spaces.
std::string mirrorLines(const Mirror& mirror, const std::string& said);

}  // namespace pictolock::frontend
