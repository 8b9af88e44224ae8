// An animation's parts list: what each picture is made of, and a scene with its picture drawn as its parts.
#include "desktop/animation_parts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pictolock::desktop {
namespace {

using frontend::SceneItem;
using frontend::SceneItemKind;

// A "frame" line opens a picture with its paper colour, and each part line below it goes to the
// picture opened last. So frame-1, followed at once by another frame line, ends with paper and no
// parts, while frame-2 gets the disc and then the fox, in the order written.
TEST(AnimationParts, EachPictureListsItsPaperAndItsPartsBottomFirst) {
    const auto pictures = readPartsList(
        "# a comment\n"
        "frame a/frame-1.svg paper=#FFF8EC\n"
        "frame a/frame-2.svg paper=#102030\n"
        "  a/parts/disc-2.svg 10 20 30 40\n"
        "  a/parts/fox-2.svg -5 0 8 9\n");
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures.at("a/frame-1.svg").paperRgb, 0xFFF8ECu);
    EXPECT_TRUE(pictures.at("a/frame-1.svg").parts.empty());
    const PicturedParts& second = pictures.at("a/frame-2.svg");
    EXPECT_EQ(second.paperRgb, 0x102030u);
    ASSERT_EQ(second.parts.size(), 2u);
    EXPECT_EQ(second.parts[0].file, "a/parts/disc-2.svg");
    // The extra parentheses hold the braced box together: the preprocessor would otherwise split
    // the macro's arguments at its commas.
    EXPECT_EQ(second.parts[0].box, (Box{10, 20, 30, 40}));
    // A negative corner is accepted, so a part may start left of its picture.
    EXPECT_EQ(second.parts[1].box, (Box{-5, 0, 8, 9}));
}

TEST(AnimationParts, AListWithALineItCannotReadGivesNoPictureSoTheFramesAreDrawnWhole) {
    // After the first, the lists break one rule each: a box of three numbers, a width of zero, a
    // letter stuck to a number, a colour without its #, a frame with no paper, and one picture
    // listed twice.
    for (const char* broken :
         {"  a/parts/x.svg 1 2 3 4\n",  // a part before any frame
          "frame a/f.svg paper=#FFF8EC\n  a/parts/x.svg 1 2 3\n",
          "frame a/f.svg paper=#FFF8EC\n  a/parts/x.svg 1 2 0 4\n",
          "frame a/f.svg paper=#FFF8EC\n  a/parts/x.svg 1 2 3 4x\n", "frame a/f.svg paper=FFF8EC\n",
          "frame a/f.svg\n", "frame a/f.svg paper=#FFF8EC\nframe a/f.svg paper=#FFF8EC\n"}) {
        std::string problem;
        // One bad line refuses everything, even a good frame line above it, so a caller never gets
        // a picture with some of its parts lost.
        EXPECT_TRUE(readPartsList(broken, &problem).empty()) << broken;
        EXPECT_FALSE(problem.empty()) << broken;
    }
}

TEST(AnimationParts, APartIsFadedAndCutAsItsLineSays) {
    struct Case {
        const char* fields;
        double opacity;
        std::optional<Box> clip;
    };
    // A cut is measured from the part's own corner, not the picture's, so the box's 212 and 722 do
    // not enter into it. The short form gives only a width and takes the part's full height:
    // clip=136 on a 296 by 62 part is {0, 0, 136, 62}. The two fields may come in either order.
    for (const Case& c :
         {Case{"", 1.0, std::nullopt}, Case{"opacity=0.35", 0.35, std::nullopt},
          Case{"opacity=0", 0.0, std::nullopt}, Case{"clip=136", 1.0, Box{0, 0, 136, 62}},
          Case{"clip=296", 1.0, Box{0, 0, 296, 62}}, Case{"clip=10,4,20,30", 1.0, Box{10, 4, 20, 30}},
          Case{"clip=56 opacity=1", 1.0, Box{0, 0, 56, 62}},
          Case{"opacity=0.9 clip=0,0,296,62", 0.9, Box{0, 0, 296, 62}}}) {
        const auto pictures = readPartsList(
            std::string("frame a/f.svg paper=#FFF8EC\n  a/parts/p.svg 212 722 296 62 ") + c.fields + "\n");
        ASSERT_EQ(pictures.count("a/f.svg"), 1u) << c.fields;
        const PicturedParts::Part& part = pictures.at("a/f.svg").parts.at(0);
        EXPECT_EQ(part.box, (Box{212, 722, 296, 62})) << c.fields;
        EXPECT_DOUBLE_EQ(part.opacity, c.opacity) << c.fields;
        EXPECT_EQ(part.clip, c.clip) << c.fields;
    }
}

TEST(AnimationParts, AFadeOrCutItCannotReadRefusesTheListAndSaysWhichLine) {
    // Fades must lie from 0 to 1 and cuts inside the 296 by 62 part: 0,1,296,62 fails because 1 +
    // 62 passes the bottom edge at 62. A field given twice, a bare value or a name in another case
    // is refused too.
    for (const char* fields : {"opacity=1.5",
                               "opacity=-0.1",
                               "opacity=",
                               "opacity=half",
                               "opacity=0.5x",
                               "opacity=nan",
                               "opacity=0.5 opacity=0.6",
                               "clip=0",
                               "clip=297",
                               "clip=",
                               "clip=1,2,3",
                               "clip=-1,0,10,10",
                               "clip=0,0,297,62",
                               "clip=0,1,296,62",
                               "clip=0,0,10,0",
                               "clip=1,,2,3",
                               "clip=10 clip=20",
                               "clip=10,",
                               "Opacity=0.5",
                               "fade=0.5",
                               "0.5"}) {
        std::string problem;
        const std::string list =
            std::string("frame a/f.svg paper=#FFF8EC\n  a/parts/p.svg 212 722 296 62 ") + fields + "\n";
        EXPECT_TRUE(readPartsList(list, &problem).empty()) << fields;
        EXPECT_TRUE(problem.starts_with("line 2: ")) << fields << ": " << problem;
    }
}

TEST(AnimationParts, TheListLiesInThePicturesFolder) {
    EXPECT_EQ(partsListOf("intro/frame-3.svg"), "intro/parts.txt");
    EXPECT_EQ(partsListOf("frame-3.svg"), "parts.txt");
}

// Only an item that is both marked as an animation's frame and found in the list is replaced. The
// listed picture becomes its paper and two parts, which with the two untouched items makes five.
TEST(AnimationParts, APictureListedIsDrawnAsItsPaperAndPartsFadedAsItWasAndOtherItemsStay) {
    const auto pictures = readPartsList(
        "frame a/f-2.svg paper=#102030\n  a/parts/p.svg 10 20 30 40\n  a/parts/q.svg 5 6 70 80 opacity=0.4 "
        "clip=2,3,50,60\n");
    SceneItem picture{.kind = SceneItemKind::Art,
                      .path = "nameMC",
                      .box = {100, 200, 720, 1280},
                      .art = "a/f-2.svg",
                      .animationFrame = true};
    picture.effect.opacity = 0.5;
    // Copied after the fade is set, so it differs from the picture in its art alone.
    SceneItem unlisted = picture;
    unlisted.art = "a/f-3.svg";
    SceneItem still{.kind = SceneItemKind::Art, .path = "other", .art = "a/f-2.svg"};  // not an animation's
    const frontend::Scene drawn = withPartsOf({picture, unlisted, still}, pictures);
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0].kind, SceneItemKind::Rectangle);
    EXPECT_EQ(drawn[0].rgb, 0x102030u);
    EXPECT_EQ(drawn[0].area, (frontend::Area{100, 200, 720, 1280}));
    EXPECT_EQ(drawn[0].effect.opacity, 0.5);
    EXPECT_EQ(drawn[1].art, "a/parts/p.svg");
    EXPECT_FALSE(drawn[1].animationFrame);
    EXPECT_EQ(drawn[1].box, (Box{110, 220, 30, 40})) << "its box moves with the picture's";
    EXPECT_EQ(drawn[1].effect.opacity, 0.5);
    EXPECT_FALSE(drawn[1].clip);
    EXPECT_EQ(drawn[2].art, "a/parts/q.svg");
    EXPECT_DOUBLE_EQ(drawn[2].effect.opacity, 0.5 * 0.4) << "its own fade over the picture's";
    // The scene's cut is in scene coordinates, so three offsets add up: 100 + 5 + 2 = 107 across
    // and 200 + 6 + 3 = 209 down.
    EXPECT_EQ(drawn[2].clip, (Box{107, 209, 50, 60})) << "its cut moves with its box";
    EXPECT_EQ(drawn[3], unlisted);
    EXPECT_EQ(drawn[4], still);
}

}  // namespace
}  // namespace pictolock::desktop
