// Opening web addresses in the player's browser through xdg-open, started without a shell.
#pragma once

#include <cstddef>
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

    // Starts the opener for an http(s) address and returns at once; anything else passes without a word. An
    // opener that cannot start, or ends in failure, gives one line on standard error and calls the
    // cannot-open hook. An empty address (none set) calls the nothing-to-open hook instead.
    void openUrl(std::string_view url) override;
    void onNothingToOpen(std::function<void()> hook) { nothingToOpen_ = std::move(hook); }
    // Called on the thread that saw the opener fail, never after the hook is replaced (nullptr to stop).
    void onCannotOpen(std::function<void()> hook);

    // Browsers take addresses up to about this long; a longer one is not the game's.
    static constexpr std::size_t maxAddressBytes = 2048;

    // http:// or https:// (in any case) followed by something, at most maxAddressBytes long, with no spaces
    // (ASCII or not), no control characters and none of the invisible characters the phone page refuses too
    // (frontend/invisible_characters.h).
    static bool isWebAddress(std::string_view url) { return webAddressProblem(url).empty(); }
    // Why `url` is not such an address, in words that follow "must be": empty when it is one.
    static std::string webAddressProblem(std::string_view url);

    // Blocks until every opener started so far has ended and been reaped (for tests).
    void waitForOpeners();

private:
    struct Openers;
    std::string opener_;
    std::shared_ptr<Openers> openers_;
    std::function<void()> nothingToOpen_;  // shared with the threads that reap them, which may outlive this
};

}  // namespace pictolock::desktop
