// The analytics log: one JSON line per report, in order, escaped, into a folder made when needed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/analytics_log.h"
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
