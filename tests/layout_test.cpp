// The layout reader: what it accepts, what it refuses with which line, and how controls find their place.
#include "app/layout.h"

#include <gtest/gtest.h>

namespace pictolock {
namespace {

// Feeds layout texts to Layout::parse and checks both outcomes: a layout that answers place,
// background and frontEnd, or an error with a line and a message and no layout at all. The tests
// of placing share this one small text through readSmall, and look controls up by screen label and
// path together with a LevelCatalogue, which ties a level to its picture and wheel count. The
// refusals use a table of short faulty texts instead. Several expectations rest on what is absent
// here, such as a [lock 3] section or a background for Name, so additions can break them.
constexpr std::string_view smallLayout = R"(# a layout with one of everything
[shared]
buttonMenu   20 20 96 96 art=ui/button-menu.svg z=20
levelNumber 392 24 120 88 size=60 bold align=left colour=#112233

[screen Menu]
@background   0 0 720 1280 art=ui/menu.svg z=0
buttonStart 210 880 300 120 art=ui/start.svg

[screen Name]
nameMC 0 0 720 1280 art=intro/frame-{n}.svg frames=30

[level]
{pictureKey}  0 124 720 700 art=levels/{pictureKey}.svg

[lock 1]
buttonNumber 214 836 112 96 art=ui/lock/up.svg

[lock 4]
buttonNumber2 148 836 112 96 art=ui/lock/up.svg
codeDecimal2/codeDecimalText 148 936 112 108 size=64 bold

[front-end]
houseAd 0 0 720 1280 art=ui/house-ad.svg
)";

// Parses smallLayout afresh for each caller, so no test depends on another's layout.
Layout readSmall() {
    LayoutParse parse = Layout::parse(smallLayout);
    // The streamed message is evaluated only when the check fails, which is when parse.error holds
    // something to read.
    EXPECT_FALSE(parse.error) << parse.error->line << ": " << parse.error->message;
    // The layout is a member of a local result, so it is not moved out on return unless that is
    // asked for.
    return std::move(*parse.layout);
}

// One [level] section serves all levels: {pictureKey} stands for the key in the level's catalogue
// row, both in the path and in the art. The row's wheel count then selects the [lock N] section.
TEST(Layout, ALevelsPictureAndLockFollowItsRow) {
    const Layout layout = readSmall();
    const LevelCatalogue catalogue;

    // Level 4's row has the key level83, so the entry written as {pictureKey} is found under that
    // name and its art becomes levels/level83.svg.
    const auto picture = layout.place(catalogue, "L4", "level83");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->art, "levels/level83.svg");
    EXPECT_EQ(picture->entry->box.y, 124);

    // Level 4 has four wheels, level 1 one wheel with unnumbered controls.
    const auto second = layout.place(catalogue, "L4", "level83/buttonNumber2");
    ASSERT_TRUE(second);
    // 148 is the x given under [lock 4]; the single wheel of [lock 1] stands at 214, so the two
    // numbers show which section was used.
    EXPECT_EQ(second->entry->box.x, 148);
    const auto only = layout.place(catalogue, "L1", "level1/buttonNumber");
    ASSERT_TRUE(only);
    EXPECT_EQ(only->entry->box.x, 214);

    // [lock 1] has no numbered controls, so a path that is right for four wheels finds nothing on
    // level 1.
    EXPECT_FALSE(layout.place(catalogue, "L1", "level1/buttonNumber2"));
    EXPECT_FALSE(layout.place(catalogue, "L4", "level1/buttonNumber2")) << "another level's picture";
    EXPECT_FALSE(layout.place(catalogue, "L4", "buttonStart")) << "the menu's own button is not on a level";
}

// Looks up the same paths on several screens, to show that [shared] applies on all those tried and
// a [screen] section only on its own.
TEST(Layout, SharedControlsAreFoundOnEveryScreenAndOwnOnesOnlyOnTheirs) {
    const Layout layout = readSmall();
    const LevelCatalogue catalogue;
    // L7 and TheEnd have no section of their own in smallLayout, so here the control can come only
    // from [shared].
    for (std::string_view screen : {"Menu", "L7", "TheEnd"})
        EXPECT_TRUE(layout.place(catalogue, screen, "buttonMenu"));
    EXPECT_TRUE(layout.place(catalogue, "Menu", "buttonStart"));
    EXPECT_FALSE(layout.place(catalogue, "Name", "buttonStart"));
    EXPECT_FALSE(layout.place(catalogue, "Menu", "@background")) << "a background is not a control";

    const auto number = layout.place(catalogue, "L2", "levelNumber");
    // Both halves are needed: text is itself optional, and an entry with art alone has none to
    // read below.
    ASSERT_TRUE(number && number->entry->text);
    EXPECT_EQ(number->entry->text->size, 60);
    EXPECT_TRUE(number->entry->text->bold);
    EXPECT_EQ(number->entry->text->align, TextAlign::Left);
    EXPECT_EQ(number->entry->text->colour, "#112233");
    // The path carries level 2's own picture key, so it is the wheel count that rules it out:
    // three wheels, and no [lock 3] in the text.
    EXPECT_EQ(layout.place(catalogue, "L2", "level2/codeDecimal2/codeDecimalText").has_value(), false)
        << "level 2 has three wheels";
    EXPECT_TRUE(layout.place(catalogue, "L4", "level83/codeDecimal2/codeDecimalText"));

    ASSERT_TRUE(layout.background(catalogue, "Menu"));
    EXPECT_EQ(layout.background(catalogue, "Menu")->art, "ui/menu.svg");
    // Name has a section but no @background line, which gives an empty result, not another
    // screen's background.
    EXPECT_FALSE(layout.background(catalogue, "Name"));
    EXPECT_NE(layout.frontEnd("houseAd"), nullptr);
}

TEST(Layout, AnAnimationSpreadsItsArtFramesOverItsFrames) {
    const Layout layout = readSmall();
    const auto intro = layout.place(LevelCatalogue{}, "Name", "nameMC");
    ASSERT_TRUE(intro);
    // 30 pictures over 120 frames: each shown for four frames, the last one on the last frame.
    const std::pair<int, std::string> cases[] = {{1, "intro/frame-1.svg"},    {4, "intro/frame-1.svg"},
                                                 {5, "intro/frame-2.svg"},    {117, "intro/frame-30.svg"},
                                                 {120, "intro/frame-30.svg"}, {0, "intro/frame-1.svg"},
                                                 {500, "intro/frame-30.svg"}};
    // Frames count from 1, and the cases sit on the edges of the groups: frame 4 is the last to
    // show picture 1, 5 the first to show picture 2, and 117 the first to show picture 30. Frames
    // 0 and 500 lie outside 1 to 120 and are held at the nearer end.
    for (const auto& [frame, art] : cases)
        EXPECT_EQ(intro->artForFrame(frame, 120), art) << "frame " << frame;
    // Fewer frames than pictures skip pictures but still end on the last.
    EXPECT_EQ(intro->artForFrame(12, 12), "intro/frame-28.svg");
}

// Every row must give an error on the stated line and no layout, so a caller never gets the part
// that was read before the fault.
TEST(Layout, AFaultyFileIsRefusedWithItsLineAndNothingIsUsed) {
    struct Case {
        std::string_view text;
        int line;
        // Only a fragment of the message, so its other wording may change without touching the
        // table.
        std::string_view says;
    };
    // Most rows open with a valid section, so that the fault lies in the entry below it. A box can
    // be refused for its far edge too: x 700 with width 96 ends at 796, beyond 720.
    const Case cases[] = {
        {"buttonMenu 1 1 96 96 art=a.svg", 1, "before the first section"},
        {"[shared]\n[stage]", 2, "unknown section"},
        {"[lock 5]", 1, "unknown section"},
        {"[shared]\n\n[shared]", 3, "twice"},
        {"[shared]\nbuttonMenu 1 1 96", 2, "PATH X Y WIDTH HEIGHT"},
        {"[shared]\nbuttonMenu 1 1 96 9x art=a.svg", 2, "four whole numbers"},
        {"[shared]\nbuttonMenu 1 1 0 96 art=a.svg", 2, "width and a height"},
        {"[shared]\nbuttonMenu 700 1 96 96 art=a.svg", 2, "inside the 720 x 1280"},
        {"[shared]\nbuttonMenu 1 1 96 96", 2, "art or a text size"},
        {"[shared]\nbuttonMenu 1 1 96 96 art=../../etc/passwd.svg", 2, "inside the assets folder"},
        {"[shared]\nbuttonMenu 1 1 96 96 art=/tmp/a.svg", 2, "inside the assets folder"},
        {"[shared]\nbuttonMenu 1 1 96 96 art=a.png", 2, ".svg"},
        {"[shared]\nbuttonMenu 1 1 96 96 art=a.svg shiny", 2, "unknown option \"shiny\""},
        {"[shared]\nbuttonMenu 1 1 96 96 art=a.svg glow=2", 2, "unknown option \"glow\""},
        {"[shared]\ntextHint 1 1 96 96 size=20", 2, "from 28"},
        {"[shared]\ntextHint 1 1 96 96 size=30 colour=red", 2, "#RRGGBB"},
        {"[shared]\ntextHint 1 1 96 96 art=a.svg bold", 2, "need a size"},
        {"[shared]\ntextHint 1 1 96 96 size=30 align=middle", 2, "align"},
        {"[shared]\nnameMC 1 1 96 96 art=f-{n}.svg", 2, "needs frames"},
        {"[shared]\nnameMC 1 1 96 96 art=f.svg frames=30", 2, "must hold {n}"},
        {"[shared]\nshadow 1 1 96 96 art=s.svg animate=wobble", 2, "pop or fade-out"},
        {"[shared]\n@background 0 0 720 1280 art=b.svg", 2, "only a screen"},
        {"[screen Menu]\nbuttonStart 1 1 96 96 art=a.svg\n# again\nbuttonStart 5 5 96 96 art=a.svg", 4,
         "twice"},
    };
    for (const Case& c : cases) {
        const LayoutParse parse = Layout::parse(c.text);
        // Fatal, because the checks below read through parse.error.
        ASSERT_TRUE(parse.error) << c.text;
        EXPECT_FALSE(parse.layout) << c.text;
        EXPECT_EQ(parse.error->line, c.line) << c.text;
        EXPECT_NE(parse.error->message.find(c.says), std::string::npos)
            << c.text << " -> " << parse.error->message;
    }
}

TEST(Layout, CommentsBlankLinesAndWindowsLineEndsAreReadAsNothing) {
    // A # after a space starts a comment even behind a section or an entry, while the one in
    // colour=#ABCDEF belongs to the value. Each line ends in \r\n, and the \r must not become part
    // of a name or an option.
    const LayoutParse parse = Layout::parse(
        "# top\r\n\r\n[shared]   # the shared ones\r\n  textHint 1 1 96 96 size=30 colour=#ABCDEF  # x\r\n");
    ASSERT_FALSE(parse.error) << parse.error->message;
    const auto hint = parse.layout->place(LevelCatalogue{}, "Menu", "textHint");
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->entry->text->colour, "#ABCDEF");
    EXPECT_EQ(hint->entry->line, 4);
}

}  // namespace
}  // namespace pictolock
