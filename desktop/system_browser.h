// Opening web addresses in the player's browser through xdg-open, started without a shell.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/browser.h"

namespace pictolock::desktop {

class SystemBrowser : public Browser {
public:
    // `opener` is the program handed each address (found on PATH unless it has a slash).
    explicit SystemBrowser(std::string opener = "xdg-open");

    // Starts the opener for an http(s) address and returns at once; anything else, or a failure to start it,
    // passes without a word to the player. An empty address (none set) calls the nothing-to-open hook.
    void openUrl(std::string_view url) override;
    void onNothingToOpen(std::function<void()> hook) { nothingToOpen_ = std::move(hook); }

    // http:// or https:// (in any case) followed by something, with no spaces or control characters.
    static bool isWebAddress(std::string_view url);

    // Blocks until every opener started so far has ended and been reaped (for tests).
    void waitForOpeners();

private:
    struct Openers;
    std::string opener_;
    std::shared_ptr<Openers> openers_;
    std::function<void()> nothingToOpen_;  // shared with the threads that reap them, which may outlive this
};

}  // namespace pictolock::desktop
