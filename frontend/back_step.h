// What the player's Back does inside the game: it closes the info page, leaves a level or the end screen for
// the menu, and from the menu (or before it) it has nothing to do, so Back then leaves the game.
#pragma once

#include <string>

#include "ui/control_model.h"

namespace pictolock::frontend {

// The button a Back taps on the screen as it is now; empty when Back would leave the game.
std::string backTarget(const Stage& stage);

// How many Backs the game takes from here before Back leaves it: the info page over a level is two (the
// page, then the level), a level or the end screen one, the menu none. A page keeps that many history
// entries, each pushed as the player's own tap opened what it closes.
int backSteps(const Stage& stage);

// Taps the button Back stands for; false when there was none and Back is the front end's to take.
bool stepBack(Stage& stage);

}  // namespace pictolock::frontend
