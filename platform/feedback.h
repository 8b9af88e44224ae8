// What a code's answer looks like: the front end draws the lock opening or shaking around the core's cue.
#pragma once

namespace pictolock {

// Told at the moment the success or error cue plays, whether or not sound is on, so a player with sound off
// sees the answer too. The game has already decided everything; the front end only draws.
class Feedback {
public:
    virtual ~Feedback() = default;
    // A right code on level `levelNumber` (1 to 33); the next screen is entered right after this call.
    virtual void codeAccepted(int levelNumber) = 0;
    // A wrong code on level `levelNumber`; the wheels turn back to their first symbols right after this call.
    virtual void codeRefused(int levelNumber) = 0;
};

}  // namespace pictolock
