// Art rastered ahead: a launch that is only watched rasters the menu it will show and nothing more, and the
// player's first move brings the screens one step away.
#include "desktop/art_ahead.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/game.h"
#include "frontend/scene.h"
#include "tests/desktop/drawing_window.h"

namespace pictolock::desktop {
namespace {

const std::string fontDir = "/usr/share/fonts/truetype/dejavu/";

// SDL's software renderer at the design size, with the shipped layout, catalogue and art.
class ArtAheadTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window_.open("art ahead")) << SDL_GetError();
        std::ifstream in(std::string(PICTOLOCK_SOURCE_ASSET_DIR) + "/layout.txt");
        std::stringstream text;
        text << in.rdbuf();
        layout_ = *Layout::parse(text.str()).layout;
        renderer_ = std::make_unique<Renderer>(
            window_.sdl(), layout_, catalogue_, assets_,
            FontFiles{fontDir + "DejaVuSans.ttf", fontDir + "DejaVuSans-Bold.ttf"}, svgFonts_);
        renderer_->setOutputSize(designWidth, designHeight);
        ahead_ = std::make_unique<ArtAhead>(*renderer_, queue_, assets_, svgFonts_, layout_, catalogue_);
    }
    void TearDown() override {
        queue_.waitForJobs();
        ahead_.reset();
        renderer_.reset();
    }

    // Gathers for `label` (the intro unless said) and lets the worker raster everything it was given, one
    // piece after another.
    void gatherAndWait(const std::string& label = "Name") {
        Stage stage;
        designControls(stage, catalogue_);
        stage.setScreen(label);
        ahead_->gather(stage, {designWidth, designHeight}, false, 1);
        do queue_.waitForJobs();
        while (queue_.runPosted());
    }

    // The art `label`'s first frame would still raster itself, with or without the info page over it.
    std::size_t missingOn(const std::string& label, bool infoPage = false) {
        Stage stage;
        designControls(stage, catalogue_);
        stage.setScreen(label);
        if (infoPage)
            stage.at("infoPage").show();
        else
            stage.at("infoPage").hide();
        return renderer_->missingArt(frontend::composeScene(stage, layout_, catalogue_, {})).size();
    }

    DrawingWindow window_;  // first in, last out: the renderer goes before it
    Layout layout_;
    LevelCatalogue catalogue_;
    AssetStore assets_{PICTOLOCK_SOURCE_ASSET_DIR};
    SvgFonts svgFonts_{fontDir + "DejaVuSans.ttf", fontDir + "DejaVuSans-Bold.ttf"};
    frontend::LoopQueue queue_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<ArtAhead> ahead_;
};

TEST_F(ArtAheadTest, AWatchedLaunchRastersTheMenuTheIntroHandsOverToAndNothingElse) {
    ASSERT_GT(missingOn("Menu"), 0u);
    gatherAndWait();
    EXPECT_EQ(missingOn("Menu"), 0u) << "the intro always hands over to the menu";
    EXPECT_GT(missingOn("L1"), 0u) << "the first level waits for the player";
    gatherAndWait("Menu");
    EXPECT_GT(missingOn("L1"), 0u) << "on the menu too";
    EXPECT_GT(missingOn("Menu", true), 0u) << "and so does the info page";
}

TEST_F(ArtAheadTest, ThePlayersFirstMoveBringsTheScreensOneStepAway) {
    gatherAndWait();
    ahead_->playerActed();
    gatherAndWait();  // the same screen at the same size, gathered again now that the player is here
    EXPECT_EQ(missingOn("Menu"), 0u);
    EXPECT_EQ(missingOn("L1"), 0u) << "where the menu's Start leads";
    gatherAndWait("Menu");
    EXPECT_EQ(missingOn("Menu", true), 0u) << "the info page over the menu";
}

}  // namespace
}  // namespace pictolock::desktop
