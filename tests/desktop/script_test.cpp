// Reading play scripts: good scripts become commands with their lines, faulty ones stop at the first fault.
#include "desktop/script.h"

#include <gtest/gtest.h>

namespace pictolock::desktop {
namespace {

TEST(Script, CommandsKeepTheirLinesAndCommentsAndBlankLinesAreSkipped) {
    const auto parsed = parseScript(
        "# a comment\n\ntap buttonStart\r\ntap 360 640   # the middle\nexpect text textHint please  "
        "wait...\nquit\n");
    ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(parsed));
    const auto& commands = std::get<std::vector<ScriptCommand>>(parsed);
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].line, 3);
    EXPECT_EQ(commands[0].args, std::vector<std::string>{"buttonStart"});
    EXPECT_EQ(commands[1].args, (std::vector<std::string>{"360", "640"}));
    EXPECT_EQ(commands[2].line, 5);
    EXPECT_EQ(joinedArgs(commands[2], 2), "please wait...");
    EXPECT_EQ(commands[3].verb, "quit");
}

TEST(Script, AFaultyCommandStopsTheWholeScriptAtItsLine) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"jump buttonStart", "unknown command"},
        {"tap", "control path or a point"},
        {"tap 10 ten", "control path or a point"},
        {"wait soon", "milliseconds"},
        {"wait -5", "milliseconds"},
        {"frames", "number of frames"},
        {"shot picture.jpg", "FILE.png"},
        {"shot ../../home/player/.bashrc.png", "no folder in it"},
        {"shot /tmp/x.png", "no folder in it"},
        {"tap\x1b[2J", "unknown command \"tap\\x1b[2J\""},
        {"key", "one key name"},
        {"push", "tap PATH, release PATH or key NAME"},
        {"push tap", "tap PATH, release PATH or key NAME"},
        {"push click buttonExit", "tap PATH, release PATH or key NAME"},
        {"mouse", "one control path"},
        {"quit now", "takes nothing"},
        {"expect", "screen, text, shown, hidden"},
        {"expect opening now", "takes nothing"},
        {"expect focus a b", "one control path, or none"},
        {"expect pressed a b", "one control path, or none"},
        {"expect countdown soon", "takes seconds"},
        {"expect colour textHint", "not \"colour\""},
        {"expect screen", "one screen label"},
        {"expect text", "control path and the text"},
        {"expect shown a b", "one control path"},
    };
    for (const auto& [line, says] : cases) {
        const auto parsed = parseScript("wait 100\n" + std::string(line) + "\nquit\n");
        ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed)) << line;
        const auto& error = std::get<ScriptError>(parsed);
        EXPECT_EQ(error.line, 2) << line;
        EXPECT_NE(error.reason.find(says), std::string::npos) << line << " -> " << error.reason;
    }
}

}  // namespace
}  // namespace pictolock::desktop
