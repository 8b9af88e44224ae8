// What the readers' fuzzers share: stopping at the first broken rule, and what a one-line message is.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace pictolock::fuzz {

// Stops the run at a broken rule, naming the reader it belongs to, so libFuzzer keeps the input.
inline void require(const char* reader, bool holds, const char* rule) {
    if (holds) return;
    std::fprintf(stderr, "%s rule broken: %s\n", reader, rule);
    std::abort();
}

// A message the player reads: one line with no control characters.
inline bool plainLine(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

}  // namespace pictolock::fuzz
