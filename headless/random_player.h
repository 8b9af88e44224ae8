// A player who does anything at all: random taps, waits and advertisement answers, and the rules that must
// hold whatever they did. Random-play tests and the fuzzer share it.
#pragma once

#include <cstdint>
#include <string>

#include "headless/play_driver.h"

namespace pictolock::headless {

// One step of play chosen by two numbers: `roll` picks the kind of step, `pick` which button or how long.
// Never taps the exit button, so a run can go on for as long as the caller likes.
void playRandomStep(PlayDriver& driver, std::uint32_t roll, std::uint32_t pick);

// The first rule of the game that does not hold right now, or "" when all of them hold.
std::string brokenRule(const PlayDriver& driver);

}  // namespace pictolock::headless
