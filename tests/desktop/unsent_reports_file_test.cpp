// The file of unsent usage reports: what one run keeps the next finds, never through a link, within its
// bound, and a full disk costs the reports but never the old file or the game.
#include "desktop/unsent_reports_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/desktop/small_disk.h"
#include "tests/desktop/temp_folder.h"

namespace pictolock::desktop {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string reportLine(int n) {
    return std::to_string(1700000000 + n) + " ?idsite=1&rec=1&action_name=Level%20" + std::to_string(n) +
           "\n";
}

class UnsentReportsFileTest : public TempFolderTest {
protected:
    fs::path file() const { return folder / "analytics-unsent.txt"; }
};

TEST_F(UnsentReportsFileTest, WhatOneRunKeepsTheNextFindsAndNothingKeptRemovesTheFile) {
    {
        UnsentReportsFile unsent(file());
        EXPECT_EQ(unsent.kept(), "");
        unsent.keep(reportLine(1));
        unsent.keep(reportLine(1) + reportLine(2));  // only the newest need reach the disk
    }
    EXPECT_EQ(UnsentReportsFile(file()).kept(), reportLine(1) + reportLine(2));
    {
        UnsentReportsFile unsent(file());
        unsent.keep("");
        unsent.drain();
        EXPECT_FALSE(fs::exists(file()));
    }
    EXPECT_EQ(UnsentReportsFile(file()).kept(), "");
}

TEST_F(UnsentReportsFileTest, ALinkInItsPlaceIsReplacedAndNeverWrittenThrough) {
    const fs::path outside = folder / "outside.txt";
    std::ofstream(outside) << "keep me\n";
    fs::create_symlink(outside, file());
    {
        UnsentReportsFile unsent(file());
        unsent.keep(reportLine(1));
    }
    EXPECT_EQ(contents(outside), "keep me\n");
    EXPECT_FALSE(fs::is_symlink(file()));
    EXPECT_EQ(contents(file()), reportLine(1));
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the player's own file";
}

TEST_F(UnsentReportsFileTest, PastItsBoundTheOldestWholeLinesGo) {
    std::string text;
    int count = 0;
    while (text.size() <= UnsentReportsFile::maxBytes + 500) text += reportLine(++count);
    {
        UnsentReportsFile unsent(file());
        unsent.keep(text);
    }
    const std::string kept = contents(file());
    EXPECT_LE(kept.size(), UnsentReportsFile::maxBytes);
    EXPECT_TRUE(kept.ends_with(reportLine(count))) << "the newest stays";
    EXPECT_TRUE(text.ends_with(kept)) << "only whole lines from the front go";
    EXPECT_TRUE(kept.starts_with("17")) << kept.substr(0, 40);
    // A file grown past the bound by hand is none of ours: the next run starts empty rather than read it.
    std::ofstream(file()) << text;
    EXPECT_EQ(UnsentReportsFile(file()).kept(), "");
}

TEST_F(UnsentReportsFileTest, WhatAKilledWriteLeftBehindIsClearedAndAnotherGamesFreshOneIsNot) {
    const fs::path old = folder / ".analytics-unsent.txt.a1b2c3";
    const fs::path fresh = folder / ".analytics-unsent.txt.d4e5f6";
    const fs::path someoneElses = folder / ".savedLevelSharedObject.json.a1b2c3";
    for (const fs::path& left : {old, fresh, someoneElses}) std::ofstream(left) << "half";
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::last_write_time(someoneElses, fs::file_time_type::clock::now() - std::chrono::hours(1));
    UnsentReportsFile unsent(file());
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(fresh)) << "it may be another game's, being written now";
    EXPECT_TRUE(fs::exists(someoneElses));
}

TEST_F(UnsentReportsFileTest, AFullDiskKeepsTheOldFileWholeAndSaysSoOnce) {
    const SmallDisk disk(folder / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs may be mounted here";
    const fs::path small = disk.path() / "analytics-unsent.txt";
    {
        UnsentReportsFile unsent(small);
        unsent.keep(reportLine(1));
    }
    disk.fill(disk.path() / "everything-else");
    std::string longer;
    for (int n = 1; n <= 100; ++n) longer += reportLine(n);
    testing::internal::CaptureStderr();
    {
        UnsentReportsFile unsent(small);
        unsent.keep(longer);
        unsent.drain();
        unsent.keep(longer + reportLine(101));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(contents(small), reportLine(1)) << "the file is the old one or the new one, never a mix";
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("kept only while the game runs"), std::string::npos) << said;
}

}  // namespace
}  // namespace pictolock::desktop
