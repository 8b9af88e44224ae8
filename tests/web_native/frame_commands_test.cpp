// The page's drawing commands, read as the page reads them: a frame's scene turned into lines of named
// fields.
#include "web/frame_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/screen_id.h"
#include "frontend/confetti.h"
#include "headless/play_driver.h"
#include "levels/lock_paths.h"

namespace pictolock::web {
namespace {

using frontend::Effect;
using frontend::FrameLayer;
using frontend::Scene;
using frontend::SceneItem;
using frontend::SceneItemKind;

std::string fileText(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The names js/page.js gives each command's fields, in its order, read from the page's own table: what the
// page will make of a line is what these tests check.
const std::map<std::string, std::vector<std::string>>& pageFieldNames() {
    static const auto names = [] {
        const std::string script = fileText(std::string(PICTOLOCK_WEB_DIR) + "/js/page.js");
        const size_t start = script.find("const commandFields = {");
        const size_t end = script.find("};", start);
        if (start == std::string::npos || end == std::string::npos)
            throw std::runtime_error("js/page.js has no commandFields table");
        std::map<std::string, std::vector<std::string>> table;
        const std::string body = script.substr(start, end - start);
        const std::regex row(R"(\n\s*([A-Z]): \[([^\]]*)\])"), quoted("\"(\\w+)\"");
        for (std::sregex_iterator r(body.begin(), body.end(), row), none; r != none; ++r) {
            const std::string fields = (*r)[2];
            auto& list = table[(*r)[1]];
            for (std::sregex_iterator q(fields.begin(), fields.end(), quoted); q != none; ++q)
                list.push_back((*q)[1]);
        }
        return table;
    }();
    return names;
}

// One command as the page reads it: its kind and each field under the page's name for it.
struct Command {
    std::string kind;
    std::map<std::string, std::string> fields;

    const std::string& text(const std::string& name) const {
        const auto at = fields.find(name);
        if (at == fields.end()) throw std::runtime_error("a " + kind + " command has no field " + name);
        return at->second;
    }
    double number(const std::string& name) const { return std::stod(text(name)); }
};

// A frame's lines read into commands; a line of a kind the page does not know, or with more or fewer fields
// than the page names, fails the test.
std::vector<Command> readFrame(const std::string& commands) {
    std::vector<Command> frame;
    EXPECT_TRUE(commands.empty() || commands.back() == '\n') << "every command ends its line";
    std::istringstream lines(commands);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string part; std::getline(parts, part, '\t');) fields.push_back(part);
        if (!line.empty() && line.back() == '\t') fields.emplace_back();
        const auto names = pageFieldNames().find(fields.empty() ? "" : fields[0]);
        if (names == pageFieldNames().end()) {
            ADD_FAILURE() << "a command the page does not read: " << line;
            continue;
        }
        EXPECT_EQ(fields.size(), names->second.size() + 1) << line;
        Command command{fields[0], {}};
        for (size_t i = 0; i < names->second.size() && i + 1 < fields.size(); ++i)
            command.fields[names->second[i]] = fields[i + 1];
        frame.push_back(std::move(command));
    }
    return frame;
}

std::vector<Command> commandsOf(const Scene& scene, std::string_view screen = "Menu") {
    return readFrame(FrameCommands{}.commands(screen, scene));
}

const Command* find(const std::vector<Command>& frame, std::string_view kind, std::string_view path) {
    const auto at = std::find_if(frame.begin(), frame.end(), [&](const Command& c) {
        return c.kind == kind && c.fields.contains("path") && c.fields.at("path") == path;
    });
    return at == frame.end() ? nullptr : &*at;
}

// A CSS colour "#RRGGBB" as 0xRRGGBB; fails on anything else.
std::uint32_t rgbOf(const std::string& colour) {
    EXPECT_TRUE(std::regex_match(colour, std::regex("#[0-9A-F]{6}"))) << colour;
    return static_cast<std::uint32_t>(std::stoul(colour.substr(1), nullptr, 16));
}

const Layout& shippedLayout() {
    static const Layout layout = [] {
        LayoutParse parse = Layout::parse(fileText(std::string(PICTOLOCK_ASSET_DIR) + "/layout.txt"));
        if (!parse.layout) throw std::runtime_error("the shipped layout does not read");
        return std::move(*parse.layout);
    }();
    return layout;
}

class FrameCommandsTest : public ::testing::Test {
protected:
    Scene scene(const FrameLayer& layer = {}) const {
        return frontend::composeScene(driver.stage(), shippedLayout(), catalogue, layer);
    }
    const LayoutEntry& entryOf(const std::string& path) const {
        return *shippedLayout().place(catalogue, driver.stage().screen(), path)->entry;
    }

    headless::PlayDriver driver;
    LevelCatalogue catalogue;
};

TEST_F(FrameCommandsTest, AMenuFrameNamesItsScreenLaysItsPaperAndDrawsEachButtonInItsBox) {
    driver.launchToMenu();
    const Scene menu = scene();
    const std::vector<Command> frame = commandsOf(menu, driver.stage().screen());
    ASSERT_GE(frame.size(), 3u);
    EXPECT_EQ(frame[0].kind, "S");
    EXPECT_EQ(frame[0].text("screen"), ScreenId::menu().name());
    // The page paints the ground it is told, the warm paper it always had, before anything else.
    EXPECT_EQ(frame[1].kind, "P");
    EXPECT_EQ(frame[1].text("colour"), "#FFF8EC");
    EXPECT_EQ(frame[2].kind, "A");
    EXPECT_EQ(frame[2].text("path"), "@background");
    EXPECT_EQ(frame[2].text("file"), shippedLayout().background(catalogue, "Menu")->art);

    const Command* start = find(frame, "A", "buttonStart");
    ASSERT_NE(start, nullptr);
    const LayoutEntry& entry = entryOf("buttonStart");
    EXPECT_EQ(start->text("file"), entry.art);
    EXPECT_EQ(start->number("x"), entry.box.x);
    EXPECT_EQ(start->number("y"), entry.box.y);
    EXPECT_EQ(start->number("w"), entry.box.width);
    EXPECT_EQ(start->number("h"), entry.box.height);
    EXPECT_EQ(start->number("share"), 1.0);
    EXPECT_EQ(start->number("opacity"), 1.0);
    EXPECT_EQ(start->number("scale"), 1.0);
    EXPECT_EQ(start->number("shiftX"), 0.0);
    EXPECT_EQ(start->number("shiftY"), 0.0);
    EXPECT_EQ(start->number("animationFrame"), 0.0);

    // One command for every item that shows, after the screen's line.
    const auto shown =
        std::count_if(menu.begin(), menu.end(), [](const SceneItem& i) { return !i.invisible(); });
    EXPECT_EQ(static_cast<std::ptrdiff_t>(frame.size()) - 1, shown);
}

TEST(FrameCommands, EachKindOfItemGivesThePageTheFieldsItReads) {
    struct Case {
        SceneItem item;
        std::string kind;
        std::map<std::string, std::string> texts;
        std::map<std::string, double> numbers;
    };
    const Effect moved{.opacity = 0.5, .scale = 1.25, .shiftX = -7.5, .shiftY = 3};
    const std::vector<Case> cases = {
        {{.kind = SceneItemKind::Text,
          .path = "textHint",
          .box = {10, 20, 300, 40},
          .effect = moved,
          .text = "two\tlines\nof it\r",
          .style = {.size = 28, .bold = true, .colour = "#123456", .align = TextAlign::Left}},
         "T",
         // A tab or a line end in a text would break the line into other commands: they become spaces.
         {{"path", "textHint"}, {"text", "two lines of it "}, {"colour", "#123456"}, {"align", "left"}},
         {{"x", 10},
          {"y", 20},
          {"w", 300},
          {"h", 40},
          {"size", 28},
          {"bold", 1},
          {"opacity", 0.5},
          {"scale", 1.25},
          {"shiftX", -7.5},
          {"shiftY", 3}}},
        {{.kind = SceneItemKind::Text,
          .path = "notice",
          .text = "Not available",
          .style = {.align = TextAlign::Right}},
         "T",
         {{"text", "Not available"}, {"align", "right"}},
         {{"bold", 0}}},
        {{.kind = SceneItemKind::Text,
          .path = "levelMenuText",
          .text = "12",
          .style = {.align = TextAlign::Centre}},
         "T",
         {{"align", "centre"}},
         {}},
        {{.kind = SceneItemKind::Art,
          .path = "loadingBar",
          .box = {40, 1100, 640, 32},
          .effect = moved,
          .art = "ui/loading-bar.svg",
          .widthShare = 0.375,
          .animationFrame = true},
         "A",
         {{"path", "loadingBar"}, {"file", "ui/loading-bar.svg"}},
         {{"x", 40},
          {"y", 1100},
          {"w", 640},
          {"h", 32},
          {"share", 0.375},
          {"opacity", 0.5},
          {"scale", 1.25},
          {"shiftX", -7.5},
          {"shiftY", 3},
          {"animationFrame", 1}}},
        // A rectangle's place is written with its effect's scale and shift already applied.
        {{.kind = SceneItemKind::Rectangle,
          .path = "@confetti",
          .effect = {.opacity = 0.75, .scale = 2, .shiftX = 10, .shiftY = -4},
          .area = {100.25, 50, 8, 12},
          .rgb = 0x0A0B0C},
         "R",
         {{"colour", "#0A0B0C"}},
         {{"x", 210.5}, {"y", 96}, {"w", 16}, {"h", 24}, {"opacity", 0.75}}},
        {{.kind = SceneItemKind::FocusFrame,
          .path = "buttonStart",
          .box = {190, 590, 340, 120},
          .effect = moved},
         "F",
         {{"path", "buttonStart"}},
         {{"x", 190},
          {"y", 590},
          {"w", 340},
          {"h", 120},
          {"opacity", 0.5},
          {"scale", 1.25},
          {"shiftX", -7.5},
          {"shiftY", 3}}},
        {{.kind = SceneItemKind::Paper,
          .path = "@paper",
          .box = {0, 0, designWidth, designHeight},
          .rgb = 0x00FF07},
         "P",
         {{"colour", "#00FF07"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.item.path);
        const std::vector<Command> frame = commandsOf({c.item});
        ASSERT_EQ(frame.size(), 2u);  // the screen's line and the item's, whatever its text holds
        const Command& command = frame[1];
        EXPECT_EQ(command.kind, c.kind);
        for (const auto& [name, text] : c.texts) EXPECT_EQ(command.text(name), text) << name;
        for (const auto& [name, number] : c.numbers) EXPECT_DOUBLE_EQ(command.number(name), number) << name;
    }
}

TEST(FrameCommands, NumbersReachThePageToFourSignificantDigitsAsPrintfWritesThem) {
    // Where the writing is easy to get wrong: halves (the decimal ones rounded to even, the binary ones that
    // only look like halves), the step to the next power of ten, the switch to an exponent, minus zero.
    std::vector<double> values = {0.0,    -0.0,    1.0,        -1.0,        0.5,    1280,    720.25,
                                  1.0625, 0.15625, 2.5,        12.345,      9999.4, 9999.5,  99999,
                                  12345,  0.0001,  0.00009999, 0.000099995, 1e-5,   -3.3e-7, 0.12345,
                                  0.1,    1.0 / 3, 2.0 / 3,    -7.5,        1e20,   5e-324,  1e-310};
    std::mt19937_64 random(19);
    std::uniform_real_distribution<double> share(0.0, 1.0), place(-100.0, 1400.0), power(-7.0, 7.0);
    for (int i = 0; i < 2000; ++i) {
        values.push_back(share(random));
        values.push_back(place(random));
        values.push_back((share(random) - 0.5) * std::pow(10.0, power(random)));
        values.push_back(std::round(place(random) * 16) / 16);  // sixteenths: binary halves at the 5th digit
    }
    for (const double value : values) {
        const SceneItem item{
            .kind = SceneItemKind::Art, .path = "p", .effect = {.shiftX = value}, .art = "a.svg"};
        const std::vector<Command> frame = commandsOf({item});
        ASSERT_EQ(frame.size(), 2u);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%.4g", value);
        EXPECT_EQ(frame[1].text("shiftX"), expected) << std::hexfloat << value;
    }
}

TEST(FrameCommands, AnItemNothingOfWhichShowsIsLeftOut) {
    const Effect hidden{.hidden = true}, clear{.opacity = 0.0}, belowClear{.opacity = -0.25};
    for (const Effect& effect : {hidden, clear, belowClear}) {
        for (const SceneItemKind kind : {SceneItemKind::Art, SceneItemKind::Text, SceneItemKind::Rectangle,
                                         SceneItemKind::FocusFrame, SceneItemKind::Paper}) {
            const SceneItem item{.kind = kind,
                                 .path = "shadow",
                                 .box = {0, 0, 720, 1280},
                                 .effect = effect,
                                 .art = "ui/shadow.svg",
                                 .text = "x",
                                 .area = {0, 0, 10, 10}};
            const std::vector<Command> frame = commandsOf({item});
            ASSERT_EQ(frame.size(), 1u) << static_cast<int>(kind);
            EXPECT_EQ(frame[0].kind, "S");
        }
    }
}

TEST_F(FrameCommandsTest, TheLockOpensOverTheSolvedLevelAsItWasDrawnAndTheFrameSaysItShowsThatLevel) {
    driver.launchOnLevel(2);
    const std::string solvedScreen = driver.stage().screen();
    const Scene solved = scene();
    FrameCommands commands;
    commands.keepSolvedLevel(solvedScreen, solved);
    driver.solveLevel();  // the game is on level 3 already
    const std::string nextScreen = driver.stage().screen();
    ASSERT_NE(nextScreen, solvedScreen);

    const Scene opening = scene({.opening = 0.5, .openedLevel = 2, .notice = "Not available"});
    const std::vector<Command> frame = readFrame(commands.commands(nextScreen, opening));
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame[0].text("screen"), solvedScreen);
    // The solved level's own commands stand where the scene keeps its place, under the opening lock.
    const std::vector<Command> kept = commandsOf(solved, solvedScreen);
    ASSERT_GT(frame.size(), kept.size());
    for (size_t i = 1; i < kept.size(); ++i) {
        EXPECT_EQ(frame[i].kind, kept[i].kind) << i;
        EXPECT_EQ(frame[i].fields, kept[i].fields) << i;
    }
    EXPECT_EQ(frame[kept.size()].text("path"), "lockOpenWheel");
    EXPECT_NE(find(frame, "A", "lockOpenShackle"), nullptr);
    EXPECT_EQ(frame.back().kind, "T");
    EXPECT_EQ(frame.back().text("text"), "Not available");
    // Nothing of the level now on show.
    EXPECT_EQ(find(frame, "A", std::string(catalogue.levelByNumber(3)->pictureKey)), nullptr);

    // Level 3 solved in turn: its frame is kept instead of level 2's.
    commands.keepSolvedLevel(nextScreen, scene());
    const std::vector<Command> third = readFrame(commands.commands("L4", opening));
    EXPECT_EQ(third[0].text("screen"), nextScreen);
    EXPECT_NE(find(third, "A", std::string(catalogue.levelByNumber(3)->pictureKey)), nullptr);
    EXPECT_EQ(find(third, "A", std::string(catalogue.levelByNumber(2)->pictureKey)), nullptr);

    // With no solved level kept the opening's items still show, on the screen the frame was given.
    const std::vector<Command> nothingKept = readFrame(FrameCommands{}.commands(nextScreen, opening));
    EXPECT_EQ(nothingKept[0].text("screen"), nextScreen);
    EXPECT_EQ(nothingKept[1].text("path"), "lockOpenWheel");
}

TEST_F(FrameCommandsTest, TheEndScreensConfettiIsARectangleForEachPieceInItsColour) {
    driver.launchOnLevel(33);
    driver.solveLevel();
    ASSERT_EQ(driver.stage().screen(), ScreenId::theEnd().name());
    for (const double t : {0.05, 0.5, 0.9}) {
        SCOPED_TRACE(t);
        const std::vector<Command> frame = commandsOf(scene({.confetti = t}), driver.stage().screen());
        std::vector<Command> rectangles;
        std::copy_if(frame.begin(), frame.end(), std::back_inserter(rectangles),
                     [](const Command& c) { return c.kind == "R"; });
        const std::vector<frontend::ConfettiPiece> pieces = frontend::confettiAt(t);
        ASSERT_FALSE(pieces.empty());
        ASSERT_EQ(rectangles.size(), pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            const frontend::ConfettiPiece& p = pieces[i];
            const Command& r = rectangles[i];
            // Four significant digits: within half a design pixel on the whole design space.
            EXPECT_NEAR(r.number("x"), p.x, 0.5);
            EXPECT_NEAR(r.number("y"), p.y, 0.5);
            EXPECT_NEAR(r.number("w"), p.width, 0.01);
            EXPECT_NEAR(r.number("h"), p.height, 0.01);
            EXPECT_NEAR(r.number("opacity"), p.opacity, 0.001);
            EXPECT_EQ(rgbOf(r.text("colour")), p.rgb);
        }
    }
}

}  // namespace
}  // namespace pictolock::web
