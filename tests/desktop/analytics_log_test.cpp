// The analytics log: one JSON line per report, in order, escaped, into a folder made when needed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/analytics_log.h"
#include "tests/desktop/small_disk.h"
#include "tests/desktop/temp_folder.h"

namespace pictolock::desktop {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class AnalyticsLogTest : public TempFolderTest {
protected:
    static std::vector<std::string> lines(const fs::path& file) {
        std::ifstream in(file);
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);) all.push_back(line);
        return all;
    }

    static std::string fixedTime() { return "2026-12-23T10:00:00Z"; }
};

TEST_F(AnalyticsLogTest, ReportsBecomeLinesInTheOrderMadeEvenAfterTheLogIsGone) {
    const fs::path file = folder / "not" / "yet" / "analytics.jsonl";
    std::vector<json> expected;
    {
        AnalyticsLog log(file, fixedTime);
        log.trackScreenView("Loading");
        expected.push_back({{"time", fixedTime()}, {"tid", ""}, {"type", "screenview"}, {"name", "Loading"}});
        log.createTracker("PL-pictolock-1");
        for (int i = 0; i < 300; ++i) {
            const std::string level = "Level " + std::to_string(i);
            log.trackScreenView(level);
            log.trackEvent("uiEvents", "click", "Button " + level);
            expected.push_back(
                {{"time", fixedTime()}, {"tid", "PL-pictolock-1"}, {"type", "screenview"}, {"name", level}});
            expected.push_back({{"time", fixedTime()},
                                {"tid", "PL-pictolock-1"},
                                {"type", "event"},
                                {"category", "uiEvents"},
                                {"action", "click"},
                                {"label", "Button " + level}});
        }
    }  // no drain: the log writes everything before it goes
    std::vector<json> written;
    for (const std::string& line : lines(file)) written.push_back(json::parse(line));
    EXPECT_EQ(written, expected);

    AnalyticsLog again(file, fixedTime);
    again.trackEvent("uiEvents", "click", "Button GetFullVersion");
    again.drain();
    const std::vector<std::string> appended = lines(file);
    ASSERT_EQ(appended.size(), expected.size() + 1) << "a new run appends";
    EXPECT_EQ(json::parse(appended.back())["label"], "Button GetFullVersion");
}

TEST_F(AnalyticsLogTest, AnyTextStaysOneLineOfJson) {
    const fs::path file = folder / "analytics.jsonl";
    AnalyticsLog log(file, fixedTime);
    log.createTracker("tid \"quoted\"");
    const std::string names[] = {"say \"hi\"", "back\\slash",   "two\nlines\r\n",
                                 "tab\there",  "Жёлтый ключ 🔑", std::string("nul\0byte", 8)};
    for (const std::string& name : names) log.trackScreenView(name);
    log.trackEvent("bad \xff utf-8", "", "\x01");
    log.drain();

    const std::vector<std::string> written = lines(file);
    ASSERT_EQ(written.size(), std::size(names) + 1);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const json record = json::parse(written[i]);
        EXPECT_EQ(record["name"], names[i]);
        EXPECT_EQ(record["tid"], "tid \"quoted\"");
    }
    const json last = json::parse(written.back());
    EXPECT_EQ(last["category"], "bad \xEF\xBF\xBD utf-8")
        << "a broken byte becomes the replacement character";
    EXPECT_EQ(last["label"], "\x01");
}

TEST_F(AnalyticsLogTest, AFileThatCannotBeWrittenDropsItsLinesQuietly) {
    std::ofstream(folder / "a-file") << "not a folder";
    AnalyticsLog log(folder / "a-file" / "analytics.jsonl", fixedTime);
    log.trackScreenView("Main Menu");
    log.drain();
    log.trackEvent("uiEvents", "click", "Button Play");
    log.drain();
    EXPECT_TRUE(fs::is_regular_file(folder / "a-file"));
}

TEST_F(AnalyticsLogTest, ALogThatIsALinkAFifoOrAFolderIsNeverWrittenAndSaysSoOnce) {
    std::ofstream(folder / "outside.txt") << "the player's own file\n";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* says;
    };
    const Case cases[] = {
        {"a link out of the data folder",
         [this](const fs::path& file) { fs::create_symlink(folder / "outside.txt", file); },
         "is a symbolic link"},
        {"a FIFO nobody reads", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "is not a regular file"},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }, "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = folder / "analytics.jsonl";
        fs::remove_all(file);
        c.make(file);
        testing::internal::CaptureStderr();
        {
            AnalyticsLog log(file, fixedTime);
            log.trackScreenView("Main Menu");
            log.drain();
            log.trackScreenView("Level 1");
        }  // going, the log neither hangs nor writes
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
    EXPECT_EQ(lines(folder / "outside.txt"), std::vector<std::string>{"the player's own file"});
}

TEST_F(AnalyticsLogTest, PastItsSizeTheLogStartsAfreshKeepingOneOlderLog) {
    const fs::path file = folder / "analytics.jsonl";
    const auto play = [&](int reports) {
        AnalyticsLog log(file, fixedTime, 1000);
        for (int i = 0; i < reports; ++i) {
            log.trackScreenView("Level " + std::to_string(i));
            log.drain();  // one batch a report, as when the player taps along
        }
    };
    play(30);  // about 80 bytes a line: the log turns over twice
    ASSERT_TRUE(fs::exists(file.string() + ".1"));
    EXPECT_FALSE(fs::exists(file.string() + ".2"));
    EXPECT_LE(fs::file_size(file.string() + ".1"), 1000u + 100u);
    EXPECT_LE(fs::file_size(file), 1000u + 100u);
    const std::vector<std::string> newest = lines(file);
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(json::parse(newest.back())["name"], "Level 29");
    for (const fs::path& log : {file, fs::path(file.string() + ".1")}) {
        for (const std::string& line : lines(log)) EXPECT_TRUE(json::accept(line)) << line;
    }
}

// Eight games on one data folder, started together on a log past its size, each turning it over with a slow
// rename: the older log is kept whole and every game's line lands in the new one.
TEST_F(AnalyticsLogTest, GamesTurningTheLogOverAtOnceKeepTheOlderLogWhole) {
    const fs::path file = folder / "analytics.jsonl";
    const fs::path older = file.string() + ".1";
    constexpr int games = 8;
    constexpr std::uint64_t rotateAt = 64 * 1024;
    std::string full;
    while (full.size() < rotateAt)
        full += R"({"type": "screenview", "name": "Level 1"})"
                "\n";
    const auto slowRename = [](const char* from, const char* to) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a slow disk, or a busy machine
        return ::rename(from, to);
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove(older);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << full;
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> children;
        for (int game = 0; game < games; ++game) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(start[1]);
                char go = 0;
                [[maybe_unused]] const ssize_t got = ::read(start[0], &go, 1);  // all start together
                {
                    AnalyticsLog log(file, fixedTime, rotateAt, slowRename);
                    log.trackScreenView("Game " + std::to_string(game));
                }
                ::_exit(0);
            }
            children.push_back(child);
        }
        ::close(start[0]);
        ::close(start[1]);  // every game starts now
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::ifstream in(older, std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept.size(), full.size());
        EXPECT_TRUE(kept == full) << "the older log was replaced";
        std::vector<std::string> names;
        for (const std::string& line : lines(file)) names.push_back(json::parse(line)["name"]);
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected;
        for (int game = 0; game < games; ++game) expected.push_back("Game " + std::to_string(game));
        EXPECT_EQ(names, expected);
    }
}

// A disk that fills up in the middle of a line: here the file may grow no more (the real ENOSPC/EFBIG a full
// disk or a quota gives, with the write cut short).
TEST_F(AnalyticsLogTest, ALineCutShortByAFullDiskLeavesNoBrokenLineBehind) {
    const fs::path file = folder / "analytics.jsonl";
    std::ofstream(file) << "{\"type\": \"screenview\", \"name\": \"from an earlier run\"}\n";
    const auto before = static_cast<rlim_t>(fs::file_size(file));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    {
        AnalyticsLog log(file, fixedTime);
        rlimit full = old;
        full.rlim_cur = before + 30;  // room for part of the next line only
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        log.trackScreenView("Level 1");
        log.drain();
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    }
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(fs::file_size(file), before) << "the fragment was taken back";

    // The same on a disk that is really full: the log's last page has room for part of a line only.
    if (const SmallDisk disk(folder / "disk"); disk.mounted()) {
        const fs::path small = disk.path() / "analytics.jsonl";
        std::ofstream(small) << std::string(4096 - 31, ' ') << "\n";
        disk.fill(disk.path() / "everything-else");
        {
            AnalyticsLog log(small, fixedTime);
            log.trackScreenView("Level 1");
        }
        EXPECT_EQ(fs::file_size(small), 4096u - 30u) << "the fragment was taken back";
    }

    // An earlier run that was cut off mid-line (as by a power cut): the next line starts on a line of its
    // own.
    std::ofstream(file, std::ios::app) << "{\"type\": \"scr";
    {
        AnalyticsLog log(file, fixedTime);
        log.trackScreenView("Level 2");
    }
    const std::vector<std::string> written = lines(file);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[1], "{\"type\": \"scr");
    EXPECT_EQ(json::parse(written[2])["name"], "Level 2");
}

TEST(AnalyticsClock, TheTimeIsTheSystemClockInUtcToTheSecond) {
    const std::time_t before = std::time(nullptr);
    const std::string now = utcNowIso8601();
    const std::time_t after = std::time(nullptr);
    ASSERT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << now;
    std::tm parsed{};
    ASSERT_NE(strptime(now.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parsed), nullptr);
    const std::time_t back = timegm(&parsed);
    EXPECT_GE(back, before);
    EXPECT_LE(back, after);
}

}  // namespace
}  // namespace pictolock::desktop
