// Scripted play: the commands of a script file, one a line, checked before anything runs.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pictolock::desktop {

struct ScriptCommand {
    int line = 0;
    std::string verb;               // tap, key, push, mouse, wait, frames, shot, expect, quit
    std::vector<std::string> args;  // the words after the verb
};

struct ScriptError {
    int line = 0;
    std::string reason;
};

// Reads the whole script; "#" starts a comment. A command that is unknown or has the wrong arguments
// stops the reading with its line, so a faulty script never half runs.
std::variant<std::vector<ScriptCommand>, ScriptError> parseScript(std::string_view text);

// The words of the command after `from`, joined by single spaces ("expect text textHint please wait...").
std::string joinedArgs(const ScriptCommand& command, std::size_t from);

}  // namespace pictolock::desktop
