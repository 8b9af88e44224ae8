// The guard in front of toml++: control characters refused, everything beyond ASCII escaped or refused.
#include "desktop/guarded_toml.h"

#include <cstdio>
#include <utility>

#include "desktop/plain_file.h"
#include "frontend/utf8.h"

namespace pictolock::desktop {
namespace {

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
            const auto [length, point] = frontend::utf8At(text.substr(i));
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

}  // namespace

GuardedToml parseGuardedToml(std::string_view text, const std::string& sourceName) {
    GuardedToml out;
    int line = 1;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') ++line;
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7f) {
            out.line = line;
            out.problem = "holds the control character " + printable(std::string(1, c));
            return out;
        }
    }
    const AsciiText ascii = asciiOnly(text);
    if (!ascii.problem.empty()) {
        out.line = ascii.line;
        out.problem = ascii.problem;
        return out;
    }
    try {
        out.table = toml::parse(ascii.text, sourceName);
    } catch (const toml::parse_error& bad) {
        out.line = lineOf(bad.source());
        out.problem = "not valid TOML: " + printable(bad.description());
    }
    return out;
}

}  // namespace pictolock::desktop
