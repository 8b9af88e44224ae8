// Reading and writing the window's size, place and full-screen state.
#include "desktop/window_state.h"

#include <fcntl.h>
#include <unistd.h>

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
    return WindowState{*x, *y, *width, *height, *fullscreen};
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
