// Fuzzes the play-script reader: any text is refused with one plain line or taken as commands that run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "desktop/script.h"
#include "fuzz/fuzz_rules.h"

using namespace pictolock::desktop;
using pictolock::fuzz::plainLine;
using pictolock::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    const auto parsed = parseScript(text);
    if (const auto* error = std::get_if<ScriptError>(&parsed)) {
        require("script", error->line >= 1 && error->line <= lines, "a refusal names a line of the script");
        require("script", plainLine(error->reason), "a refusal is plain text on one line");
        return 0;
    }
    int lastLine = 0;
    for (const ScriptCommand& command : std::get<std::vector<ScriptCommand>>(parsed)) {
        require("script", command.line > lastLine && command.line <= lines,
                "commands come in the order of their lines");
        lastLine = command.line;
        const std::string& verb = command.verb;
        require("script",
                verb == "tap" || verb == "key" || verb == "wait" || verb == "frames" || verb == "shot" ||
                    verb == "expect" || verb == "quit" || verb == "push" || verb == "mouse",
                "every command taken is one the loop runs");
        if (verb == "shot") {
            require("script", command.args.size() == 1 && command.args[0].find('/') == std::string::npos,
                    "a shot lands in the shots folder");
        }
    }
    return 0;
}
