// Where the window was when the game last closed: its size, place and full-screen state, kept in a small
// file beside the settings so the next start opens it the same way.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace pictolock::desktop {

struct WindowState {
    // The outer corner of the window manager's frame round the window (the window's own corner without one):
    // where a window manager puts a window that asks for a place.
    int x = 0;
    int y = 0;
    int width = 0;  // window points, as when the window was last windowed
    int height = 0;
    bool fullscreen = false;
    bool operator==(const WindowState&) const = default;
};

// The window's state while it is an ordinary window on the screen; nothing while it is full-screen,
// maximised or minimised, or has no size yet.
std::optional<WindowState> windowedStateOf(SDL_Window* window);

// The largest window SDL makes, in either direction: a larger one fails to open at all.
inline constexpr int largestWindow = 16384;

// The part of one display a window may take (without the panels), in window points.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The usable area of every display, from SDL once its video has started.
std::vector<ScreenArea> usableScreenAreas();

// The state made to fit the screen its centre is on (or else its top left corner): no larger than that screen
// and moved so the whole window is on it. On no screen at all, it is made no larger than the first and keeps
// its place.
// Never smaller than the smallest window, never larger than SDL allows.
WindowState fitToScreens(WindowState state, const std::vector<ScreenArea>& screens, int smallestWidth,
                         int smallestHeight);

// The file beside the settings file: window-state.toml in the same folder.
std::filesystem::path windowStateFile(const std::filesystem::path& settingsFile);

// Nothing when the file is missing, unreadable, malformed, lacks a key or holds a size or place no window
// could have; a bad file is simply ignored. A size larger than SDL allows comes back as the largest it does.
std::optional<WindowState> readWindowState(const std::filesystem::path& file);
// The same for the file's text.
std::optional<WindowState> parseWindowState(std::string_view text);

// Replaces the file whole through a synced temporary beside it and a rename, so a crash leaves the old
// state or the new one, never half of either. Answers whether it was written.
bool writeWindowState(const std::filesystem::path& file, const WindowState& state);

}  // namespace pictolock::desktop
