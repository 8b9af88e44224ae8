// Plays a script's commands on the game through a small ScriptTarget: taps, keys, the virtual clock's frames,
// shots, and checks of what the game and its front end show.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/layout.h"
#include "desktop/script.h"
#include "frontend/loop_clock.h"
#include "frontend/scene.h"
#include "levels/level_catalogue.h"
#include "ui/control_model.h"

namespace pictolock::desktop {

// What a script moves and looks at in the game it plays, besides the control model it reads: the loop a frame
// at a time on its virtual clock, the player's hands, the picture on show and the front end's own marks.
class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;

    // The virtual clock moves on to `at` and the loop takes one turn: the events pushed meanwhile, the
    // workers' answers, the timers due, one tick.
    virtual void playFrameAt(frontend::Millis at) = 0;
    virtual bool quitting() const = 0;
    virtual void quit() = 0;

    // A tap, a key press and the mouse resting, at points of the design space.
    virtual void tap(SDL_Point design) = 0;
    virtual void press(SDL_Keycode key, Uint16 modifiers) = 0;
    virtual void hover(SDL_Point design) = 0;
    // Where a point of the design space lies in the window, for events queued as the window's own.
    virtual SDL_Point windowPoint(SDL_Point design) const = 0;

    // The frame on show saved as a PNG into `png`, which this closes; false when it cannot be.
    virtual bool saveShot(SDL_RWops* png) = 0;
    // What the front end draws over the game now, and whether the lock's answer is still moving.
    virtual frontend::FrameLayer shownLayer() const = 0;
    virtual bool lockShaking() const = 0;
    virtual bool cuesMoving() const = 0;
};

// One script played from start to end, at the loop's pace; its time starts at 0 on the virtual clock.
class ScriptPlayer {
public:
    ScriptPlayer(ScriptTarget& target, const Stage& stage, const Layout& layout,
                 const LevelCatalogue& catalogue, std::filesystem::path shotsDir);

    // Runs the commands until they end or the game quits; a command that cannot be done stops the script
    // with one line on standard error, `scriptName:line: why`. Answers the process's exit status.
    int run(const std::vector<ScriptCommand>& commands, const std::string& scriptName);

    // Whether one of the script's coming shots falls within `length` of the script's time from now (a script
    // sees frames only in its shots: the solved level is kept for its lock's opening only when one falls
    // inside it, which keeps long scripted games quick).
    bool shotWithin(frontend::Millis length) const;

private:
    std::string runCommand(const ScriptCommand& c);
    void frame();
    std::optional<SDL_Point> centreOf(const std::string& path) const;

    ScriptTarget& target_;
    const Stage& stage_;
    const Layout& layout_;
    const LevelCatalogue& catalogue_;
    std::filesystem::path shotsDir_;
    long long frames_ = 0;
    frontend::Millis now_{0};
    const std::vector<ScriptCommand>* commands_ = nullptr;
    std::size_t nextCommand_ = 0;
};

}  // namespace pictolock::desktop
