// The asset loader: every file into the store off the loop, a bar that rises to its end, one completion.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "desktop/asset_loader.h"

namespace pictolock::desktop {
namespace {

namespace fs = std::filesystem;

struct Report {
    bool complete;
    std::uint64_t loaded;
    std::uint64_t total;
};

class RecordingListener : public LoadingListener {
public:
    void loadProgress(std::uint64_t bytesLoaded, std::uint64_t bytesTotal) override {
        reports.push_back({false, bytesLoaded, bytesTotal});
        if (reports.size() == handOverAfter) loader->setListener(next);
    }
    void loadComplete() override { reports.push_back({true, 0, 0}); }

    std::vector<Report> reports;
    // After this many reports the listener hands the loader over to `next` (nullptr detaches).
    std::size_t handOverAfter = 0;
    AssetLoader* loader = nullptr;
    LoadingListener* next = nullptr;
};

// A fresh asset folder for each test, and a loader over it whose loop the test turns by hand.
class AssetLoaderTest : public testing::Test {
protected:
    static fs::path freshFolder() {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        const fs::path dir =
            fs::path(testing::TempDir()) / ("pictolock-assets-" + std::to_string(getpid()) + "-" + test);
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }
    void TearDown() override { fs::remove_all(dir_); }

    void addFile(const std::string& relativePath, std::size_t size) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7 + relativePath.size()) % 251);
        fs::create_directories((dir_ / relativePath).parent_path());
        std::ofstream(dir_ / relativePath, std::ios::binary) << bytes;
        files_[relativePath] = bytes;
    }

    // Lets the worker finish, then runs whatever it posted, and whatever that posted in turn.
    void loadAll(LoadingListener* listener) {
        loader_.setListener(listener);
        loader_.start();
        queue_.waitForJobs();
        while (queue_.runPosted()) {
        }
    }

    fs::path dir_ = freshFolder();
    std::map<std::string, std::string> files_;
    AssetStore assets_{dir_};
    LoopQueue queue_;
    AssetLoader loader_{assets_, queue_};
};

// The progress reports, checked to rise to the total and to be followed by exactly one completion.
void expectRisesToTheEnd(const std::vector<Report>& reports, std::uint64_t total) {
    ASSERT_GE(reports.size(), 2u);
    EXPECT_TRUE(reports.back().complete) << "the completion comes last";
    std::uint64_t last = 0;
    for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
        ASSERT_FALSE(reports[i].complete) << "one completion, at the end";
        EXPECT_EQ(reports[i].total, total);
        EXPECT_GE(reports[i].loaded, last) << "report " << i << " goes back";
        last = reports[i].loaded;
    }
    EXPECT_EQ(last, total) << "the bar reaches its end";
}

TEST_F(AssetLoaderTest, EveryFileReachesTheStoreWhileTheBarRisesToItsEnd) {
    // Files of several chunks, one that ends on a chunk boundary, a tiny one and an empty one, in folders.
    const std::vector<std::pair<std::string, std::size_t>> layout = {
        {"big.bin", 200'000},
        {"sub/deeper/picture.svg", 2 * AssetLoader::chunkBytes},
        {"sub/sound.wav", 30'000},
        {"sub/empty", 0},
        {"tiny.txt", 1}};
    std::uint64_t total = 0;
    std::size_t chunks = 0;
    for (const auto& [path, size] : layout) {
        addFile(path, size);
        total += size;
        chunks += (size + AssetLoader::chunkBytes - 1) / AssetLoader::chunkBytes;
    }

    RecordingListener listener;
    loader_.setListener(&listener);
    loader_.start();
    queue_.waitForJobs();
    EXPECT_TRUE(listener.reports.empty()) << "reports wait for the loop";
    while (queue_.runPosted()) {
    }

    expectRisesToTheEnd(listener.reports, total);
    const std::size_t progressReports = listener.reports.size() - 1;
    EXPECT_GE(progressReports, layout.size()) << "at least one report a file";
    EXPECT_LE(progressReports, chunks + 1) << "at most one a chunk (and one for the empty file)";

    // The store answers from memory now: the folder can go.
    fs::remove_all(dir_);
    for (const auto& [path, bytes] : files_) EXPECT_EQ(assets_.bytes(path), bytes) << path;
}

TEST_F(AssetLoaderTest, StartedWhileTheWindowIsMadeItsReportsWaitForTheLoadingScreen) {
    // The launch starts the reading before the loading screen listens, and the loop starts it again.
    addFile("one.bin", 3 * AssetLoader::chunkBytes);
    addFile("two.bin", 10);
    loader_.start();
    queue_.waitForJobs();

    RecordingListener listener;
    loadAll(&listener);

    expectRisesToTheEnd(listener.reports, 3 * AssetLoader::chunkBytes + 10);  // read once: one completion
    fs::remove_all(dir_);
    for (const auto& [path, bytes] : files_) EXPECT_EQ(assets_.bytes(path), bytes) << path;
}

TEST_F(AssetLoaderTest, SmallFilesKeepNoSpareRoomFromTheirReading) {
    // Read a chunk at a time, two hundred small files must not each keep a chunk's room for the whole run.
    std::size_t total = 0;
    for (int i = 0; i < 200; ++i) {
        addFile("art/piece-" + std::to_string(i) + ".svg", 900 + i);
        total += 900 + i;
    }
    loadAll(nullptr);
    EXPECT_LT(assets_.memoryHeld(), total + 200 * 64) << "held for " << total << " bytes of files";
}

TEST_F(AssetLoaderTest, AFileThatCannotBeReadIsLeftOutButCountedAsRead) {
    // A write-only kernel attribute: a regular file with a size that not even root may read.
    const fs::path writeOnly = "/sys/bus/cpu/uevent";
    std::FILE* probe = std::fopen(writeOnly.c_str(), "rb");
    const bool readable = probe != nullptr;
    if (probe) std::fclose(probe);
    if (!fs::is_regular_file(writeOnly) || readable) GTEST_SKIP() << "no unreadable file to be had here";
    addFile("a.bin", 1000);
    fs::create_symlink(writeOnly, dir_ / "b-unreadable");
    addFile("c.bin", 2000);

    RecordingListener listener;
    loadAll(&listener);

    expectRisesToTheEnd(listener.reports, 3000 + fs::file_size(writeOnly));
    fs::remove_all(dir_);
    EXPECT_EQ(assets_.bytes("a.bin"), files_["a.bin"]);
    EXPECT_EQ(assets_.bytes("c.bin"), files_["c.bin"]);
    EXPECT_EQ(assets_.bytes("b-unreadable"), std::nullopt);
}

TEST_F(AssetLoaderTest, AFileHoldingMoreThanItsListedSizeIsReadWholeWhileTheBarStopsAtItsEnd) {
    // As a file that has grown since the folder was listed: the kernel lists its own files as empty.
    addFile("a.bin", 1000);
    fs::create_symlink("/proc/self/status", dir_ / "b-status");

    RecordingListener listener;
    loadAll(&listener);

    expectRisesToTheEnd(listener.reports, 1000);
    fs::remove_all(dir_);  // what the store answers now, it holds
    const auto status = assets_.bytes("b-status");
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->starts_with("Name:")) << *status;
    EXPECT_NE(status->find("\nVmRSS:"), std::string::npos)
        << "read to its end, a line at a time from the start";
}

TEST_F(AssetLoaderTest, AnEmptyOrMissingFolderGivesOnlyTheCompletion) {
    for (const bool missing : {false, true}) {
        if (missing) fs::remove_all(dir_);
        RecordingListener listener;
        AssetLoader loader(assets_, queue_);  // a loader reads its folder once
        loader.setListener(&listener);
        loader.start();
        queue_.waitForJobs();
        while (queue_.runPosted()) {
        }
        ASSERT_EQ(listener.reports.size(), 1u) << (missing ? "missing" : "empty");
        EXPECT_TRUE(listener.reports[0].complete);
    }
}

TEST_F(AssetLoaderTest, AReportReachesTheListenerOfTheMomentAndNoneAfterDetaching) {
    addFile("one.bin", 3 * AssetLoader::chunkBytes);
    addFile("two.bin", 10);

    // The first listener hands over to the second after its first report, and the second detaches after
    // its own first, while every report is already waiting on the loop.
    RecordingListener first, second;
    first.loader = second.loader = &loader_;
    first.handOverAfter = 1;
    first.next = &second;
    second.handOverAfter = 1;
    loadAll(&first);

    ASSERT_EQ(first.reports.size(), 1u);
    ASSERT_EQ(second.reports.size(), 1u)
        << "the rest, the completion too, came with no listener and was dropped";
    EXPECT_FALSE(second.reports[0].complete);
    EXPECT_LT(first.reports[0].loaded, second.reports[0].loaded);
}

}  // namespace
}  // namespace pictolock::desktop
