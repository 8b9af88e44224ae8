// The pop and fade of animated controls, and the parts of a level's lock.
#include "frontend/control_effects.h"

#include <algorithm>

namespace pictolock::frontend {

Effect ownEffect(const LayoutEntry& entry, const Control& control) {
    const double t = static_cast<double>(control.currentFrame()) / std::max(control.frameCount(), 1);
    Effect effect;
    if (entry.animate == Animate::FadeOut) {
        effect.hidden = !control.playing();
        effect.opacity = 1.0 - t;
    } else if (entry.animate == Animate::Pop && control.playing()) {
        effect.opacity = t;
        effect.scale = 0.9 + 0.1 * t;
        effect.shiftX = (entry.box.x + entry.box.width / 2.0) * (1.0 - effect.scale);
        effect.shiftY = (entry.box.y + entry.box.height / 2.0) * (1.0 - effect.scale);
    }
    return effect;
}

Effect FrameEffects::drawnWith(const Control& control, const Effect& own) {
    Effect inherited;
    for (const Control* up = control.parent(); up; up = up->parent()) {
        if (const auto it = effects_.find(up); it != effects_.end()) {
            inherited = it->second;
            break;
        }
    }
    const Effect effect = inherited.around(own);
    effects_[&control] = effect;
    return effect;
}

bool isLockPart(const Control& control, const LevelSpec& level) {
    const Control* picture = control.parent();
    if (!picture || picture->parent() || picture->name() != level.pictureKey) return false;
    const std::string& name = control.name();
    return name.starts_with("codeDecimal") || name.starts_with("buttonNumber") || name == "buttonSend";
}

}  // namespace pictolock::frontend
