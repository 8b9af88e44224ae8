// Reading and checking a script of play commands.
#include "desktop/script.h"

#include <charconv>

#include "app/words.h"
#include "desktop/plain_file.h"

namespace pictolock::desktop {

namespace {

bool isCount(const std::string& word) {
    long long value = 0;
    const auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), value);
    return fault == std::errc{} && end == word.data() + word.size() && value >= 0 && value <= 100'000'000;
}

// Answers what is wrong with the command's arguments, or nothing.
std::string checkArguments(const ScriptCommand& c) {
    const size_t n = c.args.size();
    if (c.verb == "tap") {
        if (n == 1) return {};
        if (n == 2 && isCount(c.args[0]) && isCount(c.args[1])) return {};
        return "tap takes a control path or a point X Y";
    }
    if (c.verb == "key") return n == 1 ? "" : "key takes one key name";
    if (c.verb == "push") {
        // Queued as the window would queue them, handled together on the next frame.
        if (n == 2 && c.args[0] == "tap") return {};
        if (n == 2 && c.args[0] == "key") return {};
        if (n == 2 && c.args[0] == "release") return {};  // the mouse's button let go over the control
        return "push takes tap PATH, release PATH or key NAME";
    }
    if (c.verb == "mouse") return n == 1 ? "" : "mouse takes one control path";
    if (c.verb == "wait") return n == 1 && isCount(c.args[0]) ? "" : "wait takes a number of milliseconds";
    if (c.verb == "frames") return n == 1 && isCount(c.args[0]) ? "" : "frames takes a number of frames";
    if (c.verb == "shot") {
        // Shots land in one folder: a name with a slash could write anywhere the player can.
        if (n == 1 && c.args[0].find('/') != std::string::npos)
            return "shot takes a FILE.png with no folder in it";
        return n == 1 && c.args[0].size() > 4 && c.args[0].ends_with(".png") ? "" : "shot takes a FILE.png";
    }
    if (c.verb == "quit") return n == 0 ? "" : "quit takes nothing";
    if (c.verb == "expect") {
        if (n == 0) return "expect takes screen, text, shown, hidden or what the window draws";
        const std::string& what = c.args[0];
        if (what == "screen") return n == 2 ? "" : "expect screen takes one screen label";
        if (what == "text") return n >= 2 ? "" : "expect text takes a control path and the text";
        if (what == "shown" || what == "hidden")
            return n == 2 ? "" : "expect " + what + " takes one control path";
        // What the window draws around the game: the lock's answer, the keyboard focus, notices, the ad.
        if (what == "opening" || what == "shaking" || what == "still")
            return n == 1 ? "" : "expect " + what + " takes nothing";
        if (what == "focus" || what == "hover" || what == "pressed")
            return n <= 2 ? "" : "expect " + what + " takes one control path, or none";
        if (what == "notice") return {};
        if (what == "countdown") return n == 2 && isCount(c.args[1]) ? "" : "expect countdown takes seconds";
        return "expect takes screen, text, shown, hidden, opening, shaking, still, focus, hover, pressed, "
               "notice or "
               "countdown, "
               "not \"" +
               printable(what) + "\"";
    }
    return "unknown command \"" + printable(c.verb) + "\"";
}

}  // namespace

std::variant<std::vector<ScriptCommand>, ScriptError> parseScript(std::string_view text) {
    std::vector<ScriptCommand> commands;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto found = splitWords(line);
        const std::vector<std::string> w(found.begin(), found.end());
        if (w.empty()) continue;
        ScriptCommand command{.line = lineNumber, .verb = w.front(), .args = {w.begin() + 1, w.end()}};
        if (std::string fault = checkArguments(command); !fault.empty())
            return ScriptError{lineNumber, fault};
        commands.push_back(std::move(command));
    }
    return commands;
}

std::string joinedArgs(const ScriptCommand& command, std::size_t from) {
    std::string out;
    for (size_t i = from; i < command.args.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += command.args[i];
    }
    return out;
}

}  // namespace pictolock::desktop
