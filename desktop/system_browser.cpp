// Starting the opener with posix_spawnp and reaping it on a thread of its own, so the loop never waits.
#include "desktop/system_browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

extern char** environ;

namespace pictolock::desktop {

struct SystemBrowser::Openers {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

SystemBrowser::SystemBrowser(std::string opener)
    : opener_(std::move(opener)), openers_(std::make_shared<Openers>()) {}

bool SystemBrowser::isWebAddress(std::string_view url) {
    const auto startsWith = [url](std::string_view scheme) {
        return url.size() > scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), url.begin(),
                          [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
    };
    const auto isControlOrSpace = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7f;
    };
    return (startsWith("http://") || startsWith("https://")) &&
           std::none_of(url.begin(), url.end(), isControlOrSpace);
}

void SystemBrowser::openUrl(std::string_view url) {
    if (url.empty()) {
        // A button whose address was never set: nothing to open, and the player is told so.
        if (nothingToOpen_) nothingToOpen_();
        return;
    }
    if (!isWebAddress(url)) return;
    std::string address(url);
    char* argv[] = {opener_.data(), address.data(), nullptr};
    pid_t child = 0;
    // The opener gets none of the game's open files (the save folder, the analytics log).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const int spawned = posix_spawnp(&child, opener_.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return;

    {
        std::lock_guard lock(openers_->mutex);
        ++openers_->running;
    }
    std::thread([child, openers = openers_] {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard lock(openers->mutex);
        --openers->running;
        openers->ended.notify_all();
    }).detach();
}

void SystemBrowser::waitForOpeners() {
    std::unique_lock lock(openers_->mutex);
    openers_->ended.wait(lock, [this] { return openers_->running == 0; });
}

}  // namespace pictolock::desktop
