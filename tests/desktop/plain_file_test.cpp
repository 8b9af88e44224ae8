// The one door to the player's files: messages that quote them stay plain, and a shot never lands elsewhere.
#include "desktop/plain_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/desktop/temp_folder.h"

namespace pictolock::desktop {
namespace {

namespace fs = std::filesystem;

TEST(Printable, EveryControlAndEveryCharacterThatShowsNothingIsNamedAndTheRestStays) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"level7.png", "level7.png"},
        {"caf\u00e9 \u0416\u0451\u043b\u0442\u044b\u0439 \u6f22\u5b57 \U0001F512",
         "caf\u00e9 \u0416\u0451\u043b\u0442\u044b\u0439 \u6f22\u5b57 \U0001F512"},
        {"a\nb\tc\r\\", "a\\nb\\tc\\r\\\\"},
        {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},  // C1's CSI, which some terminals obey
        {"\xff\xfe", "\\xff\\xfe"},
        // Bidirectional controls: the line would read backwards from here.
        {"gpj.\u202etxt", "gpj.\\u202etxt"},
        {"\u2066\u2067\u2068\u2069\u200e\u200f\u061c", "\\u2066\\u2067\\u2068\\u2069\\u200e\\u200f\\u061c"},
        // Marks and fillers that show nothing, and a tag character beyond the first plane.
        {"a\u00adb\u200bc\u2064d\u3164e\ufe0ff", "a\\u00adb\\u200bc\\u2064d\\u3164e\\ufe0ff"},
        {"x\U000E0041y", "x\\U000e0041y"},
        {"no\u00a0break", "no\\u00a0break"},
    };
    for (const Case& c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.shown;
}

class PlainFileTest : public TempFolderTest {
protected:
    static std::string read(const fs::path& file) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(PlainFileTest, AFileCreatedInTheFolderIsNeverALinkToOneElsewhere) {
    const fs::path shots = folder / "shots";
    fs::create_directory(shots);
    const fs::path elsewhere = folder / "notes.txt";
    std::ofstream(elsewhere) << "keep me\n";
    ASSERT_EQ(::link(elsewhere.c_str(), (shots / "hard.png").c_str()), 0);
    fs::create_symlink(elsewhere, shots / "soft.png");
    struct Case {
        const char* name;
        std::string problem;
    };
    const Case cases[] = {
        {"hard.png", printable(shots / "hard.png") + " is a hard link to a file elsewhere"},
        {"soft.png", printable(shots / "soft.png") + " is a symbolic link"},
        {"../notes.txt", printable(shots / "../notes.txt") + " is not a plain file name"},
    };
    for (const Case& c : cases) {
        std::string problem;
        const UniqueFd fd = createInFolder(shots, c.name, problem);
        EXPECT_FALSE(fd) << c.name;
        EXPECT_EQ(problem, c.problem);
    }
    EXPECT_EQ(read(elsewhere), "keep me\n");

    // A shot of the folder's own from an earlier run is simply written again.
    std::ofstream(shots / "old.png") << "an older shot";
    std::string problem;
    const UniqueFd fd = createInFolder(shots, "old.png", problem);
    ASSERT_TRUE(fd) << problem;
    ASSERT_EQ(::write(fd.get(), "new", 3), 3);
    EXPECT_EQ(read(shots / "old.png"), "new");
}

TEST_F(PlainFileTest, AMappedFileHoldsTheFileAndNothingElseIsMapped) {
    const std::string bytes = std::string("font tables\0and more", 20) + std::string(70'000, 'x');
    std::ofstream(folder / "face.ttf", std::ios::binary) << bytes;
    MappedFile mapped(folder / "face.ttf");
    ASSERT_TRUE(mapped);
    EXPECT_EQ(std::string(static_cast<const char*>(mapped.data()), mapped.size()), bytes);
    MappedFile moved = std::move(mapped);  // the mapping goes with it, and is let go once
    EXPECT_FALSE(mapped);
    EXPECT_EQ(moved.size(), bytes.size());

    std::ofstream(folder / "empty.ttf") << "";
    ASSERT_EQ(::mkfifo((folder / "pipe.ttf").c_str(), 0600), 0);
    for (const char* name : {"empty.ttf", "pipe.ttf", "missing.ttf", "."})
        EXPECT_FALSE(MappedFile(folder / name))
            << name << ": a font that cannot be read is opened from its path";
}

}  // namespace
}  // namespace pictolock::desktop
