// The window's icon, rastered by a worker while SDL connects to the display and makes the window.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "desktop/plain_file.h"
#include "desktop/svg_raster.h"

namespace pictolock::desktop {

// The icon is drawn off the loop from the start, so the window has it the moment it opens.
//
// Meanwhile SDL opens X's input method, which reads the locale's whole table of compose sequences (some
// 15 ms of the launch); the game takes keys, never composed text, so it is pointed at an empty table. The
// environment is changed before the worker starts and put back once the window is open and the worker is
// done, when no other thread of the game reads it, so that the programs the game opens later see the
// player's own setting.
class WindowAhead {
public:
    // The icon is a small file.
    static constexpr std::size_t maxIconBytes = 1024 * 1024;

    WindowAhead(const std::filesystem::path& assetDir, const SvgFonts& fonts) {
        if (const char* file = std::getenv(composeVariable)) composeFile_ = file;
        ::setenv(composeVariable, "/dev/null", 1);
        icon_ = std::async(std::launch::async, [&fonts, file = assetDir / "icon.svg"]() -> SDL_Surface* {
            const FileRead svg = readPlainFile(file, maxIconBytes);
            return svg.status == FileStatus::ok ? svgToSurface(fonts, svg.bytes, 128) : nullptr;
        });
    }
    ~WindowAhead() {
        done();
        if (icon_.valid()) SDL_FreeSurface(icon_.get());
    }
    WindowAhead(const WindowAhead&) = delete;
    WindowAhead& operator=(const WindowAhead&) = delete;

    // The icon, once drawn (the caller frees it); nullptr when it cannot be.
    SDL_Surface* takeIcon() { return icon_.valid() ? icon_.get() : nullptr; }

    // Once the window is open: the worker has ended and the environment is the player's again.
    void done() {
        if (icon_.valid()) icon_.wait();
        if (environmentRestored_) return;
        environmentRestored_ = true;
        if (composeFile_)
            ::setenv(composeVariable, composeFile_->c_str(), 1);
        else
            ::unsetenv(composeVariable);
    }

private:
    static constexpr const char* composeVariable = "XCOMPOSEFILE";

    std::optional<std::string> composeFile_;
    bool environmentRestored_ = false;
    std::future<SDL_Surface*> icon_;
};

}  // namespace pictolock::desktop
