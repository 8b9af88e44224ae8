// Saved progress on disk: never lost to a bad file, a failing disk or a second game on the same folder.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/save_store.h"
#include "frontend/loop_queue.h"
#include "services/game_state.h"
#include "services/progress_store.h"
#include "tests/desktop/small_disk.h"
#include "tests/desktop/temp_folder.h"
#include "ui/control_model.h"

namespace pictolock::desktop {
namespace {

namespace fs = std::filesystem;

const std::string saveName = "savedLevelSharedObject";

class SaveStoreTest : public TempFolderTest {
protected:
    static std::string read(const fs::path& file) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // What the folder holds besides the lock every save takes.
    static std::vector<std::string> namesIn(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().filename() != ".save-lock") names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::optional<double> savedLevelIn(const fs::path& dataDir) {
        return FileStore(dataDir).open(saveName)->readNumber("savedLevel");
    }

    fs::path saveFile() const { return folder / (saveName + ".json"); }
};

// The step as the system does it, until `broken`: then it fails with `error` as a system call does.
template <typename Result, typename... Args>
std::function<Result(Args...)> failWhile(std::function<Result(Args...)> real, const bool& broken, int error) {
    return [real = std::move(real), &broken, error](Args... args) -> Result {
        if (!broken) return real(args...);
        errno = error;
        return Result(-1);
    };
}

// The game's own side of the store: the menu's selector and the progress in memory.
struct MenuAndProgress {
    explicit MenuAndProgress(KeyValueStore& store) : progress(store, state, stage) {
        stage.addSharedControl({.name = "levelMenuText", .kind = ControlKind::Text, .text = "1"}, {"Menu"});
    }
    GameState state;
    Stage stage;
    ProgressStore progress;
};

TEST_F(SaveStoreTest, AFlushedNumberIsOneShortLineInAPrivateFolderWithNothingElseBesideIt) {
    const fs::path dataDir = folder / "share" / "pictolock";
    {
        FileStore store(dataDir);
        auto handle = store.open(saveName);
        EXPECT_FALSE(handle->readNumber("savedLevel"));
        handle->writeNumber("savedLevel", 7);
        EXPECT_EQ(handle->readNumber("savedLevel"), 7.0) << "a write is seen before its flush";
        EXPECT_FALSE(fs::exists(dataDir)) << "nothing reaches the disk before the flush";
        handle->flush();
    }
    const fs::path file = dataDir / (saveName + ".json");
    EXPECT_EQ(read(file), "{\"savedLevel\": 7}\n");
    EXPECT_EQ(namesIn(dataDir), std::vector<std::string>{saveName + ".json"}) << "no temporary left";
    for (const fs::path& created : {dataDir, dataDir.parent_path()}) {
        EXPECT_EQ(fs::status(created).permissions() & fs::perms::all, fs::perms::owner_all) << created;
    }
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(savedLevelIn(dataDir), 7.0);
}

TEST_F(SaveStoreTest, EveryReadSeesTheFileAsItIsNowAndAFlushKeepsTheNumbersItDoesNotKnow) {
    FileStore store(folder);
    auto handle = store.open("progress");
    const fs::path file = folder / "progress.json";
    std::ofstream(file) << R"({"savedLevel": 3, "bestTime": 1.5})";
    EXPECT_EQ(handle->readNumber("savedLevel"), 3.0);
    std::ofstream(file) << R"({"savedLevel": 5.5, "tries": 4})";
    EXPECT_EQ(handle->readNumber("savedLevel"), 5.5) << "what the file holds is the game's to judge";

    handle->writeNumber("savedLevel", 12);
    handle->writeNumber("bestTime", 0.25);
    handle->flush();
    EXPECT_EQ(read(file), "{\"bestTime\": 0.25, \"savedLevel\": 12, \"tries\": 4}\n");
    EXPECT_EQ(read(folder / "progress.json.corrupt"), R"({"savedLevel": 5.5, "tries": 4})")
        << "5.5 is no level the game writes: the file it was in is kept";
}

TEST_F(SaveStoreTest, EveryMalformedSaveIsKeptBesideTheOldestFewAndTheNewest) {
    FileStore store(folder);
    auto handle = store.open(saveName);
    for (int spoilt = 1; spoilt <= 7; ++spoilt) {
        std::ofstream(saveFile()) << "{\"savedLevel\": \"spoilt " << spoilt << "\"}";
        handle->writeNumber("savedLevel", spoilt + 1);
        handle->flush();
        EXPECT_EQ(read(saveFile()), "{\"savedLevel\": " + std::to_string(spoilt + 1) + "}\n");
    }
    const auto kept = [&](const char* suffix) {
        return read(folder / (saveName + ".json.corrupt" + suffix));
    };
    EXPECT_EQ(kept(""), R"({"savedLevel": "spoilt 1"})");
    EXPECT_EQ(kept(".2"), R"({"savedLevel": "spoilt 2"})");
    EXPECT_EQ(kept(".3"), R"({"savedLevel": "spoilt 3"})");
    EXPECT_EQ(kept(".4"), R"({"savedLevel": "spoilt 4"})");
    EXPECT_EQ(kept(".5"), R"({"savedLevel": "spoilt 7"})") << "the last place holds the newest";
    EXPECT_EQ(namesIn(folder).size(), 6u) << "five copies and the save, nothing more";
}

TEST_F(SaveStoreTest, ASaveFileThatIsALinkIsLeftALinkAndTheFileItNamesUntouched) {
    const fs::path elsewhere = folder / "synced" / "progress.json";
    fs::create_directories(elsewhere.parent_path());
    std::ofstream(elsewhere) << "{\"savedLevel\": 9}\n";
    const fs::path dataDir = folder / "data";
    fs::create_directory(dataDir);
    const fs::path link = dataDir / (saveName + ".json");
    fs::create_symlink(elsewhere, link);

    FileStore store(dataDir);
    std::vector<std::string> heard;
    store.setSaveFailedListener([&heard](const std::string& reason) { heard.push_back(reason); });
    MenuAndProgress game(store);
    game.progress.restoreProgress();
    EXPECT_EQ(game.state.levelNumberReached, 9) << "what it points at is read";
    testing::internal::CaptureStderr();
    game.progress.recordLevelSolved(9);
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), elsewhere);
    EXPECT_EQ(read(elsewhere), "{\"savedLevel\": 9}\n");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find(link.string() + " is a symbolic link"), std::string::npos) << heard[0];
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(game.state.levelNumberReached, 10) << "the level reached is kept for the run";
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

// Every form a save file can take on a player's disk. None hangs the game or crashes it; a file that cannot
// be read is never written over; one that is readable but not the game's is kept beside; whatever the game
// writes, it reads back.
TEST_F(SaveStoreTest, EveryFormOfSaveFileIsReadSafelyAndOnlyAReadableOneIsReplaced) {
    // Numbers whose shortest JSON form grows when written back (1e9 becomes 1000000000): the file is under
    // the read limit now, and its rewrite would not be.
    std::string growing = R"({"savedLevel": 3)";
    for (int i = 0; growing.size() < maxSaveFileBytes - 40; ++i)
        growing += ", \"n" + std::to_string(i) + "\": 1e9";
    growing += "}";
    // A file of the old layout, indented, that was accepted and grew past the limit when written back.
    std::string indentedLarge = "{\n  \"savedLevel\": 3,\n  \"pad\": [";
    while (indentedLarge.size() < maxSaveFileBytes - 100) indentedLarge += "1, ";
    indentedLarge += "1]\n}\n";

    enum Kept { replaced, keptBeside, leftAlone };
    struct Form {
        const char* what;
        std::function<void(const fs::path& file)> make;
        std::optional<double> read;  // what the store answers before the save
        Kept kept;
        double
            after;  // what a new store reads after a save of 5; what the store itself reads when left alone
    };
    const auto text = [](std::string bytes) {
        return [bytes](const fs::path& file) { std::ofstream(file, std::ios::binary) << bytes; };
    };
    const Form forms[] = {
        {"no file", [](const fs::path&) {}, std::nullopt, replaced, 5},
        {"the game's own form", text("{\"savedLevel\": 4}\n"), 4, replaced, 5},
        {"the old indented form", text("{\n  \"savedLevel\": 3\n}\n"), 3, replaced, 5},
        {"a higher level from another game", text("{\"savedLevel\": 20}"), 20, replaced, 20},
        {"empty", text(""), std::nullopt, keptBeside, 5},
        {"cut short", text("{\"savedLevel\": 1"), std::nullopt, keptBeside, 5},
        {"a level as text", text(R"({"savedLevel": "7"})"), std::nullopt, keptBeside, 5},
        {"a level the game does not have", text(R"({"savedLevel": 1e9})"), 1e9, keptBeside, 5},
        {"an array", text("[7]"), std::nullopt, keptBeside, 5},
        {"larger than the read limit",
         text(R"({"savedLevel": 9, "pad": ")" + std::string(70'000, 'a') + "\"}"), std::nullopt, keptBeside,
         5},
        {"numbers that grow when written", text(growing), 3, keptBeside, 5},
        {"large and indented", text(indentedLarge), 3, keptBeside, 5},
        {"a symbolic link to a save elsewhere",
         [this](const fs::path& file) {
             std::ofstream(folder / "elsewhere.json") << R"({"savedLevel": 6})";
             fs::create_symlink(folder / "elsewhere.json", file);
         },
         6, leftAlone, 6},
        {"a dangling symbolic link",
         [](const fs::path& file) { fs::create_symlink("/nonexistent/save", file); }, std::nullopt, leftAlone,
         5},
        {"a symbolic link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
         std::nullopt, leftAlone, 5},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }, std::nullopt, leftAlone, 5},
        {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, std::nullopt,
         leftAlone, 5},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.what);
        fs::remove_all(folder);
        fs::create_directory(folder);
        form.make(saveFile());
        const bool wasLink = fs::is_symlink(saveFile());
        const fs::file_type typeBefore = fs::symlink_status(saveFile()).type();
        std::string before;
        if (typeBefore == fs::file_type::regular) before = read(saveFile());

        FileStore store(folder);
        auto handle = store.open(saveName);
        EXPECT_EQ(handle->readNumber("savedLevel"), form.read);
        testing::internal::CaptureStderr();
        handle->writeNumber("savedLevel", 5);
        handle->flush();
        const std::string said = testing::internal::GetCapturedStderr();

        switch (form.kept) {
            case replaced:
            case keptBeside:
                EXPECT_TRUE(said.empty()) << said;
                EXPECT_FALSE(store.saveFailing());
                EXPECT_EQ(fs::symlink_status(saveFile()).type(), fs::file_type::regular)
                    << "never written through a link";
                EXPECT_EQ(savedLevelIn(folder), form.after);
                EXPECT_LE(fs::file_size(saveFile()), 64u) << read(saveFile()).substr(0, 80);
                EXPECT_EQ(fs::exists(folder / (saveName + ".json.corrupt")), form.kept == keptBeside);
                if (form.kept == keptBeside) {
                    EXPECT_EQ(read(folder / (saveName + ".json.corrupt")), before);
                }
                if (wasLink && fs::exists(folder / "elsewhere.json")) {
                    EXPECT_EQ(read(folder / "elsewhere.json"), R"({"savedLevel": 6})")
                        << "the link's target is untouched";
                }
                break;
            case leftAlone:
                EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
                EXPECT_NE(said.find("left as it is"), std::string::npos) << said;
                EXPECT_TRUE(store.saveFailing());
                EXPECT_EQ(fs::symlink_status(saveFile()).type(), typeBefore);
                EXPECT_EQ(handle->readNumber("savedLevel"), form.after)
                    << "the level stays with the running game";
                if (wasLink && fs::exists(folder / "elsewhere.json")) {
                    EXPECT_EQ(read(folder / "elsewhere.json"), R"({"savedLevel": 6})")
                        << "the link's target is untouched";
                }
                break;
        }
        const std::vector<std::string> left = namesIn(folder);
        EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const std::string& n) {
            return n.starts_with(".");
        })) << "no temporary left";
    }
}

// Run as root, a file of mode 000 can still be read; the player who meets it is no root, so neither is the
// check.
TEST_F(SaveStoreTest, AFileThePlayerMayNotReadIsNeverReplaced) {
    std::ofstream(saveFile()) << R"({"savedLevel": 30})";
    ASSERT_EQ(::chmod(saveFile().c_str(), 0), 0);
    const auto asPlayer = [this] {
        if (::geteuid() == 0) {
            const uid_t nobody = 65534;
            if (::chown(folder.c_str(), nobody, nobody) != 0 ||
                ::chown(saveFile().c_str(), nobody, nobody) != 0 || ::setgid(nobody) != 0 ||
                ::setuid(nobody) != 0)
                _exit(3);
        }
        FileStore store(folder);
        auto handle = store.open(saveName);
        if (handle->readNumber("savedLevel")) _exit(4);
        handle->writeNumber("savedLevel", 5);
        handle->flush();
        if (!store.saveFailing() || handle->readNumber("savedLevel") != 5.0) _exit(5);
        _exit(0);
    };
    EXPECT_EXIT(asPlayer(), testing::ExitedWithCode(0),
                "cannot save progress: .*cannot be read \\(Permission denied\\)");
    ASSERT_EQ(::chmod(saveFile().c_str(), 0600), 0);
    EXPECT_EQ(read(saveFile()), R"({"savedLevel": 30})");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{saveName + ".json"});
}

// Each step of a save made to fail as a disk does: the file keeps what it held, the level reached survives a
// trip to the menu, one line says so, and no temporary is left. Once the disk mends, the next save catches
// up.
TEST_F(SaveStoreTest, AFailingSaveStepKeepsTheFileAndTheLevelReached) {
    enum Step { create, shortWrite, write, syncFile, rename, syncFolder };
    const char* stepNames[] = {"temporary create", "write cut short", "write",
                               "file sync",        "rename",          "folder sync"};
    const int errors[] = {ENOSPC, EROFS, EACCES, EIO};
    for (const Step step : {create, shortWrite, write, syncFile, rename, syncFolder}) {
        for (const int error : errors) {
            SCOPED_TRACE(std::string(stepNames[step]) + " fails with " + std::strerror(error));
            fs::remove_all(folder);
            fs::create_directory(folder);
            std::ofstream(saveFile()) << "{\"savedLevel\": 4}\n";

            bool broken = true;
            SaveSteps steps = SaveSteps::system();
            const auto fail = [&broken, error](auto real) {
                return failWhile(std::move(real), broken, error);
            };
            if (step == create) steps.createTemporary = fail(SaveSteps::system().createTemporary);
            if (step == write) steps.write = fail(SaveSteps::system().write);
            if (step == shortWrite) {
                steps.write = [&broken, error, calls = 0](int fd, const void* bytes,
                                                          std::size_t size) mutable {
                    if (!broken) return ::write(fd, bytes, size);
                    if (calls++ > 0) return errno = error, ssize_t{-1};
                    return ::write(fd, bytes, size / 2);  // half, then the disk is full
                };
            }
            if (step == syncFile) steps.syncFile = fail(SaveSteps::system().syncFile);
            if (step == rename) steps.rename = fail(SaveSteps::system().rename);
            if (step == syncFolder) steps.syncFolder = fail(SaveSteps::system().syncFolder);

            FileStore store(folder, steps);
            std::vector<std::string> heard;
            store.setSaveFailedListener([&heard](const std::string& reason) { heard.push_back(reason); });
            MenuAndProgress game(store);
            game.progress.restoreProgress();
            ASSERT_EQ(game.state.levelNumberReached, 4);

            testing::internal::CaptureStderr();
            game.progress.recordLevelSolved(4);
            game.progress.restoreProgress();  // back to the menu
            game.progress.recordLevelSolved(2);
            const std::string said = testing::internal::GetCapturedStderr();

            EXPECT_EQ(game.state.levelNumberReached, 5);
            EXPECT_EQ(game.stage.at("levelMenuText").text(), "5");
            EXPECT_TRUE(store.saveFailing());
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find(std::strerror(error)), std::string::npos) << said;
            EXPECT_EQ(heard.size(), 1u);
            // After a failed folder sync the new file is in place but may not survive a power cut; either way
            // the file is whole.
            EXPECT_EQ(read(saveFile()),
                      step == syncFolder ? "{\"savedLevel\": 5}\n" : "{\"savedLevel\": 4}\n");
            EXPECT_EQ(namesIn(folder), std::vector<std::string>{saveName + ".json"}) << "no temporary left";

            broken = false;
            game.progress.recordLevelSolved(5);
            EXPECT_FALSE(store.saveFailing());
            EXPECT_EQ(read(saveFile()), "{\"savedLevel\": 6}\n");
        }
    }
}

TEST_F(SaveStoreTest, OnADiskThatIsFullTheFileAndTheLevelReachedStay) {
    const SmallDisk disk(folder / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const fs::path dataDir = disk.path() / "pictolock";
    fs::create_directory(dataDir);
    std::ofstream(dataDir / (saveName + ".json")) << "{\"savedLevel\": 4}\n";
    FileStore store(dataDir);
    MenuAndProgress game(store);
    game.progress.restoreProgress();
    disk.fill(disk.path() / "everything-else");

    testing::internal::CaptureStderr();
    game.progress.recordLevelSolved(4);
    game.progress.restoreProgress();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(std::strerror(ENOSPC)), std::string::npos) << said;
    EXPECT_EQ(game.state.levelNumberReached, 5) << "the menu trip keeps the level";
    EXPECT_EQ(read(dataDir / (saveName + ".json")), "{\"savedLevel\": 4}\n");
    EXPECT_EQ(namesIn(dataDir), std::vector<std::string>{saveName + ".json"}) << "no temporary left";

    fs::remove(disk.path() / "everything-else");
    game.progress.recordLevelSolved(5);
    EXPECT_EQ(read(dataDir / (saveName + ".json")), "{\"savedLevel\": 6}\n");
}

TEST_F(SaveStoreTest, AGameWaitingOnLevelOneNeverLowersWhatAnotherGameSaved) {
    FileStore firstStore(folder), secondStore(folder);
    MenuAndProgress waiting(firstStore), playing(secondStore);
    waiting.progress.restoreProgress();
    playing.progress.restoreProgress();
    for (int level = 1; level <= 32; ++level) playing.progress.recordLevelSolved(level);
    EXPECT_EQ(savedLevelIn(folder), 33.0);

    waiting.state.levelNumberReached = 1;  // the start button on a first run
    waiting.progress.recordLevelSolved(1);
    EXPECT_EQ(savedLevelIn(folder), 33.0) << "the waiting game's 2 does not land over 33";
    waiting.progress.restoreProgress();
    EXPECT_EQ(waiting.state.levelNumberReached, 33);
}

// Another program holds the save lock (as `flock -x .save-lock sleep 300` would): a right code returns at
// once, the save waits on a worker, fails once with one line, and the level stays for the run; once the lock
// is free the next save catches up.
TEST_F(SaveStoreTest, ALockHeldElsewhereNeverHoldsTheLoopAndTheLevelStaysForTheRun) {
    frontend::LoopQueue loop;
    FileStore store(folder);
    store.saveOffLoop(loop);
    std::vector<std::string> heard;
    store.setSaveFailedListener([&heard](const std::string& reason) { heard.push_back(reason); });
    MenuAndProgress game(store);
    game.progress.restoreProgress();
    game.state.levelNumberReached = 1;

    const int held = ::open((folder / ".save-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    testing::internal::CaptureStderr();
    game.progress.recordLevelSolved(1);
    // Back on the loop at once: the save is still waiting for the lock.
    EXPECT_EQ(loop.jobsInFlight(), 1u);
    EXPECT_FALSE(fs::exists(saveFile()));
    game.progress.restoreProgress();
    EXPECT_EQ(game.state.levelNumberReached, 2) << "the level is there while the save waits";

    loop.waitForJobs();
    EXPECT_TRUE(heard.empty()) << "the listener hears on the loop's turn, not on the worker";
    loop.runPosted();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find(".save-lock has been held elsewhere"), std::string::npos) << heard[0];
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(store.saveFailing());
    game.progress.restoreProgress();
    EXPECT_EQ(game.state.levelNumberReached, 2) << "the level is kept for the run";

    ::close(held);
    game.progress.recordLevelSolved(2);
    loop.waitForJobs();
    loop.runPosted();
    EXPECT_EQ(read(saveFile()), "{\"savedLevel\": 3}\n");
    EXPECT_FALSE(store.saveFailing());
    EXPECT_EQ(heard.size(), 1u);
}

// A save handed off as the game ends still lands: the store waits for it.
TEST_F(SaveStoreTest, ASaveHandedOffAsTheGameEndsStillReachesTheDisk) {
    frontend::LoopQueue loop;
    {
        FileStore store(folder);
        store.saveOffLoop(loop);
        auto handle = store.open(saveName);
        for (int level = 2; level <= 6; ++level) {
            handle->writeNumber("savedLevel", level);
            handle->flush();  // one save at a time; the later levels go along with the next
        }
    }
    EXPECT_EQ(read(saveFile()), "{\"savedLevel\": 6}\n");
}

TEST_F(SaveStoreTest, TemporariesLeftByAKilledSaveGoAtTheNextStartAndNothingElseDoes) {
    const std::vector<std::string> left = {"." + saveName + ".json.Ab12Cd", ".progress.json.000000"};
    const std::vector<std::string> others = {saveName + ".json", ".notes.txt", ".x.json.toolong1",
                                             "analytics.jsonl"};
    for (const std::string& name : left) std::ofstream(folder / name) << "{\"savedLev";
    for (const std::string& name : others) std::ofstream(folder / name) << "{}";
    fs::create_directory(folder / ("." + saveName + ".json.Folder"));

    // A second game in the middle of a save holds the lock; the start waits for it rather than take its
    // temporary.
    const int held = ::open((folder / ".save-lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::thread release([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(held);
    });
    const auto started = std::chrono::steady_clock::now();
    FileStore store(folder);
    const auto waited = std::chrono::steady_clock::now() - started;
    release.join();
    EXPECT_GE(waited, std::chrono::milliseconds(90));

    std::vector<std::string> expected = others;
    expected.push_back("." + saveName + ".json.Folder");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder), expected);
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

TEST_F(SaveStoreTest, AStoreThatCannotBeWrittenLeavesTheGameRunningAndSaysWhyOnce) {
    std::ofstream(folder / "a-file") << "not a folder";
    fs::create_directory(folder / "blocked.json");  // a folder where the file should go
    struct Case {
        fs::path dataDir;
        const char* name;
        std::string why;
    };
    const Case cases[] = {
        {folder / "a-file" / "data", "progress", (folder / "a-file").string() + " is not a folder"},
        {folder / "a-file", "progress", (folder / "a-file").string() + " is not a folder"},
        {folder, "blocked", "blocked.json is not a regular file"},
    };
    for (const Case& c : cases) {
        FileStore store(c.dataDir);
        auto handle = store.open(c.name);
        testing::internal::CaptureStderr();
        handle->writeNumber("savedLevel", 3);
        handle->flush();
        store.open(c.name)->flush();  // saving again, still refused: said once is enough
        handle->writeNumber("savedLevel", 4);
        handle->flush();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(c.why), std::string::npos) << said;
        EXPECT_EQ(store.open(c.name)->readNumber("savedLevel"), 4.0)
            << "the unsaved value still counts for this run";
    }
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"a-file", "blocked.json"}))
        << "no temporary left behind";
}

TEST(SaveFileForm, WhatTheGameWritesIsOneLineItReadsBackWhole) {
    const std::map<std::string, double, std::less<>> numbers = {
        {"savedLevel", 33}, {"half", 0.5}, {"tiny", 1e-300}, {"say \"hi\"\n", -2}};
    const std::string text = canonicalSaveText(numbers);
    EXPECT_EQ(text, "{\"half\": 0.5, \"savedLevel\": 33, \"say \\\"hi\\\"\\n\": -2, \"tiny\": 1e-300}\n");
    const SaveFileContents back = parseSaveFile(text);
    EXPECT_TRUE(back.wellFormed);
    EXPECT_EQ(back.numbers, numbers);
}

}  // namespace
}  // namespace pictolock::desktop
