// An animation's parts list: what each picture is made of, and a scene with its picture drawn as its parts.
#include "desktop/animation_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace pictolock::desktop {
namespace {

using frontend::SceneItem;
using frontend::SceneItemKind;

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
    EXPECT_EQ(second.parts[0].box, (Box{10, 20, 30, 40}));
    EXPECT_EQ(second.parts[1].box, (Box{-5, 0, 8, 9}));
}

TEST(AnimationParts, AListWithALineItCannotReadGivesNoPictureSoTheFramesAreDrawnWhole) {
    for (const char* broken :
         {"  a/parts/x.svg 1 2 3 4\n",  // a part before any frame
          "frame a/f.svg paper=#FFF8EC\n  a/parts/x.svg 1 2 3\n",
          "frame a/f.svg paper=#FFF8EC\n  a/parts/x.svg 1 2 0 4\n",
          "frame a/f.svg paper=#FFF8EC\n  a/parts/x.svg 1 2 3 4x\n", "frame a/f.svg paper=FFF8EC\n",
          "frame a/f.svg\n", "frame a/f.svg paper=#FFF8EC\nframe a/f.svg paper=#FFF8EC\n"})
        EXPECT_TRUE(readPartsList(broken).empty()) << broken;
}

TEST(AnimationParts, TheListLiesInThePicturesFolder) {
    EXPECT_EQ(partsListOf("intro/frame-3.svg"), "intro/parts.txt");
    EXPECT_EQ(partsListOf("frame-3.svg"), "parts.txt");
}

TEST(AnimationParts, APictureListedIsDrawnAsItsPaperAndPartsFadedAsItWasAndOtherItemsStay) {
    const auto pictures = readPartsList("frame a/f-2.svg paper=#102030\n  a/parts/p.svg 10 20 30 40\n");
    SceneItem picture{.kind = SceneItemKind::Art,
                      .path = "nameMC",
                      .box = {100, 200, 720, 1280},
                      .art = "a/f-2.svg",
                      .animationFrame = true};
    picture.effect.opacity = 0.5;
    SceneItem unlisted = picture;
    unlisted.art = "a/f-3.svg";
    SceneItem still{.kind = SceneItemKind::Art, .path = "other", .art = "a/f-2.svg"};  // not an animation's
    const frontend::Scene drawn = withPartsOf({picture, unlisted, still}, pictures);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].kind, SceneItemKind::Rectangle);
    EXPECT_EQ(drawn[0].rgb, 0x102030u);
    EXPECT_EQ(drawn[0].area, (frontend::Area{100, 200, 720, 1280}));
    EXPECT_EQ(drawn[0].effect.opacity, 0.5);
    EXPECT_EQ(drawn[1].art, "a/parts/p.svg");
    EXPECT_FALSE(drawn[1].animationFrame);
    EXPECT_EQ(drawn[1].box, (Box{110, 220, 30, 40})) << "its box moves with the picture's";
    EXPECT_EQ(drawn[1].effect.opacity, 0.5);
    EXPECT_EQ(drawn[2], unlisted);
    EXPECT_EQ(drawn[3], still);
}

}  // namespace
}  // namespace pictolock::desktop
