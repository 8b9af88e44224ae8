// The buttons, title and hint of a frame as words and boxes, and what changed between two frames as a
// sentence.
#include "frontend/access_mirror.h"

#include <map>

#include "levels/lock_paths.h"

namespace pictolock::frontend {

namespace {

// Each tab or line end is swapped for one space, so a text from the game cannot start an extra
// field or line in what mirrorLines writes.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

// A missing control and a hidden one both give an empty text. The find comes first, so isShown is
// only asked about a path that exists.
std::string shownText(const Stage& stage, const std::string& path) {
    const Control* control = stage.find(path);
    return control && stage.isShown(path) ? control->text() : std::string();
}

// The values a button's words may name: what its wheel shows, the whole code, the level's number.
std::map<std::string, std::string> valuesFor(const PlaySession& session, const std::string& path) {
    const Stage& stage = session.stage();
    std::map<std::string, std::string> values;
    const LevelSpec* level = session.levelOnScreen();
    if (level) {
        values["n"] = std::to_string(level->number);
        std::string code;
        for (int w = 1; w <= level->wheelCount; ++w) {
            // Wheels count from 1. Three wheels showing 4, 0 and 7 make the code "4 0 7"; a hidden
            // wheel adds no symbol but keeps its space.
            const std::string shows = shownText(stage, lockPath(*level, LockPart::DisplayText, w));
            code += (w > 1 ? " " : "") + shows;
            // "shows" is filled in only when the path is one of this wheel's two step buttons, so
            // other buttons get no such value.
            if (path == lockPath(*level, LockPart::StepForward, w) ||
                path == lockPath(*level, LockPart::StepBack, w))
                values["shows"] = shows;
        }
        values["code"] = code;
    } else {
        // With no level on screen the number is read from the menu's text, and is empty while that
        // is not shown.
        values["n"] = shownText(stage, "levelMenuText");
    }
    return values;
}

}  // namespace

Mirror mirrorOf(const PlaySession& session, const KeyboardPlay& keyboard, const SpokenNames& names) {
    const Stage& stage = session.stage();
    const Layout& layout = session.layout();
    const LevelSpec* level = session.levelOnScreen();
    const std::string pictureKey = level ? std::string(level->pictureKey) : std::string();
    Mirror mirror;
    const HouseAds* ads = session.houseAds();
    const std::string screen = stage.screen();
    // The later checks win: the keys' title replaces the ad's, which replaces the info page's,
    // which replaces the screen's or level's own.
    std::string titleName = level ? "level" : screen;
    if (stage.find("infoPage") && stage.isShown("infoPage")) titleName = "infoPage";
    if (ads && ads->onScreen()) titleName = "houseAd";
    if (keyboard.keysShown()) titleName = "keys";
    mirror.title = filledIn(names.phrase(titleName), valuesFor(session, ""));
    // The hint stays empty under the keys, so announcement sees it as new again once they close.
    if (!keyboard.keysShown()) mirror.hint = shownText(stage, "textHint");
    const FrameLayer layer = session.layer();
    if (layer.opening)
        mirror.cue = "right";
    else if (session.shaking())
        mirror.cue = "wrong";
    // The buttons keep the order the keyboard gives them. A box placed for this screen is
    // preferred to the front end's own entry, and a button with neither is left out.
    for (const std::string& path : keyboard.focusableButtons()) {
        std::optional<Box> box;
        if (const auto place = layout.place(session.catalogue(), screen, path))
            box = place->entry->box;
        else if (const LayoutEntry* entry = layout.frontEnd(path))
            box = entry->box;
        if (!box) continue;
        std::string name = filledIn(names.wordsFor(path, pictureKey), valuesFor(session, path));
        mirror.buttons.push_back({path, name.empty() ? path : name, *box});
    }
    mirror.focused = keyboard.focusedButton();
    return mirror;
}

std::string announcement(const Mirror& before, const Mirror& now, const SpokenNames& names) {
    std::string said;
    // Empty sentences are dropped before the separator is added, so "Right" and "Level 5" join as
    // "Right. Level 5" with no stray stop.
    const auto say = [&](const std::string& sentence) {
        if (sentence.empty()) return;
        if (!said.empty()) said += ". ";
        said += sentence;
    };
    // A cue is said when it appears, not on each frame it lasts, and its going is silent.
    if (now.cue != before.cue && !now.cue.empty()) say(names.phrase(now.cue));
    if (now.title != before.title) say(now.title);
    if (now.hint != before.hint && !now.hint.empty())
        say(filledIn(names.phrase("hint"), {{"hint", now.hint}}));
    return said;
}

// Only the texts pass through oneLine; paths are written as they are, so they must hold no tab or
// line end.
std::string mirrorLines(const Mirror& mirror, const std::string& said) {
    std::string lines = "M\t" + oneLine(mirror.title) + "\t" + oneLine(mirror.hint) + "\t" + mirror.focused +
                        "\t" + oneLine(said) + "\n";
    for (const MirroredButton& b : mirror.buttons)
        lines += "B\t" + b.path + "\t" + oneLine(b.name) + "\t" + std::to_string(b.box.x) + "\t" +
                 std::to_string(b.box.y) + "\t" + std::to_string(b.box.width) + "\t" +
                 std::to_string(b.box.height) + "\n";
    return lines;
}

}  // namespace pictolock::frontend
