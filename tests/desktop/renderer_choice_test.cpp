// Choosing the renderer: the player's word first, else the graphics card only where the machine has one.
#include "desktop/renderer_choice.h"

#include <fstream>

#include "tests/desktop/temp_folder.h"

namespace pictolock::desktop {
namespace {

using RendererChoice = TempFolderTest;

TEST_F(RendererChoice, TheCardIsUsedOnlyWhereARenderDeviceIsAndOpenGlIsNotForcedOntoTheProcessor) {
    const std::filesystem::path noCard = folder / "without", card = folder / "with";
    std::filesystem::create_directories(noCard);
    std::ofstream(noCard / "card0");  // a display device alone draws nothing of its own
    std::filesystem::create_directories(card);
    std::ofstream(card / "card0");
    std::ofstream(card / "renderD128");

    EXPECT_EQ(chooseRenderer("", folder / "nowhere"), RendererKind::Software);
    EXPECT_EQ(chooseRenderer("", noCard), RendererKind::Software);
    EXPECT_EQ(chooseRenderer("", card), RendererKind::Accelerated);
    EXPECT_EQ(chooseRenderer("", card, "0"), RendererKind::Accelerated);
    EXPECT_EQ(chooseRenderer("", card, "1"), RendererKind::Software);
    EXPECT_EQ(chooseRenderer("software", card), RendererKind::Software);
    EXPECT_EQ(chooseRenderer("accelerated", noCard), RendererKind::Accelerated);
}

}  // namespace
}  // namespace pictolock::desktop
