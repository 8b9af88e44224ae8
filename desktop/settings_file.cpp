// Reading the settings file through the guarded TOML reader, key by key, refusing the whole file at its first
// problem.
#include "desktop/settings_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <utility>

#include "desktop/guarded_toml.h"
#include "desktop/plain_file.h"
#include "desktop/system_browser.h"
#include "frontend/web_address.h"

namespace pictolock::desktop {
namespace {

enum class Kind { text, webAddress, collectorAddress, flag };

struct Key {
    const char* name;
    Kind kind;
    std::string Settings::*text = nullptr;  // where a text or web address goes; the flag and the collector
                                            // have their own fields
};

constexpr Key keys[] = {
    {"adUnitId", Kind::text, &Settings::adUnitId},
    {"trackingId", Kind::text, &Settings::trackingId},
    {"analyticsUrl", Kind::collectorAddress},
    {"facebookPageUrl", Kind::webAddress, &Settings::facebookPageUrl},
    {"twitterPageUrl", Kind::webAddress, &Settings::twitterPageUrl},
    {"vkontaktePageUrl", Kind::webAddress, &Settings::vkontaktePageUrl},
    {"moreGamesUrl", Kind::webAddress, &Settings::moreGamesUrl},
    {"fullEditionUrl", Kind::webAddress, &Settings::fullEditionUrl},
    {"analytics", Kind::flag},
};

const Key* findKey(std::string_view name) {
    for (const Key& key : keys) {
        if (key.name == name) return &key;
    }
    return nullptr;
}

// Takes one value into `settings`; answers the problem with it, if any.
std::optional<std::string> take(const Key& key, const toml::node& value, DesktopSettings& settings) {
    const std::string quoted = std::string("'") + key.name + "'";
    if (key.kind == Kind::flag) {
        const std::optional<bool> flag = value.value_exact<bool>();
        if (!flag) return quoted + " must be true or false";
        settings.analytics = *flag;
        return std::nullopt;
    }
    const std::optional<std::string> text = value.value_exact<std::string>();
    if (!text) return quoted + " must be a string in quotes";
    // An empty address leaves the button without a page, as shipped.
    if (key.kind == Kind::webAddress && !text->empty()) {
        if (const std::string problem = SystemBrowser::webAddressProblem(*text); !problem.empty())
            return quoted + " must be " + problem;
    }
    // Usage reports travel encrypted, and an empty address sends none, as shipped.
    if (key.kind == Kind::collectorAddress && !text->empty()) {
        if (!frontend::hasCollectorScheme(*text))
            return quoted +
                   " must be an https:// address (http:// only to this machine: localhost, 127.0.0.1, [::1])";
        if (const std::string problem = SystemBrowser::webAddressProblem(*text); !problem.empty())
            return quoted + " must be " + problem;
    }
    if (key.kind == Kind::collectorAddress) {
        settings.analyticsUrl = *text;
        return std::nullopt;
    }
    settings.game.*key.text = *text;
    return std::nullopt;
}

int lineOf(const toml::source_region& region) {
    return static_cast<int>(region.begin.line);
}

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return ".";
}

// An XDG base folder: the variable when it holds an absolute path (others are to be ignored), else the
// usual place under the home folder.
std::filesystem::path baseFolder(const char* variable, const char* underHome) {
    if (const char* value = std::getenv(variable); value && std::filesystem::path(value).is_absolute()) {
        return value;
    }
    return homeFolder() / underHome;
}

}  // namespace

std::string SettingsError::message() const {
    return file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + problem;
}

std::variant<DesktopSettings, SettingsError> readSettingsFile(const std::filesystem::path& file,
                                                              bool mustExist) {
    const FileRead read = readPlainFile(file, maxSettingsBytes);
    if (read.status == FileStatus::missing && !mustExist) return DesktopSettings{};
    if (read.status != FileStatus::ok)
        return SettingsError{printable(file), 0, readProblem(read, maxSettingsBytes)};
    return parseSettings(read.bytes, file.string());
}

std::variant<DesktopSettings, SettingsError> parseSettings(std::string_view text,
                                                           const std::string& sourceName) {
    const std::string fileName = printable(sourceName);
    const GuardedToml parsed = parseGuardedToml(text, sourceName);
    if (!parsed.problem.empty()) return SettingsError{fileName, parsed.line, parsed.problem};
    const toml::table& table = parsed.table;

    // toml++ keeps keys sorted by name, so the problem reported is the first by line, not by name.
    DesktopSettings settings;
    std::optional<SettingsError> first;
    const auto note = [&](int line, std::string problem) {
        if (!first || line < first->line) first = SettingsError{fileName, line, std::move(problem)};
    };
    for (const auto& [name, value] : table) {
        const Key* key = findKey(name.str());
        if (!key) {
            note(lineOf(name.source()), "unknown key '" + printable(name.str()) + "'");
        } else if (std::optional<std::string> problem = take(*key, value, settings)) {
            note(lineOf(value.source()), std::move(*problem));
        }
    }
    if (first) return *first;
    return settings;
}

std::filesystem::path defaultSettingsFile() {
    return baseFolder("XDG_CONFIG_HOME", ".config") / "pictolock" / "settings.toml";
}

std::filesystem::path defaultDataDir() {
    return baseFolder("XDG_DATA_HOME", ".local/share") / "pictolock";
}

}  // namespace pictolock::desktop
