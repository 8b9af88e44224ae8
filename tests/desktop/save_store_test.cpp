// Saved progress on disk: a readable JSON file, read fresh, replaced whole, and never a crash on a bad one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/save_store.h"
#include "tests/desktop/temp_folder.h"

namespace pictolock::desktop {
namespace {

namespace fs = std::filesystem;

class SaveStoreTest : public TempFolderTest {
protected:
    static std::string read(const fs::path& file) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::vector<std::string> namesIn(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(SaveStoreTest, AFlushedNumberIsAReadableFileInAPrivateFolderWithNothingElseBesideIt) {
    const fs::path dataDir = folder / "share" / "pictolock";
    {
        FileStore store(dataDir);
        auto handle = store.open("savedLevelSharedObject");
        EXPECT_FALSE(handle->readNumber("savedLevel"));
        handle->writeNumber("savedLevel", 7);
        EXPECT_EQ(handle->readNumber("savedLevel"), 7.0) << "a write is seen before its flush";
        EXPECT_FALSE(fs::exists(dataDir)) << "nothing reaches the disk before the flush";
        handle->flush();
    }
    const fs::path file = dataDir / "savedLevelSharedObject.json";
    EXPECT_EQ(nlohmann::json::parse(read(file)), nlohmann::json({{"savedLevel", 7}}));
    EXPECT_NE(read(file).find("\"savedLevel\": 7\n"), std::string::npos) << "a whole number reads as one";
    EXPECT_EQ(namesIn(dataDir), std::vector<std::string>{"savedLevelSharedObject.json"})
        << "no temporary left";
    for (const fs::path& created : {dataDir, dataDir.parent_path()}) {
        EXPECT_EQ(fs::status(created).permissions() & fs::perms::all, fs::perms::owner_all) << created;
    }

    FileStore later(dataDir);
    EXPECT_EQ(later.open("savedLevelSharedObject")->readNumber("savedLevel"), 7.0);
}

TEST_F(SaveStoreTest, EveryReadSeesTheFileAsItIsNowAndAFlushKeepsKeysItDoesNotKnow) {
    FileStore store(folder);
    auto handle = store.open("progress");
    const fs::path file = folder / "progress.json";
    std::ofstream(file) << R"({"savedLevel": 3, "note": "from another build", "tries": [1, 2]})";
    EXPECT_EQ(handle->readNumber("savedLevel"), 3.0);
    std::ofstream(file) << R"({"savedLevel": 5.5, "note": "edited by hand", "tries": [1, 2]})";
    EXPECT_EQ(handle->readNumber("savedLevel"), 5.5);

    handle->writeNumber("savedLevel", 12);
    handle->writeNumber("bestTime", 0.25);
    handle->flush();
    EXPECT_EQ(nlohmann::json::parse(read(file)),
              nlohmann::json::parse(
                  R"({"savedLevel": 12, "bestTime": 0.25, "note": "edited by hand", "tries": [1, 2]})"));
}

TEST_F(SaveStoreTest, AFileThatHoldsNoNumberGivesNothingAndTheNextFlushMendsIt) {
    // A hostile file: nesting deep enough to overflow the stack if it were copied or written back whole.
    const std::string deep =
        R"({"x": )" + std::string(200'000, '[') + std::string(200'000, ']') + R"(, "savedLevel": 3})";
    // Far larger than any progress file the game writes.
    const std::string huge = R"({"savedLevel": 3, "pad": ")" + std::string(100'000, 'a') + R"("})";
    const std::string contents[] = {
        "",
        "{\"savedLevel\": 7",
        "not json at all \xff",
        "[7]",
        "7",
        R"({"savedLevel": "7"})",
        R"({"savedLevel": true})",
        R"({"savedLevel": null})",
        R"({"savedLevel": {"level": 7}})",
        R"({"SavedLevel": 7})",
        deep,
        huge,
    };
    const fs::path file = folder / "progress.json";
    for (const std::string& content : contents) {
        std::ofstream(file) << content;
        FileStore store(folder);
        auto handle = store.open("progress");
        EXPECT_FALSE(handle->readNumber("savedLevel")) << content.substr(0, 40);
        handle->writeNumber("savedLevel", 4);
        handle->flush();
        EXPECT_EQ(FileStore(folder).open("progress")->readNumber("savedLevel"), 4.0) << content.substr(0, 40);
    }
}

TEST_F(SaveStoreTest, ANameThatCouldLeaveTheFolderHoldsAndWritesNothing) {
    const fs::path dataDir = folder / "data";
    const std::string longest(64, 'a');
    FileStore store(dataDir);
    for (const std::string& name :
         {std::string(), std::string(".."), std::string("../escape"), std::string("a/b"),
          std::string("/tmp/x"), std::string("level.json"), std::string("with space"), longest + "a"}) {
        auto handle = store.open(name);
        handle->writeNumber("savedLevel", 9);
        EXPECT_FALSE(handle->readNumber("savedLevel")) << name;
        handle->flush();
    }
    EXPECT_FALSE(fs::exists(dataDir));
    EXPECT_FALSE(fs::exists(folder / "escape.json"));

    auto handle = store.open(longest + "_-Z9");
    handle->writeNumber("savedLevel", 9);
    EXPECT_FALSE(handle->readNumber("savedLevel")) << "68 characters is too long";
    auto longestHandle = store.open(longest);
    longestHandle->writeNumber("savedLevel", 9);
    longestHandle->flush();
    EXPECT_EQ(namesIn(dataDir), std::vector<std::string>{longest + ".json"});
}

TEST_F(SaveStoreTest, AStoreThatCannotBeWrittenLeavesTheGameRunningAndSaysSoOnce) {
    std::ofstream(folder / "a-file") << "not a folder";
    fs::create_directory(folder / "blocked.json");  // a folder where the file should go
    struct Case {
        fs::path dataDir;
        const char* name;
    };
    const Case cases[] = {{folder / "a-file" / "data", "progress"}, {folder, "blocked"}};
    for (const Case& c : cases) {
        FileStore store(c.dataDir);
        auto handle = store.open(c.name);
        testing::internal::CaptureStderr();
        handle->writeNumber("savedLevel", 3);
        handle->flush();
        store.open(c.name)->flush();  // nothing written to it: nothing to report
        handle->writeNumber("savedLevel", 4);
        handle->flush();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(handle->readNumber("savedLevel"), 4.0) << "the unsaved value still counts for this run";
    }
    EXPECT_EQ(namesIn(folder).size(), 2u) << "no temporary left behind";
}

}  // namespace
}  // namespace pictolock::desktop
