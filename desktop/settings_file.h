// The player's settings file (TOML) with the analytics switch, and where the player's files live.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "app/settings.h"

namespace pictolock::desktop {

struct DesktopSettings {
    Settings game = defaultSettings();
    bool analytics = true;
    std::string
        analyticsUrl;  // the analytics server's tracking endpoint; empty: no report leaves the machine
};

struct SettingsError {
    std::string file;
    int line = 0;  // 0 when the problem has no place in the file
    std::string problem;

    // "FILE:LINE: PROBLEM", or "FILE: PROBLEM" when there is no line.
    std::string message() const;
};

// A settings file is a dozen short lines; one larger than this is not one.
inline constexpr std::size_t maxSettingsBytes = 64 * 1024;

// Reads the settings file; keys it does not set keep their defaults. A file that is malformed, has an unknown
// key, a value of the wrong type or a web address the game would not open is refused whole, naming its first
// problem; so is one that is not a regular file or is larger than maxSettingsBytes. A missing file gives the
// defaults unless `mustExist` (the player named it). Names and keys in messages have their control characters
// escaped.
std::variant<DesktopSettings, SettingsError> readSettingsFile(const std::filesystem::path& file,
                                                              bool mustExist);

// The same for settings text already read; `sourceName` names it in the messages.
std::variant<DesktopSettings, SettingsError> parseSettings(std::string_view text,
                                                           const std::string& sourceName);

// $XDG_CONFIG_HOME/pictolock/settings.toml, else ~/.config/pictolock/settings.toml.
std::filesystem::path defaultSettingsFile();

// Where the saved progress and the analytics log go: $XDG_DATA_HOME/pictolock, else ~/.local/share/pictolock.
std::filesystem::path defaultDataDir();

}  // namespace pictolock::desktop
