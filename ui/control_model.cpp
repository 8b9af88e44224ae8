// The retained control model: building controls from their design, finding them by path, taps and ticks.
#include "ui/control_model.h"

#include <algorithm>
#include <stdexcept>

namespace pictolock {

namespace {

bool contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

template <typename Named>
bool hasNamed(const std::vector<Named>& list, std::string_view name) {
    return std::any_of(list.begin(), list.end(), [&](const Named& n) { return n.name == name; });
}

void collectAnimations(Control& control, std::vector<Control*>& out) {
    if (control.playing()) out.push_back(&control);
    for (const auto& child : control.children()) collectAnimations(*child, out);
}

}  // namespace

Control::Control(const ControlDesign& design, Control* parent)
    : name_(design.name),
      kind_(design.kind),
      parent_(parent),
      visible_(design.visible),
      text_(design.text),
      scaleX_(design.scaleX),
      frameCount_(std::max(1, design.frameCount)),
      playing_(design.playsOnAppear),
      loops_(design.loops),
      modal_(design.modal),
      coveredBy_(design.coveredBy) {
    children_.reserve(design.children.size());
    for (const auto& childDesign : design.children) {
        children_.push_back(std::make_unique<Control>(childDesign, this));
    }
}

Control* Control::child(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
    }
    return nullptr;
}

std::string Control::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

void Control::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    changed();
}

void Control::setText(std::string text) {
    if (text_ == text) return;
    text_ = std::move(text);
    changed();
}

void Control::setScaleX(double scale) {
    if (scaleX_ == scale) return;
    scaleX_ = scale;
    changed();
}

void Control::countChangesIn(std::uint64_t* revision) {
    revision_ = revision;
    for (const auto& c : children_) c->countChangesIn(revision);
}

void Control::play() {
    currentFrame_ = 1;
    playing_ = true;
    changed();
}

void Control::advanceFrame() {
    if (!playing_) return;
    if (currentFrame_ < frameCount_) {
        ++currentFrame_;
    } else if (loops_) {
        currentFrame_ = 1;
    } else {
        playing_ = false;
    }
    changed();
}

void Control::attachTap(std::string_view handlerName, std::function<void()> handler) {
    if (hasNamed(tapHandlers_, handlerName)) return;
    tapHandlers_.push_back({std::string(handlerName), std::move(handler)});
}

bool Control::hasTapHandler(std::string_view handlerName) const {
    return hasNamed(tapHandlers_, handlerName);
}

std::vector<std::function<void()>> Control::tapHandlers() const {
    std::vector<std::function<void()>> out;
    for (const auto& h : tapHandlers_) out.push_back(h.fn);
    return out;
}

void Control::attachTick(std::string_view hookName, std::function<void()> hook) {
    if (hasNamed(tickHooks_, hookName)) return;
    tickHooks_.push_back({std::string(hookName), std::move(hook)});
}

void Control::detachTick(std::string_view hookName) {
    std::erase_if(tickHooks_, [&](const Named& n) { return n.name == hookName; });
}

bool Control::hasTickHook(std::string_view hookName) const {
    return hasNamed(tickHooks_, hookName);
}

std::string_view describe(TapRefusal refusal) {
    switch (refusal) {
        case TapRefusal::None: return "tappable";
        case TapRefusal::Absent: return "no such control on this screen";
        case TapRefusal::Hidden: return "hidden";
        case TapRefusal::NotOnThisScreen: return "not drawn on this screen";
        case TapRefusal::Covered: return "covered by the control on top of it";
        case TapRefusal::BehindOverlay: return "behind an open overlay";
    }
    return "unknown";
}

void Stage::addSharedControl(const ControlDesign& design, std::vector<std::string> drawnOn) {
    shared_.push_back({std::make_unique<Control>(design), std::move(drawnOn)});
    shared_.back().control->countChangesIn(&revision_);
    ++revision_;
}

void Stage::addScreen(std::string name, std::vector<ControlDesign> ownControls) {
    screens_.push_back({std::move(name), std::move(ownControls)});
}

void Stage::setScreen(std::string_view name) {
    auto it = std::find_if(screens_.begin(), screens_.end(), [&](const Screen& s) { return s.name == name; });
    if (it == screens_.end()) throw std::invalid_argument("no screen named " + std::string(name));
    own_.clear();
    for (const auto& design : it->ownControls) {
        own_.push_back(std::make_unique<Control>(design));
        own_.back()->countChangesIn(&revision_);
    }
    screen_ = it->name;
    ++screenGeneration_;
    ++revision_;
}

std::vector<Control*> Stage::topLevelControls() const {
    std::vector<Control*> out;
    for (const auto& s : shared_) out.push_back(s.control.get());
    for (const auto& c : own_) out.push_back(c.get());
    return out;
}

const Stage::Shared* Stage::sharedEntry(const Control& topLevel) const {
    for (const auto& s : shared_) {
        if (s.control.get() == &topLevel) return &s;
    }
    return nullptr;
}

Control* Stage::topLevelOf(const Control& control) const {
    const Control* c = &control;
    while (c->parent()) c = c->parent();
    return const_cast<Control*>(c);
}

bool Stage::isShared(const Control& control) const {
    return sharedEntry(*topLevelOf(control)) != nullptr;
}

Control* Stage::find(std::string_view path) const {
    Control* current = nullptr;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (part.empty()) return nullptr;
        if (!current) {
            for (Control* top : topLevelControls()) {
                if (top->name() == part) current = top;
            }
        } else {
            current = current->child(part);
        }
        if (!current) return nullptr;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return current;
}

Control& Stage::at(std::string_view path) const {
    Control* c = find(path);
    if (!c) throw std::logic_error("the game addressed a control that does not exist: " + std::string(path));
    return *c;
}

bool Stage::isShown(std::string_view path) const {
    const Control* c = find(path);
    return c && isShown(*c);
}

bool Stage::drawnHere(const Control& control) const {
    const Shared* s = sharedEntry(*topLevelOf(control));
    return !s || contains(s->drawnOn, screen_);
}

bool Stage::isShown(const Control& control) const {
    for (const Control* c = &control; c; c = c->parent()) {
        if (!c->visible()) return false;
    }
    return drawnHere(control);
}

TapRefusal Stage::tapRefusal(std::string_view path) const {
    const Control* target = find(path);
    if (!target) return TapRefusal::Absent;
    for (const Control* c = target; c; c = c->parent()) {
        if (!c->visible()) return TapRefusal::Hidden;
    }
    if (!isShown(*target)) return TapRefusal::NotOnThisScreen;
    for (const Control* c = target; c; c = c->parent()) {
        if (c->coveredBy().empty()) continue;
        const Control* cover = c->parent() ? c->parent()->child(c->coveredBy()) : find(c->coveredBy());
        if (cover && isShown(*cover)) return TapRefusal::Covered;
    }
    for (const Control* top : topLevelControls()) {
        if (top->modal() && isShown(*top) && topLevelOf(*target) != top) return TapRefusal::BehindOverlay;
    }
    return TapRefusal::None;
}

bool Stage::tap(std::string_view path) {
    if (tapRefusal(path) != TapRefusal::None) return false;
    // Copies: a handler may change the screen and so remove the control it was attached to.
    for (const auto& handler : at(path).tapHandlers()) handler();
    return true;
}

void Stage::tick() {
    std::vector<Control*> animations;
    for (Control* top : topLevelControls()) collectAnimations(*top, animations);
    for (Control* c : animations) c->advanceFrame();

    std::vector<std::function<void()>> stageHooks;
    for (const auto& h : tickHooks_) stageHooks.push_back(h.fn);
    for (const auto& hook : stageHooks) hook();

    // Hooks of the controls; once a hook has changed the screen, the old screen's controls are gone.
    const unsigned long generation = screenGeneration_;
    struct PendingHook {
        Control* control;
        std::string name;
        bool shared;
    };
    std::vector<PendingHook> controlHooks;
    std::vector<Control*> pending = topLevelControls();
    while (!pending.empty()) {
        Control* c = pending.back();
        pending.pop_back();
        for (const auto& h : c->tickHooks_) controlHooks.push_back({c, h.name, isShared(*c)});
        for (const auto& child : c->children()) pending.push_back(child.get());
    }
    for (const auto& [control, hookName, shared] : controlHooks) {
        if (screenGeneration_ != generation && !shared) continue;
        for (const auto& h : control->tickHooks_) {
            if (h.name == hookName) {
                auto fn = h.fn;
                fn();
                break;
            }
        }
    }
}

void Stage::attachTick(std::string_view hookName, std::function<void()> hook) {
    if (hasNamed(tickHooks_, hookName)) return;
    tickHooks_.push_back({std::string(hookName), std::move(hook)});
}

}  // namespace pictolock
