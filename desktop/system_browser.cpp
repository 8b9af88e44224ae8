// Starting the opener with posix_spawnp and reaping it on a thread of its own, so the loop never waits.
#include "desktop/system_browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "desktop/plain_file.h"
#include "frontend/web_address.h"

extern char** environ;

namespace pictolock::desktop {

struct SystemBrowser::Openers {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    std::function<void()> failed;  // called under the mutex, so it can be taken away while an opener runs

    void tellFailure() {
        std::lock_guard lock(mutex);
        if (failed) failed();
    }
};

void SystemBrowser::onCannotOpen(std::function<void()> hook) {
    std::lock_guard lock(openers_->mutex);
    openers_->failed = std::move(hook);
}

SystemBrowser::SystemBrowser(std::string opener)
    : opener_(std::move(opener)), openers_(std::make_shared<Openers>()) {}

std::string SystemBrowser::webAddressProblem(std::string_view url) {
    if (!frontend::hasWebScheme(url)) return "a web address starting with http:// or https://";
    if (frontend::hasSpaceOrControl(url)) return "a web address with no spaces or control characters";
    // An address holding one looks like something it is not.
    if (frontend::hasInvisibleCharacter(url))
        return "a web address with no spaces or invisible characters of any script";
    if (url.size() > maxAddressBytes)
        return "a web address of at most " + std::to_string(maxAddressBytes) + " bytes";
    return {};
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
    if (spawned != 0) {
        std::fprintf(stderr, "pictolock: cannot start %s to open a web address (%s)\n",
                     printable(opener_).c_str(), std::strerror(spawned));
        openers_->tellFailure();
        return;
    }

    {
        std::lock_guard lock(openers_->mutex);
        ++openers_->running;
    }
    std::thread([child, openers = openers_, opener = printable(opener_), shown = printable(address)] {
        int status = 0;
        pid_t reaped = -1;
        do {
            reaped = waitpid(child, &status, 0);
        } while (reaped < 0 && errno == EINTR);
        if (reaped == child && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            // posix_spawnp reports a missing program through the child, which exits with 127.
            std::fprintf(stderr, "pictolock: %s could not open %s (exit status %d)\n", opener.c_str(),
                         shown.c_str(), WEXITSTATUS(status));
            openers->tellFailure();
        } else if (reaped == child && WIFSIGNALED(status)) {
            std::fprintf(stderr, "pictolock: %s ended by signal %d while opening %s\n", opener.c_str(),
                         WTERMSIG(status), shown.c_str());
            openers->tellFailure();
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
