// The system browser: only web addresses reach the opener, each as one argument with no shell between.
#include <gtest/gtest.h>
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

    SystemBrowser missing((folder / "no-such-opener").string());
    missing.openUrl("https://pictolock.example");
    missing.waitForOpeners();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace pictolock::desktop
