// Reading the settings file with toml++, key by key, refusing the whole file at its first problem.
#include "desktop/settings_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include <toml++/toml.h>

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

// The length and code point of the UTF-8 sequence at the start of `text`; length 0 when it is not well
// formed.
std::pair<std::size_t, char32_t> utf8At(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = lead >= 0xf0 && lead <= 0xf4   ? 4
                         : lead >= 0xe0                 ? 3
                         : lead >= 0xc2 && lead <= 0xdf ? 2
                                                        : 0;
    if (length == 0 || text.size() < length) return {0, 0};
    char32_t point = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return {0, 0};
        point = point << 6 | (byte(i) & 0x3f);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff) return {0, 0};
    return {length, point};
}

struct AsciiText {
    std::string text;  // empty with a problem
    int line = 0;      // where the problem is
    std::string problem;
};

// The settings text as toml++ is handed it: every character beyond ASCII written as an escape inside "..."
// strings and as '?' inside comments, and refused anywhere else (TOML allows none there, nor in a '...'
// string it could be escaped in). toml++ 3.3 looks such a character up, where it expects spaces, in a table
// that does not cover every one (undefined behaviour), so it is only ever given ASCII; the lines stay where
// they were.
AsciiText asciiOnly(std::string_view text) {
    enum class In { toml, comment, basic, literal, multiLineBasic, multiLineLiteral };
    AsciiText out;
    out.text.reserve(text.size());
    In in = In::toml;
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto opens = [&](std::string_view quote) { return text.substr(i, quote.size()) == quote; };
        if (static_cast<unsigned char>(c) >= 0x80) {
            const auto [length, point] = utf8At(text.substr(i));
            const bool inBasic = in == In::basic || in == In::multiLineBasic;
            if (length == 0 || (!inBasic && in != In::comment)) {
                out.line = line;
                out.problem = length == 0
                                  ? "not valid TOML: a byte that is not UTF-8"
                                  : "not valid TOML: a character beyond ASCII outside a \"...\" string or "
                                    "a comment";
                out.text.clear();
                return out;
            }
            char escape[12];
            if (in == In::comment)
                std::snprintf(escape, sizeof escape, "?");
            else if (point <= 0xffff)
                std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(point));
            else
                std::snprintf(escape, sizeof escape, "\\U%08X", static_cast<unsigned>(point));
            out.text += escape;
            i += length - 1;
            continue;
        }
        out.text += c;
        if (c == '\n') ++line;
        switch (in) {
            case In::toml:
                if (c == '#') {
                    in = In::comment;
                } else if (opens(R"(""")")) {
                    in = In::multiLineBasic, out.text += "\"\"", i += 2;
                } else if (opens("'''")) {
                    in = In::multiLineLiteral, out.text += "''", i += 2;
                } else if (c == '"') {
                    in = In::basic;
                } else if (c == '\'') {
                    in = In::literal;
                }
                break;
            case In::comment:
                if (c == '\n') in = In::toml;
                break;
            case In::basic:
            case In::multiLineBasic:
                // An escape takes the next character as it is, when it is ASCII (else it is escaped above,
                // and the parser refuses the escape).
                if (c == '\\' && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0x80) {
                    out.text += text[++i];
                    if (text[i] == '\n') ++line;
                } else if (in == In::basic && (c == '"' || c == '\n')) {
                    in = In::toml;
                } else if (in == In::multiLineBasic && opens(R"(""")")) {
                    in = In::toml, out.text += "\"\"", i += 2;
                }
                break;
            case In::literal:
                if (c == '\'' || c == '\n') in = In::toml;
                break;
            case In::multiLineLiteral:
                if (opens("'''")) in = In::toml, out.text += "''", i += 2;
                break;
        }
    }
    return out;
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
    // TOML allows no control characters but tabs and line ends; the line names the one found, shown escaped.
    int line = 1;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') ++line;
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7f)
            return SettingsError{fileName, line,
                                 "holds the control character " + printable(std::string(1, c))};
    }
    const AsciiText ascii = asciiOnly(text);
    if (!ascii.problem.empty()) return SettingsError{fileName, ascii.line, ascii.problem};
    toml::table table;
    try {
        table = toml::parse(ascii.text, sourceName);
    } catch (const toml::parse_error& bad) {
        return SettingsError{fileName, lineOf(bad.source()),
                             "not valid TOML: " + printable(bad.description())};
    }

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
