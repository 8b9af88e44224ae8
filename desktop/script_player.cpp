// Scripted play: each command of a script as a tap, a key, frames on the virtual clock, a shot or a check.
#include "desktop/script_player.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string_view>
#include <utility>

#include "desktop/loop_pace.h"
#include "desktop/plain_file.h"

namespace pictolock::desktop {

namespace {

// "Return", "Tab", "Shift+Tab", "Ctrl+Q": a key with the modifiers held.
std::pair<SDL_Keycode, Uint16> keyNamed(const std::string& name) {
    // Each prefix is tried once, Ctrl+ before Shift+, so "Ctrl+Shift+Tab" gives both modifiers and
    // Tab. In "Shift+Ctrl+Tab" only "Shift+" comes off, and the "Ctrl+Tab" that is left names no
    // key.
    Uint16 modifiers = KMOD_NONE;
    std::string_view rest = name;
    for (const auto& [prefix, mod] :
         {std::pair<std::string_view, Uint16>{"Ctrl+", KMOD_LCTRL}, {"Shift+", KMOD_LSHIFT}}) {
        // The name must be longer than the prefix, so a bare "Ctrl+" is not cut down to nothing.
        if (rest.size() > prefix.size() && rest.starts_with(prefix)) {
            modifiers |= mod;
            rest.remove_prefix(prefix.size());
        }
    }
    // SDL answers SDLK_UNKNOWN for a name it does not know; callers must test for it before using
    // the key.
    return {SDL_GetKeyFromName(std::string(rest).c_str()), modifiers};
}

}  // namespace

// The target, stage, layout and catalogue are held by reference and must outlive the player.
ScriptPlayer::ScriptPlayer(ScriptTarget& target, const Stage& stage, const Layout& layout,
                           const LevelCatalogue& catalogue, std::filesystem::path shotsDir)
    : target_(target),
      stage_(stage),
      layout_(layout),
      catalogue_(catalogue),
      shotsDir_(std::move(shotsDir)) {}

int ScriptPlayer::run(const std::vector<ScriptCommand>& commands, const std::string& scriptName) {
    // Points at the caller's list without copying it, for shotWithin to read ahead while a command
    // is playing.
    commands_ = &commands;
    for (size_t i = 0; i < commands.size(); ++i) {
        const ScriptCommand& c = commands[i];
        if (target_.quitting()) break;
        // Set before the command runs, so a shotWithin call made during its frames starts looking
        // at the command after it.
        nextCommand_ = i + 1;
        if (const std::string fault = runCommand(c); !fault.empty()) {
            std::cerr << printable(scriptName) << ":" << c.line << ": " << fault << '\n';
            return 1;
        }
    }
    return 0;
}

// Adds up the waits and frames ahead until a shot turns up or `length` is used up. With "wait
// 300", "wait 300", "shot" to come, a length of 700 finds the shot, while 500 stops once the sum
// is 600. A shot exactly at `length` does not count.
bool ScriptPlayer::shotWithin(frontend::Millis length) const {
    if (!commands_) return false;
    double ahead = 0;  // milliseconds of the script's time from now
    for (size_t i = nextCommand_; i < commands_->size() && ahead < length.count(); ++i) {
        const ScriptCommand& c = (*commands_)[i];
        if (c.verb == "shot") return true;
        // Shots after a quit are never reached.
        if (c.verb == "quit") return false;
        if (c.verb == "wait") ahead += std::stod(c.args[0]);
        if (c.verb == "frames") ahead += std::stod(c.args[0]) * 1000.0 / ticksPerSecond;
    }
    return false;
}

void ScriptPlayer::frame() {
    ++frames_;
    // Worked out from the total count of frames, so rounding never piles up: at 60 ticks a second
    // the frames would fall at 17, 33 and 50 ms, where adding a rounded 17 each time would drift
    // to 51.
    now_ = frontend::Millis{static_cast<long long>(std::llround(frames_ * 1000.0 / ticksPerSecond))};
    target_.playFrameAt(now_);
}

// The middle of the control's layout box in design space, halves dropped: x 10 and width 25 give
// 22. Empty when the control is missing, not shown or not placed.
std::optional<SDL_Point> ScriptPlayer::centreOf(const std::string& path) const {
    if (!stage_.find(path) || !stage_.isShown(path)) return std::nullopt;
    const auto place = layout_.place(catalogue_, stage_.screen(), path);
    if (!place) return std::nullopt;
    const Box& b = place->entry->box;
    return SDL_Point{b.x + b.width / 2, b.y + b.height / 2};
}

std::string ScriptPlayer::runCommand(const ScriptCommand& c) {
    // std::stoll throws on a word that is no number and the index is unchecked, so the arguments
    // must have been validated before they get here.
    const auto number = [&](size_t i) { return std::stoll(c.args[i]); };
    if (c.verb == "frames") {
        for (long long i = 0; i < number(0) && !target_.quitting(); ++i) frame();
    } else if (c.verb == "wait") {
        // Plays whole frames until the clock reaches or passes the target time, so a wait can run
        // slightly over, and "wait 0" plays none.
        const frontend::Millis until = now_ + frontend::Millis{number(0)};
        while (now_ < until && !target_.quitting()) frame();
    } else if (c.verb == "tap" && c.args.size() == 2) {
        target_.tap({static_cast<int>(number(0)), static_cast<int>(number(1))});
    } else if (c.verb == "tap") {
        const std::string& path = c.args[0];
        // The same conditions as in centreOf, tested one by one so that each failure gets its own
        // message.
        if (!stage_.find(path)) return "there is no control " + printable(path) + " on " + stage_.screen();
        if (!stage_.isShown(path)) return printable(path) + " is not shown";
        const auto place = layout_.place(catalogue_, stage_.screen(), path);
        if (!place) return printable(path) + " has no place in the layout";
        const Box& b = place->entry->box;
        target_.tap({b.x + b.width / 2, b.y + b.height / 2});
    } else if (c.verb == "key") {
        const auto [key, modifiers] = keyNamed(c.args[0]);
        if (key == SDLK_UNKNOWN) return "unknown key \"" + printable(c.args[0]) + "\"";
        target_.press(key, modifiers);
    } else if (c.verb == "push") {
        // Queued like the window's own events, to be handled together on the next frame.
        SDL_Event e{};
        if (c.args[0] == "key") {
            const auto [key, modifiers] = keyNamed(c.args[1]);
            if (key == SDLK_UNKNOWN) return "unknown key \"" + printable(c.args[1]) + "\"";
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = key;
            e.key.keysym.mod = modifiers;
        } else {
            const auto centre = centreOf(c.args[1]);
            if (!centre)
                return "there is no shown control " + printable(c.args[1]) + " on " + stage_.screen();
            // Events in SDL's queue carry window coordinates, unlike tap and hover, which take
            // design points.
            const SDL_Point at = target_.windowPoint(*centre);
            // Press and release are separate commands, so frames or other events can come between
            // them.
            e.type = c.args[0] == "release" ? SDL_MOUSEBUTTONUP : SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = at.x;
            e.button.y = at.y;
        }
        // SDL copies the event, so the local one may go. It answers 0 when a filter drops the
        // event and a negative number on failure; both stop the script.
        if (SDL_PushEvent(&e) != 1) return std::string("cannot queue the event: ") + SDL_GetError();
    } else if (c.verb == "mouse") {
        const auto centre = centreOf(c.args[0]);
        if (!centre) return "there is no shown control " + printable(c.args[0]) + " on " + stage_.screen();
        target_.hover(*centre);
    } else if (c.verb == "shot") {
        // Only into the shots folder, and never through a symbolic link someone left there.
        std::string problem;
        UniqueFd fd = createInFolder(shotsDir_, c.args[0], problem);
        if (!fd) return problem;
        std::FILE* file = ::fdopen(fd.get(), "wb");
        if (!file) return "cannot write " + printable(c.args[0]);
        // From here the stream owns the descriptor. Released before fdopen succeeded, it would
        // leak on failure; kept, it would be closed twice.
        fd.release();
        SDL_RWops* png = SDL_RWFromFP(file, SDL_TRUE);
        // SDL_TRUE hands the stream to the SDL_RWops, which closes it; without one, it has to be
        // closed here.
        if (!png) std::fclose(file);
        if (!png || !target_.saveShot(png)) return "cannot save " + printable(c.args[0]);
    } else if (c.verb == "expect") {
        // A check that holds falls through to the empty answer at the end.
        const std::string& what = c.args[0];
        if (what == "screen" && stage_.screen() != c.args[1])
            return "the screen is " + stage_.screen() + ", not " + printable(c.args[1]);
        if (what == "text") {
            const Control* control = stage_.find(c.args[1]);
            const std::string wanted = joinedArgs(c, 2);
            if (!control) return "there is no control " + printable(c.args[1]);
            if (control->text() != wanted)
                return printable(c.args[1]) + " reads \"" + printable(control->text()) + "\", not \"" +
                       printable(wanted) + "\"";
        }
        if (what == "shown" && !(stage_.find(c.args[1]) && stage_.isShown(c.args[1])))
            return printable(c.args[1]) + " is not shown";
        // A control that does not exist counts as hidden, whereas "shown" fails for it.
        if (what == "hidden" && stage_.find(c.args[1]) && stage_.isShown(c.args[1]))
            return printable(c.args[1]) + " is shown";
        const frontend::FrameLayer drawn = target_.shownLayer();
        if (what == "opening" && !drawn.opening) return "no lock is opening";
        if (what == "shaking" && !target_.lockShaking()) return "the lock is not shaking";
        if (what == "still" && target_.cuesMoving()) return "the lock's answer is still being drawn";
        if (what == "focus") {
            // Without a name, the check passes only when no button has the focus; hover and
            // pressed below work the same way.
            const std::string wanted = c.args.size() > 1 ? c.args[1] : "";
            if (drawn.focusedButton != wanted)
                return "the focus is on \"" + printable(drawn.focusedButton) + "\", not \"" +
                       printable(wanted) + "\"";
        }
        if (what == "hover") {
            const std::string wanted = c.args.size() > 1 ? c.args[1] : "";
            if (drawn.hoveredButton != wanted)
                return "the mouse is over \"" + printable(drawn.hoveredButton) + "\", not \"" +
                       printable(wanted) + "\"";
        }
        if (what == "pressed") {
            const std::string wanted = c.args.size() > 1 ? c.args[1] : "";
            if (drawn.pressedButton != wanted)
                return "the button pressed in is \"" + printable(drawn.pressedButton) + "\", not \"" +
                       printable(wanted) + "\"";
        }
        if (what == "notice" && drawn.notice != joinedArgs(c, 1))
            return "the notice reads \"" + printable(drawn.notice) + "\", not \"" +
                   printable(joinedArgs(c, 1)) + "\"";
        // Compared as numbers, so "05" matches 5.
        if (what == "countdown" && drawn.houseAdCountdown != std::stoi(c.args[1]))
            return "the ad's countdown shows " + std::to_string(drawn.houseAdCountdown) + ", not " +
                   c.args[1];
    } else if (c.verb == "quit") {
        target_.quit();
    }
    // An empty string means success; run takes anything else as the reason to stop.
    return {};
}

}  // namespace pictolock::desktop
