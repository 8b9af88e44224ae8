// Reading and writing the window's size, place and full-screen state.
#include "desktop/window_state.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string>

#include "desktop/guarded_toml.h"
#include "desktop/plain_file.h"
#include "desktop/save_store.h"

namespace pictolock::desktop {

namespace {

// Far beyond any screen, yet small enough that no arithmetic on it overflows.
constexpr long long maxCoordinate = 1 << 20;
constexpr long long minSize = 1;
constexpr long long maxSize = 1 << 15;
constexpr std::size_t maxFileBytes = 4096;

std::optional<int> whole(const toml::table& table, std::string_view key, long long low, long long high) {
    const std::optional<long long> value = table[key].value_exact<long long>();
    if (!value || *value < low || *value > high) return std::nullopt;
    return static_cast<int>(*value);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::optional<WindowState> windowedStateOf(SDL_Window* window) {
    const Uint32 flags = SDL_GetWindowFlags(window);
    if (flags &
        (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
        return std::nullopt;
    WindowState state;
    SDL_GetWindowPosition(window, &state.x, &state.y);
    SDL_GetWindowSize(window, &state.width, &state.height);
    if (state.width <= 0 || state.height <= 0) return std::nullopt;
    // SDL answers where the window's own area is, inside the frame; kept as it is, the next start would
    // ask for the frame to go there and the window would come back lower by the title bar every time.
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) == 0) {
        state.x -= left;
        state.y -= top;
    }
    return state;
}

std::filesystem::path windowStateFile(const std::filesystem::path& settingsFile) {
    return settingsFile.parent_path() / "window-state.toml";
}

std::optional<WindowState> readWindowState(const std::filesystem::path& file) {
    // A regular file of a few bytes, never a FIFO or a device the game would wait on.
    const FileRead read = readPlainFile(file, maxFileBytes);
    if (read.status != FileStatus::ok) return std::nullopt;
    return parseWindowState(read.bytes);
}

std::optional<WindowState> parseWindowState(std::string_view text) {
    // The player may edit it: read through the same guard as the settings.
    const GuardedToml parsed = parseGuardedToml(text);
    if (!parsed.problem.empty()) return std::nullopt;
    const toml::table& table = parsed.table;
    const auto x = whole(table, "x", -maxCoordinate, maxCoordinate);
    const auto y = whole(table, "y", -maxCoordinate, maxCoordinate);
    const auto width = whole(table, "width", minSize, maxSize);
    const auto height = whole(table, "height", minSize, maxSize);
    const std::optional<bool> fullscreen = table["fullscreen"].value_exact<bool>();
    if (!x || !y || !width || !height || !fullscreen) return std::nullopt;
    return fitToScreens({*x, *y, *width, *height, *fullscreen}, {}, 1, 1);
}

std::vector<ScreenArea> usableScreenAreas() {
    std::vector<ScreenArea> screens;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayUsableBounds(i, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
            screens.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
    }
    return screens;
}

WindowState fitToScreens(WindowState state, const std::vector<ScreenArea>& screens, int smallestWidth,
                         int smallestHeight) {
    state.width = std::clamp(state.width, smallestWidth, largestWindow);
    state.height = std::clamp(state.height, smallestHeight, largestWindow);
    if (screens.empty()) return state;
    const auto on = [](const ScreenArea& s, long long x, long long y) {
        return x >= s.x && x < static_cast<long long>(s.x) + s.width && y >= s.y &&
               y < static_cast<long long>(s.y) + s.height;
    };
    const long long centreX = static_cast<long long>(state.x) + state.width / 2;
    const long long centreY = static_cast<long long>(state.y) + state.height / 2;
    auto found = std::find_if(screens.begin(), screens.end(),
                              [&](const ScreenArea& s) { return on(s, centreX, centreY); });
    if (found == screens.end())  // a window far larger than its screen has its centre beyond it
        found = std::find_if(screens.begin(), screens.end(),
                             [&](const ScreenArea& s) { return on(s, state.x, state.y); });
    const ScreenArea& screen = found != screens.end() ? *found : screens.front();
    state.width = std::max(std::min(state.width, screen.width), smallestWidth);
    state.height = std::max(std::min(state.height, screen.height), smallestHeight);
    // A window put back on its screen is seen whole, or at least from its top left corner; one whose screen
    // has gone keeps its place, which no screen shows, and so opens in the middle of one.
    if (found == screens.end()) return state;
    state.x = std::max(std::min(state.x, screen.x + screen.width - state.width), screen.x);
    state.y = std::max(std::min(state.y, screen.y + screen.height - state.height), screen.y);
    return state;
}

bool writeWindowState(const std::filesystem::path& file, const WindowState& state) {
    std::ostringstream text;
    text << "# Where the Pictolock window was when it last closed; delete this file to forget it.\n"
         << "x = " << state.x << "\ny = " << state.y << "\nwidth = " << state.width
         << "\nheight = " << state.height << "\nfullscreen = " << (state.fullscreen ? "true" : "false")
         << "\n";
    const std::filesystem::path folder = file.parent_path();
    if (!makePrivateFolders(folder).empty()) return false;
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = writeAll(fd, text.str()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temporary.c_str(), file.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace pictolock::desktop
