// The system browser: only web addresses reach the opener, each as one argument with no shell between.
#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/system_browser.h"

namespace pictolock::desktop {
namespace {

namespace fs = std::filesystem;

TEST(SystemBrowser, AWebAddressIsHttpOrHttpsWithSomethingAfterAndNoSpaces) {
    struct Case {
        std::string url;
        bool web;
    };
    const Case cases[] = {
        {"https://pictolock.example/full-edition", true},
        {"http://a", true},
        {"HTTPS://Pictolock.Example/?q=1&r=%20", true},
        {"hTtP://x.example", true},
        {"https://", false},
        {"http:/x.example", false},
        {"ftp://x.example", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"www.pictolock.example", false},
        {" https://x.example", false},
        {"https://x.example/a b", false},
        {"https://x.example/\n--new-window", false},
        {"https://x.example/\t", false},
        {"https://x.example/\x7f", false},
        {std::string("https://x.example\0evil", 22), false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemBrowser::isWebAddress(c.url), c.web) << c.url;
}

TEST(SystemBrowser, OnlyWebAddressesReachTheOpenerEachAsItsOnlyArgument) {
    std::string name = (fs::temp_directory_path() / "pictolock-browser-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    const fs::path folder = name;
    const fs::path recorder = folder / "record-opener";
    const fs::path record = folder / "opened";
    // The recorder notes how many arguments it had and the first; a shell between would split or expand.
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s %s\\n' \"$#\" \"$1\" >> '" << record.string() << "'\n";
    fs::permissions(recorder, fs::perms::owner_all);

    const std::vector<std::string> web = {
        "https://pictolock.example/full-edition",
        "http://pictolock.example/games?a=1&b=$(id);c=`id`;d=$HOME;e=*'\"",
    };
    SystemBrowser browser(recorder.string());
    for (const std::string& url : web) browser.openUrl(url);
    for (const char* ignored : {"file:///etc/passwd", "ftp://x.example", "https://x y", ""})
        browser.openUrl(ignored);
    browser.waitForOpeners();

    std::vector<std::string> opened;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) opened.push_back(line);
    std::vector<std::string> expected;
    for (const std::string& url : web) expected.push_back("1 " + url);
    std::sort(opened.begin(), opened.end());  // the openers run side by side
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected);

    fs::remove_all(folder);
}

TEST(SystemBrowser, AnOpenerThatCannotStartOrFailsSaysSoInOneLine) {
    std::string name = (fs::temp_directory_path() / "pictolock-browser-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    const fs::path folder = name;
    const fs::path failing = folder / "failing-opener";
    std::ofstream(failing) << "#!/bin/sh\nexit 3\n";
    fs::permissions(failing, fs::perms::owner_all);
    struct Case {
        fs::path opener;
        std::string says;
    };
    const Case cases[] = {
        {folder / "no-such-opener", "pictolock: cannot start " + (folder / "no-such-opener").string() +
                                        " to open a web address (No such file or directory)\n"},
        {failing,
         "pictolock: " + failing.string() + " could not open https://pictolock.example (exit status 3)\n"},
    };
    for (const Case& c : cases) {
        SystemBrowser browser(c.opener.string());
        std::atomic<int> told = 0;
        browser.onCannotOpen([&] { ++told; });
        testing::internal::CaptureStderr();
        browser.openUrl("https://pictolock.example");
        browser.waitForOpeners();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.says);
        EXPECT_EQ(told, 1) << "the window hears of each failure once: " << c.opener;
    }
    // An opener that does its work tells nothing; one whose hook was taken away tells no one.
    const fs::path working = folder / "working-opener";
    std::ofstream(working) << "#!/bin/sh\nexit 0\n";
    fs::permissions(working, fs::perms::owner_all);
    std::atomic<int> told = 0;
    SystemBrowser fine(working.string());
    fine.onCannotOpen([&] { ++told; });
    fine.openUrl("https://pictolock.example");
    fine.waitForOpeners();
    const fs::path slowFailing = folder / "slow-failing-opener";
    std::ofstream(slowFailing) << "#!/bin/sh\nsleep 0.3\nexit 3\n";
    fs::permissions(slowFailing, fs::perms::owner_all);
    SystemBrowser failingLater(slowFailing.string());
    failingLater.onCannotOpen([&] { ++told; });
    testing::internal::CaptureStderr();
    failingLater.openUrl("https://pictolock.example");
    failingLater.onCannotOpen(nullptr);
    failingLater.waitForOpeners();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, 0);
    fs::remove_all(folder);
}

TEST(SystemBrowser, AnAddressTooLongForABrowserOrWithHiddenSpacesIsNoWebAddress) {
    const std::string base = "https://pictolock.example/";
    EXPECT_TRUE(SystemBrowser::isWebAddress(base + std::string(2048 - base.size(), 'a')));
    EXPECT_FALSE(SystemBrowser::isWebAddress(base + std::string(2049 - base.size(), 'a')));
    for (const char* hidden :
         {"\u00a0", "\u0085", "\u2003", "\u200b", "\u2028", "\u202e", "\u3000", "\ufeff",
          // Marks, fillers and tags that draw nothing: the soft hyphen, the grapheme joiner, the Arabic
          // letter mark, Hangul's fillers, Khmer's inherent vowel, a Mongolian variation selector, invisible
          // operators, a deprecated format control, the blank Braille pattern, an emoji variation selector, a
          // tag letter.
          "\u00ad", "\u034f", "\u061c", "\u115f", "\u17b4", "\u180b", "\u2061", "\u2064", "\u206a", "\u2800",
          "\u3164", "\ufe0f", "\uffa0", "\U000E0041"}) {
        EXPECT_FALSE(SystemBrowser::isWebAddress(base + "a" + hidden + "b")) << hidden;
    }
    EXPECT_TRUE(SystemBrowser::isWebAddress(base + "Жёлтый-ключ")) << "letters of any script are fine";
}

}  // namespace
}  // namespace pictolock::desktop
