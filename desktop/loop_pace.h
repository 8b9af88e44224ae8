// The pace the desktop loop ticks at, the same in the window and in scripted play.
#pragma once

namespace pictolock::desktop {

// The game's animations count frames and are drawn for 60 a second (the intro's 120 frames last two seconds),
// so the loop ticks at that pace whatever the display's refresh rate; scripted play keeps the same pace.
inline constexpr double ticksPerSecond = 60.0;

}  // namespace pictolock::desktop
