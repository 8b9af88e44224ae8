// The retained control model: every control on show, its state, and how taps and frame ticks reach it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pictolock {

enum class ControlKind { Picture, Button, Text, Animation };

// How a control looks when it appears: the state a screen's own controls take on every entry and the
// state the shared controls have at launch.
struct ControlDesign {
    std::string name{};
    ControlKind kind = ControlKind::Picture;
    bool visible = true;
    std::string text{};
    double scaleX = 1.0;
    int frameCount = 1;          // pictures with an animation have more than one frame
    bool playsOnAppear = false;  // the animation starts by itself when the control appears
    bool loops = false;          // after its last frame the animation starts over instead of stopping
    bool modal = false;          // while shown, only the controls inside it take taps
    std::string coveredBy{};  // a sibling lying on top at the same place; while it is shown it takes the taps
    std::vector<ControlDesign> children{};
};

class Control {
public:
    explicit Control(const ControlDesign& design, Control* parent = nullptr);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    ControlKind kind() const { return kind_; }
    Control* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Control>>& children() const { return children_; }
    Control* child(std::string_view name) const;
    std::string path() const;

    bool visible() const { return visible_; }
    void show() { setVisible(true); }
    void hide() { setVisible(false); }

    const std::string& text() const { return text_; }
    void setText(std::string text);

    double scaleX() const { return scaleX_; }
    void setScaleX(double scale);

    // Animation: frames are counted from 1; a playing animation moves on one frame per tick.
    int currentFrame() const { return currentFrame_; }
    int frameCount() const { return frameCount_; }
    bool playing() const { return playing_; }
    void play();
    void advanceFrame();

    bool modal() const { return modal_; }
    const std::string& coveredBy() const { return coveredBy_; }

    // Attaching a handler under a name that is already attached changes nothing, so one tap runs each
    // handler once however often a screen attached it.
    void attachTap(std::string_view handlerName, std::function<void()> handler);
    bool hasTapHandler(std::string_view handlerName) const;
    std::vector<std::function<void()>> tapHandlers() const;

    // Hooks that run on every frame tick while the control is on stage.
    void attachTick(std::string_view hookName, std::function<void()> hook);
    void detachTick(std::string_view hookName);
    bool hasTickHook(std::string_view hookName) const;

private:
    friend class Stage;
    struct Named {
        std::string name;
        std::function<void()> fn;
    };

    void setVisible(bool visible);
    // Every change that shows counts in the stage's revision (this control's and its children's).
    void countChangesIn(std::uint64_t* revision);
    void changed() {
        if (revision_) ++*revision_;
    }

    std::string name_;
    ControlKind kind_;
    Control* parent_;
    bool visible_;
    std::string text_;
    double scaleX_;
    int frameCount_;
    int currentFrame_ = 1;
    bool playing_;
    bool loops_;
    bool modal_;
    std::string coveredBy_;
    std::vector<std::unique_ptr<Control>> children_;
    std::vector<Named> tapHandlers_;
    std::vector<Named> tickHooks_;
    std::uint64_t* revision_ = nullptr;
};

// Why a tap on a control path does not reach it.
enum class TapRefusal { None, Absent, Hidden, NotOnThisScreen, Covered, BehindOverlay };
std::string_view describe(TapRefusal refusal);

// The stage holds the shared controls, which live for the whole run, and the own controls of the screen
// on show, which are made from their design on every entry and go when the screen is left. Controls are
// addressed by paths such as "buttonStart" or "infoPage/buttonGoToMenu".
class Stage {
public:
    Stage() = default;
    Stage(const Stage&) = delete;  // its controls count their changes in it
    Stage& operator=(const Stage&) = delete;

    // Building the design, once, before the first screen is shown.
    void addSharedControl(const ControlDesign& design, std::vector<std::string> drawnOn);
    void addScreen(std::string name, std::vector<ControlDesign> ownControls);

    // The own controls of the current screen go; those of the target appear in their designed state.
    void setScreen(std::string_view name);
    const std::string& screen() const { return screen_; }

    // Moves on whenever anything a front end draws may look different: a control shown or hidden, a text or
    // scale changed, an animation started, moved on or stopped, another screen. A front end draws again only
    // when it has moved since the last frame.
    std::uint64_t revision() const { return revision_; }

    // Shared controls first, then the current screen's own controls (where they are drawn is the layout's).
    std::vector<Control*> topLevelControls() const;
    bool isShared(const Control& control) const;
    // Whether the control belongs on the current screen at all, shown or hidden: a screen's own control
    // always does, a shared one when it is drawn on this screen.
    bool drawnHere(const Control& control) const;
    Control* find(std::string_view path) const;
    Control& at(std::string_view path) const;  // for the game's own paths, which always exist

    // Shown: visible itself and inside, and drawn on the current screen.
    bool isShown(std::string_view path) const;
    bool isShown(const Control& control) const;
    TapRefusal tapRefusal(std::string_view path) const;
    // Runs the control's tap handlers; a refused tap runs nothing and answers false.
    bool tap(std::string_view path);

    // One frame: playing animations move on one frame, then the stage's hooks and the controls' hooks run.
    void tick();
    void attachTick(std::string_view hookName, std::function<void()> hook);

private:
    struct Shared {
        std::unique_ptr<Control> control;
        std::vector<std::string> drawnOn;
    };
    struct Screen {
        std::string name;
        std::vector<ControlDesign> ownControls;
    };

    const Shared* sharedEntry(const Control& topLevel) const;
    Control* topLevelOf(const Control& control) const;

    std::vector<Shared> shared_;
    std::vector<Screen> screens_;
    std::vector<std::unique_ptr<Control>> own_;
    std::string screen_;
    unsigned long screenGeneration_ = 0;
    std::uint64_t revision_ = 0;
    std::vector<Control::Named> tickHooks_;
};

}  // namespace pictolock
