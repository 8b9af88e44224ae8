// The real game killed mid-play and two games racing on one folder: the save is whole and never goes back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop/temp_folder.h"

extern char** environ;

namespace pictolock::desktop {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A running copy of the game, playing a script headless with its output thrown away.
class Game {
public:
    Game(const fs::path& dataDir, const fs::path& script) {
        // The shot at the end of a whole playthrough lands in the build's shots folder.
        std::vector<std::string> args = {
            PICTOLOCK_BINARY, "--data-dir",    dataDir.string(), "--settings",       PICTOLOCK_TEST_SETTINGS,
            "--script",       script.string(), "--shots",        PICTOLOCK_SHOTS_DIR};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) pid_ = -1;
    }
    ~Game() {
        if (pid_ > 0) kill();
    }
    bool started() const { return pid_ > 0 || status_ >= -1; }
    void kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        wait();
    }
    // The exit status, or -1 when it ended by a signal.
    int wait() {
        if (pid_ > 0) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            ended(status);
        }
        return status_;
    }
    bool running() {
        int status = 0;
        if (pid_ <= 0) return false;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
        ended(status);
        return false;
    }

private:
    void ended(int status) {
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid_ = -1;
    int status_ = -2;  // -2 while it runs
};

class SaveUnderFire : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        fs::create_directories(PICTOLOCK_SHOTS_DIR);
        std::FILE* writer = ::popen(PICTOLOCK_PLAYTHROUGH_SCRIPT_WRITER, "r");
        ASSERT_NE(writer, nullptr);
        std::string whole;
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, writer)) > 0;)
            whole.append(chunk, got);
        ASSERT_EQ(::pclose(writer), 0);
        // The script of every level, cut so that it can start at any level: the menu's start button opens the
        // highest level reached, so a game with progress k plays on from level k.
        const std::size_t first = whole.find("expect screen L1\n");
        const std::size_t end = whole.find("expect screen TheEnd\n");
        ASSERT_NE(first, std::string::npos);
        ASSERT_NE(end, std::string::npos);
        const std::string header = whole.substr(0, first);
        std::string tail = whole.substr(end);
        // No shot at the end: a picture takes longer to write than the game takes to save.
        const std::size_t shot = tail.find("shot ");
        if (shot != std::string::npos) tail.erase(shot, tail.find('\n', shot) + 1 - shot);
        for (int level = 1; level <= 33; ++level) {
            const std::size_t from = whole.find("expect screen L" + std::to_string(level) + "\n");
            ASSERT_NE(from, std::string::npos);
            std::ofstream(scriptFrom(level)) << header << whole.substr(from, end - from) << tail;
        }
        // For the races: down to level 1 whatever the other game saved, then every level.
        std::string lefts;
        for (int i = 1; i < 33; ++i) lefts += "key Left\n";
        std::string fromTheStart = whole;
        fromTheStart.insert(fromTheStart.find("key Return\n"), lefts);
        std::ofstream(folder / "every-level.script") << fromTheStart;
        std::ofstream(folder / "quit.script") << "quit\n";
    }

    fs::path scriptFrom(int level) const {
        return folder / ("from-level-" + std::to_string(level) + ".script");
    }

    // When, in microseconds after its start, a whole game from level 1 first saved and when it saved 33.
    struct Timing {
        long long firstSave = 0, lastSave = 0;
    };
    Timing timeSaves(const fs::path& dataDir) {
        Timing timing;
        const auto started = Clock::now();
        Game game(dataDir, scriptFrom(1));
        EXPECT_TRUE(game.started());
        for (int level = 0; level < 33 && game.running();) {
            level = savedLevel(dataDir);
            const long long now =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
            if (level > 0 && timing.firstSave == 0) timing.firstSave = now;
            if (level == 33) timing.lastSave = now;
        }
        EXPECT_EQ(game.wait(), 0);
        return timing;
    }

    // The level the file holds, 0 when there is none; fails the test for a file that is not whole and the
    // game's.
    static int savedLevel(const fs::path& dataDir) {
        const fs::path file = dataDir / "savedLevelSharedObject.json";
        std::error_code error;
        if (!fs::exists(file, error)) return 0;
        const std::string text = read(file);
        std::smatch match;
        if (!std::regex_match(text, match, std::regex(R"(\{"savedLevel": ([0-9]+)\}\n)"))) {
            ADD_FAILURE() << "not the game's form: \"" << text << "\"";
            return -1;
        }
        const int level = std::stoi(match[1]);
        EXPECT_TRUE(level >= 2 && level <= 33) << level;
        return level;
    }

    // Whether every line of the analytics log is a whole record: a kill between two writes leaves no
    // fragment.
    static bool logLinesWhole(const fs::path& dataDir) {
        const std::string log = read(dataDir / "analytics.jsonl");
        if (log.empty()) return true;
        if (log.back() != '\n') return false;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with('{') || !line.ends_with('}')) return false;
        }
        return true;
    }

    static int temporariesIn(const fs::path& dataDir) {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(dataDir))
            count += entry.path().filename().string().starts_with(".savedLevelSharedObject.json.");
        return count;
    }
};

TEST_F(SaveUnderFire, AGameKilledAtAnyMomentLeavesAWholeSaveThatNeverGoesBack) {
    const fs::path dataDir = folder / "data";
    // When the saves come here, so that the kills fall all over the play that saves; the first game warms the
    // caches.
    timeSaves(dataDir);
    fs::remove_all(dataDir);
    const Timing timing = timeSaves(dataDir);
    ASSERT_EQ(savedLevel(dataDir), 33);
    ASSERT_GT(timing.lastSave, timing.firstSave);
    fs::remove_all(dataDir);
    const long long start = timing.firstSave, play = timing.lastSave - timing.firstSave;

    // ctest runs the kills in two halves side by side, each with a seed of its own.
    const char* wanted = std::getenv("PICTOLOCK_KILLS");
    const char* seed = std::getenv("PICTOLOCK_KILL_SEED");
    const int kills = wanted ? std::atoi(wanted) : 300;
    std::mt19937 random(seed ? static_cast<unsigned>(std::atoi(seed)) : 20261224u);
    int last = 0, rises = 0, leftTemporaries = 0, finished = 0, wholeGames = 0;
    double pace = 1.0;
    for (int round = 0; round < kills && !HasFailure(); ++round) {
        if (last == 33) {  // the end reached: start over, so the kills keep landing among saves
            fs::remove_all(dataDir);
            last = 0;
            ++wholeGames;
        }
        const int from = std::max(last, 1);
        const long long lastSave = start + play * (33 - from) / 32;
        Game game(dataDir, scriptFrom(from));
        ASSERT_TRUE(game.started());
        const auto delay =
            std::uniform_int_distribution<long long>(start * 8 / 10, lastSave * 11 / 10)(random);
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(delay * pace)));
        if (game.running())
            game.kill();
        else
            ++finished;
        const int level = savedLevel(dataDir);
        // A busy machine runs the game slower or faster than it did when timed: keep the kills among the
        // saves.
        if (level == 33) pace *= 0.95;
        if (level == last) pace *= 1.05;
        EXPECT_GE(level, last) << "after kill " << round;
        rises += level > last;
        last = std::max(last, level);
        if (fs::exists(dataDir)) leftTemporaries += temporariesIn(dataDir);
        EXPECT_TRUE(logLinesWhole(dataDir)) << "after kill " << round;
    }
    // The next start clears what the killed saves left.
    Game after(dataDir, folder / "quit.script");
    EXPECT_EQ(after.wait(), 0);
    ASSERT_TRUE(fs::exists(dataDir));
    EXPECT_EQ(temporariesIn(dataDir), 0);
    std::printf(
        "%d kills (the first save %.0f ms after the start, 33 levels in %.0f ms): the level rose before %d "
        "of them, %d left a "
        "temporary, %d games ended first, %d times the end was reached (kills at %.2f of the timed pace at "
        "the end)\n",
        kills, start / 1000.0, play / 1000.0, rises, leftTemporaries, finished, wholeGames, pace);
}

TEST_F(SaveUnderFire, TwoGamesOnOneFolderNeverLowerTheSavedLevel) {
    std::mt19937 random(33);
    constexpr int races = 8;
    int looks = 0;
    for (int race = 0; race < races && !HasFailure(); ++race) {
        const fs::path dataDir = folder / ("race-" + std::to_string(race));
        Game first(dataDir, folder / "every-level.script");
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(0, 60)(random)));
        Game second(dataDir, folder / "every-level.script");
        ASSERT_TRUE(first.started() && second.started());
        int last = 0;
        bool firstRuns = true, secondRuns = true;
        while ((firstRuns || secondRuns) && !HasFailure()) {
            const int level = savedLevel(dataDir);
            ++looks;
            EXPECT_GE(level, last) << "race " << race;
            last = std::max(last, level);
            firstRuns = firstRuns && first.running();
            secondRuns = secondRuns && second.running();
        }
        EXPECT_EQ(first.wait(), 0) << "race " << race;
        EXPECT_EQ(second.wait(), 0) << "race " << race;
        EXPECT_EQ(savedLevel(dataDir), 33) << "race " << race;
        EXPECT_TRUE(logLinesWhole(dataDir)) << "two games appending, race " << race;
    }
    std::printf("%d races of two whole games, the save file read %d times while they ran\n", races, looks);
}

}  // namespace
}  // namespace pictolock::desktop
