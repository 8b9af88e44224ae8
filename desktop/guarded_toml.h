// Reading the player's TOML files (the settings, the window's state) through toml++ safely: it is only ever
// handed plain ASCII, so no character of any other script reaches the parser's mishandled tables.
#pragma once

#include <string>
#include <string_view>

#include <toml++/toml.h>

namespace pictolock::desktop {

struct GuardedToml {
    toml::table table;    // what the text holds, when `problem` is empty
    int line = 0;         // where the problem is; 0 when it has no place in the text
    std::string problem;  // "not valid TOML: ...", "holds the control character \x01"; escaped for a message
};

// Parses `text`, named `sourceName` in toml++'s own positions. TOML allows no control characters but tabs
// and line ends, nor characters beyond ASCII outside strings and comments: both are refused with their line.
// Inside "..." strings such characters become \u escapes and inside comments '?', so toml++ reads the same
// values on the same lines.
GuardedToml parseGuardedToml(std::string_view text, const std::string& sourceName = {});

}  // namespace pictolock::desktop
