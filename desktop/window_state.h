// Where the window was when the game last closed: its size, place and full-screen state, kept in a small
// file beside the settings so the next start opens it the same way.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace pictolock::desktop {

struct WindowState {
    int x = 0;
    int y = 0;
    int width = 0;  // window points, as when the window was last windowed
    int height = 0;
    bool fullscreen = false;
    bool operator==(const WindowState&) const = default;
};

// The file beside the settings file: window-state.toml in the same folder.
std::filesystem::path windowStateFile(const std::filesystem::path& settingsFile);

// Nothing when the file is missing, unreadable, malformed, lacks a key or holds a size or place no window
// could have; a bad file is simply ignored.
std::optional<WindowState> readWindowState(const std::filesystem::path& file);
// The same for the file's text.
std::optional<WindowState> parseWindowState(std::string_view text);

// Replaces the file whole through a synced temporary beside it and a rename, so a crash leaves the old
// state or the new one, never half of either. Answers whether it was written.
bool writeWindowState(const std::filesystem::path& file, const WindowState& state);

}  // namespace pictolock::desktop
