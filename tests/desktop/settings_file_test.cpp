// The settings file: what it may set, what it leaves at the defaults, and the file and line of each refusal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/settings_file.h"
#include "tests/desktop/temp_folder.h"

namespace pictolock::desktop {
namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public TempFolderTest {
protected:
    fs::path write(const std::string& text) {
        const fs::path file = folder / "settings.toml";
        std::ofstream(file) << text;
        return file;
    }
};

TEST_F(SettingsFileTest, AFileSetsWhatItNamesAndTheRestKeepTheirDefaults) {
    const fs::path file = write(
        "# Our test build's settings, caf\u00e9 edition\n"
        "trackingId = \"PL-test-7 \u2615\"\n"
        "moreGamesUrl = \"HTTPS://games.example/more?from=pictolock\"\n"
        "analytics = false\n"
        "adUnitId = \"\"\"caf\\\n    \u00e9 \\\"latte\\\"\"\"\"\n");
    const auto read = readSettingsFile(file, true);
    ASSERT_TRUE(std::holds_alternative<DesktopSettings>(read)) << std::get<SettingsError>(read).message();
    const DesktopSettings& settings = std::get<DesktopSettings>(read);
    EXPECT_EQ(settings.game.trackingId, "PL-test-7 \u2615");
    EXPECT_EQ(settings.game.moreGamesUrl, "HTTPS://games.example/more?from=pictolock");
    EXPECT_FALSE(settings.analytics);
    const Settings defaults = defaultSettings();
    EXPECT_EQ(settings.game.adUnitId, "caf\u00e9 \"latte\"");
    EXPECT_EQ(settings.game.fullEditionUrl, defaults.fullEditionUrl);
    EXPECT_EQ(settings.game.vkontaktePageUrl, defaults.vkontaktePageUrl);
}

TEST_F(SettingsFileTest, AMissingFileGivesTheDefaultsUnlessThePlayerNamedIt) {
    const fs::path missing = folder / "none.toml";
    const auto quiet = readSettingsFile(missing, false);
    ASSERT_TRUE(std::holds_alternative<DesktopSettings>(quiet));
    EXPECT_EQ(std::get<DesktopSettings>(quiet).game.trackingId, defaultSettings().trackingId);
    EXPECT_TRUE(std::get<DesktopSettings>(quiet).analytics);

    // A folder, a FIFO or a device where the file should be is refused at once, named or not; nothing waits
    // on it and nothing endless is read.
    ASSERT_EQ(::mkfifo((folder / "fifo.toml").c_str(), 0600), 0);
    std::ofstream(folder / "large.toml") << "# " << std::string(maxSettingsBytes, '-') << "\n";
    struct Case {
        fs::path file;
        bool mustExist;
        std::string problem;
    };
    const Case cases[] = {
        {missing, true, "does not exist"},
        {folder, true, "is not a regular file"},
        {folder, false, "is not a regular file"},
        {folder / "fifo.toml", false, "is not a regular file"},
        {"/dev/zero", true, "is not a regular file"},
        {folder / "large.toml", true, "is larger than 64 KiB"},
    };
    for (const Case& c : cases) {
        const auto read = readSettingsFile(c.file, c.mustExist);
        ASSERT_TRUE(std::holds_alternative<SettingsError>(read)) << c.file;
        EXPECT_EQ(std::get<SettingsError>(read).line, 0);
        EXPECT_EQ(std::get<SettingsError>(read).message(), c.file.string() + ": " + c.problem);
    }
}

TEST_F(SettingsFileTest, AFileWithAProblemIsRefusedWholeAtItsFirstProblem) {
    struct Case {
        const char* text;
        int line;
        const char* problem;  // the start of it
    };
    const Case cases[] = {
        {"adUnitId = \"a\"\n# next line is broken\ntrackingId = \n", 3, "not valid TOML"},
        {"trackingId = \"PL-2\"\ncolour = \"red\"\n", 2, "unknown key 'colour'"},
        {"[links]\nmoreGamesUrl = \"https://a.example\"\n", 1, "unknown key 'links'"},
        {"trackingId = \"a\"\ntrackingId = \"b\"\n", 2, "not valid TOML"},
        {"\nanalytics = \"no\"\n", 2, "'analytics' must be true or false"},
        {"adUnitId = 42\n", 1, "'adUnitId' must be a string"},
        {"fullEditionUrl = [\"https://a.example\"]\n", 1, "'fullEditionUrl' must be a string"},
        {"moreGamesUrl = \"ftp://files.example/game\"\n", 1, "'moreGamesUrl' must be a web address"},
        {"twitterPageUrl = \"javascript:alert(1)\"\n", 1, "'twitterPageUrl' must be a web address"},
        {"facebookPageUrl = \"https://a.example/x y\"\n", 1, "'facebookPageUrl' must be a web address"},
        {"vkontaktePageUrl = \"https://\"\n", 1, "'vkontaktePageUrl' must be a web address"},
        {"moreGamesUrl = \"https://a.example/\u00a0x\"\n", 1,
         "'moreGamesUrl' must be a web address with no spaces or invisible characters"},
        {"moreGamesUrl = \"https://a.example/\u2028x\"\n", 1,
         "'moreGamesUrl' must be a web address with no spaces or invisible characters"},
        // Keys are checked in file order, not name order: 'zeta' comes first here.
        {"zeta = true\nadUnitId = 5\n", 1, "unknown key 'zeta'"},
        {"trackingId = \"a\"\n[\x01]\n", 2, "holds the control character \\x01"},
        {"# caf\u00e9 is fine in a comment\ntrackingId = \"caf\u00e9\" \u0363\n", 2,
         "not valid TOML: a character beyond ASCII outside"},
        {"adUnitId = '''\n\u00e9'''\n\u00e9 = 1\n", 2, "not valid TOML: a character beyond ASCII outside"},
    };
    const std::string longAddress = "https://a.example/" + std::string(2048, 'a');
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({.text = nullptr,
                   .line = 2,
                   .problem = "'fullEditionUrl' must be a web address of at most 2048 bytes"});
    for (const Case& c : all) {
        const std::string text =
            c.text ? std::string(c.text) : "\nfullEditionUrl = \"" + longAddress + "\"\n";
        const fs::path file = write(text);
        const auto read = readSettingsFile(file, false);
        ASSERT_TRUE(std::holds_alternative<SettingsError>(read)) << text.substr(0, 80);
        const SettingsError& error = std::get<SettingsError>(read);
        EXPECT_EQ(error.file, file.string());
        EXPECT_EQ(error.line, c.line) << text.substr(0, 80);
        EXPECT_TRUE(error.problem.starts_with(c.problem)) << text.substr(0, 80) << " gave " << error.problem;
        EXPECT_EQ(error.message(), file.string() + ":" + std::to_string(c.line) + ": " + error.problem);
    }
}

TEST_F(SettingsFileTest, TheAnalyticsServerIsAnEncryptedAddressOrThisMachineOrNone) {
    struct Case {
        std::string url;
        std::string problem;  // empty: taken
    };
    const std::string https = "'analyticsUrl' must be an https:// address";
    const Case cases[] = {
        {"", ""},
        {"https://stats.example.org/matomo.php", ""},
        {"http://127.0.0.1:8123/matomo.php", ""},
        {"http://stats.example.org/matomo.php", https},
        {"http://localhost:80@stats.example.org/", https},
        {"stats.example.org", https},
        {"https://stats.example.org/\u200bmatomo.php",
         "'analyticsUrl' must be a web address with no spaces or invisible characters"},
        {"https://stats.example.org/" + std::string(2048, 'a'),
         "'analyticsUrl' must be a web address of at most 2048 bytes"},
    };
    for (const Case& c : cases) {
        const auto read =
            readSettingsFile(write("trackingId = \"3\"\nanalyticsUrl = \"" + c.url + "\"\n"), true);
        if (c.problem.empty()) {
            ASSERT_TRUE(std::holds_alternative<DesktopSettings>(read))
                << std::get<SettingsError>(read).message();
            EXPECT_EQ(std::get<DesktopSettings>(read).analyticsUrl, c.url);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<SettingsError>(read)) << c.url;
        EXPECT_EQ(std::get<SettingsError>(read).line, 2) << c.url;
        EXPECT_TRUE(std::get<SettingsError>(read).problem.starts_with(c.problem))
            << c.url.substr(0, 60) << " gave " << std::get<SettingsError>(read).problem;
    }
    EXPECT_EQ(std::get<DesktopSettings>(readSettingsFile(folder / "none.toml", false)).analyticsUrl, "")
        << "out of the box no report leaves the machine";
}

TEST_F(SettingsFileTest, AKeyOrFileNameWithControlCharactersStaysOnOneLineOfPlainText) {
    const fs::path file = folder / "odd\x1b[31mname\n.toml";
    std::ofstream(file) << "\"bad\\nkey\\u001b[2J\" = 1\n";
    const auto read = readSettingsFile(file, true);
    ASSERT_TRUE(std::holds_alternative<SettingsError>(read));
    const std::string message = std::get<SettingsError>(read).message();
    EXPECT_EQ(message, folder.string() + "/odd\\x1b[31mname\\n.toml:1: unknown key 'bad\\nkey\\x1b[2J'");
    EXPECT_EQ(message.find_first_of("\n\x1b"), std::string::npos);
}

// Sets an environment variable for one scope and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsFileLocation, XdgFoldersWhenAbsoluteElseTheHomeFolder) {
    struct Case {
        const char* config;
        const char* data;
        fs::path settingsFile;
        fs::path dataDir;
    };
    const Case cases[] = {
        {"/x/config", "/x/data", "/x/config/pictolock/settings.toml", "/x/data/pictolock"},
        {nullptr, nullptr, "/home/player/.config/pictolock/settings.toml",
         "/home/player/.local/share/pictolock"},
        {"relative/config", "", "/home/player/.config/pictolock/settings.toml",
         "/home/player/.local/share/pictolock"},
    };
    const ScopedEnv home("HOME", "/home/player");
    for (const Case& c : cases) {
        const ScopedEnv config("XDG_CONFIG_HOME", c.config);
        const ScopedEnv data("XDG_DATA_HOME", c.data);
        EXPECT_EQ(defaultSettingsFile(), c.settingsFile);
        EXPECT_EQ(defaultDataDir(), c.dataDir);
    }
}

}  // namespace
}  // namespace pictolock::desktop
