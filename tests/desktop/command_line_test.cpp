// The command line: every flag in both forms, and a one-line complaint for each thing the game cannot use.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "desktop/command_line.h"
#include "frontend/key_table.h"

namespace pictolock::desktop {
namespace {

// Builds what main would receive. The arguments are taken by value because argv needs writable
// characters, and this copy keeps them alive for the whole call.
std::variant<Options, CommandLineExit> parse(std::vector<std::string> arguments) {
    // The program's name goes in before any pointer is taken, since inserting moves the strings
    // and would leave earlier pointers dangling.
    arguments.insert(arguments.begin(), "pictolock");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // The closing null stands after the last argument, as main's argv has it, and is not in the
    // count passed below.
    argv.push_back(nullptr);
    return parseCommandLine(static_cast<int>(arguments.size()), argv.data());
}

// Ties references to the options so that two sets compare with one ==. The tuple must not outlive
// its Options, and a field left out here would go uncompared by the tests.
auto fields(const Options& o) {
    return std::tie(o.dataDir, o.settingsFile, o.script, o.shotsDir, o.ads, o.noAnalytics, o.fullscreen,
                    o.window, o.renderer);
}

TEST(CommandLine, FlagsInEitherFormSetTheirOptions) {
    struct Case {
        std::vector<std::string> arguments;
        Options expected;
    };
    // Fields a case does not name keep their defaults, so each case also checks that its flags
    // touch nothing else. A repeated flag takes its last value, a value starts after the first =
    // and may hold more of them (a=b), and the window's smallest and largest sizes are themselves
    // allowed.
    const Case cases[] = {
        {{}, {}},
        {{"--data-dir", "/tmp/saves", "--settings=my settings.toml", "--script", "play.txt"},
         {.dataDir = "/tmp/saves", .settingsFile = "my settings.toml", .script = "play.txt"}},
        {{"--ads=none", "--no-analytics", "--fullscreen"},
         {.ads = "none", .noAnalytics = true, .fullscreen = true}},
        {{"--ads", "none", "--ads", "house"}, {.ads = "house"}},
        {{"--window", "540x960"}, {.window = std::pair{540, 960}}},
        {{"--window=270x480"}, {.window = std::pair{minimumWindowWidth, minimumWindowHeight}}},
        {{"--window=10000x10000"}, {.window = std::pair{maximumWindowSide, maximumWindowSide}}},
        {{"--renderer", "software"}, {.renderer = "software"}},
        {{"--renderer=accelerated"}, {.renderer = "accelerated"}},
        {{"--data-dir=a=b"}, {.dataDir = "a=b"}},
        {{"--script", "play.txt", "--shots=pictures"}, {.script = "play.txt", .shotsDir = "pictures"}},
    };
    for (const Case& c : cases) {
        const auto parsed = parse(c.arguments);
        // The streamed message is evaluated only on failure, when the variant does hold the exit,
        // so its std::get cannot throw on a good parse.
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<CommandLineExit>(parsed).text;
        EXPECT_TRUE(fields(std::get<Options>(parsed)) == fields(c.expected))
            << testing::PrintToString(c.arguments);
    }
}

TEST(CommandLine, HelpListsEveryFlagAndVersionNamesTheBuild) {
    // Help wins over its neighbours: the flag before it does not hold it back, and the unknown one
    // after it draws no complaint.
    const auto help = parse({"--fullscreen", "--help", "--bogus"});
    ASSERT_TRUE(std::holds_alternative<CommandLineExit>(help));
    const CommandLineExit& helpExit = std::get<CommandLineExit>(help);
    EXPECT_EQ(helpExit.status, 0);
    for (const char* flag : {"--help", "--version", "--data-dir DIR", "--settings FILE", "--ads house|none",
                             "--no-analytics", "--fullscreen", "--window WxH", "--script FILE", "--shots DIR",
                             "--renderer software|accelerated"}) {
        // The newline and two spaces in front, and the space behind, mean the flag must open a
        // line of its own; a mention inside a sentence would not count.
        EXPECT_NE(helpExit.text.find(std::string("\n  ") + flag + " "), std::string::npos) << flag;
    }
    // The window's limits as they are applied, and every key of the table the game's keys list shows.
    EXPECT_NE(helpExit.text.find("W 270 to 10000, H 480 to 10000"), std::string::npos);
    for (const frontend::KeyRow& row : frontend::keyTable()) {
        bool listed = false;
        std::istringstream lines(helpExit.text);
        // Only the two ends of a line are matched, keys at the start and meaning at the end, so
        // the padding between the columns is free to change.
        for (std::string line; std::getline(lines, line);)
            listed = listed ||
                     (line.starts_with("    " + std::string(row.keys) + " ") && line.ends_with(row.does));
        EXPECT_TRUE(listed) << row.keys << " " << row.does;
    }

    const auto version = parse({"--version"});
    ASSERT_TRUE(std::holds_alternative<CommandLineExit>(version));
    EXPECT_EQ(std::get<CommandLineExit>(version).status, 0);
    EXPECT_EQ(std::get<CommandLineExit>(version).text, "pictolock " PICTOLOCK_VERSION "\n");
}

// A complaint is status 2 and a single line: the program's name, the problem, then a pointer to
// --help.
TEST(CommandLine, AnythingElseIsOneLineNamingTheProblem) {
    struct Case {
        std::vector<std::string> arguments;
        std::string problem;
    };
    // Each problem is only the beginning of the message, so most window cases stop before the
    // limits. Sizes one outside a limit are refused (269, 479, 10001), as are a sign, a space, a
    // third number and one too large for a 32-bit int. Control characters from the argument are
    // echoed as visible escapes: a real newline comes back as a backslash and an n.
    const Case cases[] = {
        {{"--colour"}, "unknown flag '--colour'"},
        {{"-h"}, "unknown flag '-h'"},
        {{"level7"}, "unexpected argument 'level7'"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--settings="}, "--settings needs a value"},
        {{"--fullscreen", "--script"}, "--script needs a value"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--help=please"}, "--help takes no value"},
        {{"--ads", "popups"}, "--ads takes house or none, not 'popups'"},
        {{"--renderer", "opengl"}, "--renderer takes software or accelerated, not 'opengl'"},
        {{"--window", "540"}, "--window takes WxH"},
        {{"--window=100x960"}, "--window takes WxH, W 270 to 10000, H 480 to 10000"},
        {{"--window=269x960"}, "--window takes WxH"},
        {{"--window=540x479"}, "--window takes WxH"},
        {{"--window=540x10001"}, "--window takes WxH"},
        {{"--window", "540x960x2"}, "--window takes WxH"},
        {{"--window", "+540x960"}, "--window takes WxH"},
        {{"--window", "540 x960"}, "--window takes WxH"},
        {{"--window", "99999999999x960"}, "--window takes WxH"},
        {{"--colour\n\x1b[2J"}, "unknown flag '--colour\\n\\x1b[2J'"},
        {{"--ads", "pop\rups"}, "--ads takes house or none, not 'pop\\rups'"},
        {{"--renderer", "gl\x1b[2J\n"}, "--renderer takes software or accelerated, not 'gl\\x1b[2J\\n'"},
        // A right-to-left override would turn the rest of the line around on the terminal.
        {{"--renderer=\u202egl"}, "--renderer takes software or accelerated, not '\\u202egl'"},
        {{"--data\u2066-dir"}, "unknown flag '--data\\u2066-dir'"},
    };
    for (const Case& c : cases) {
        const auto parsed = parse(c.arguments);
        // Stops the test here if options came back, as the std::get below would throw.
        ASSERT_TRUE(std::holds_alternative<CommandLineExit>(parsed)) << testing::PrintToString(c.arguments);
        const CommandLineExit& exit = std::get<CommandLineExit>(parsed);
        EXPECT_EQ(exit.status, 2);
        EXPECT_TRUE(exit.text.starts_with("pictolock: " + c.problem)) << exit.text;
        EXPECT_TRUE(exit.text.ends_with("; try --help\n")) << exit.text;
        // The first newline found must be the last character, which proves that none from the
        // argument slipped through.
        EXPECT_EQ(exit.text.find('\n'), exit.text.size() - 1) << exit.text;
    }
}

}  // namespace
}  // namespace pictolock::desktop
