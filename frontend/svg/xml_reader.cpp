// A small XML reader of our own: the same bytes read the same way natively and in the phone's build.
#include "frontend/svg/xml_reader.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "frontend/svg/number_scanner.h"
#include "frontend/svg/svg_limits.h"

namespace pictolock::frontend {

bool appendSvgEntity(std::string_view entity, std::string& out) {
    if (entity == "amp")
        out += '&';
    else if (entity == "lt")
        out += '<';
    else if (entity == "gt")
        out += '>';
    else if (entity == "quot")
        out += '"';
    else if (entity == "apos")
        out += '\'';
    else if (entity.starts_with('#') && entity.size() > 1) {
        unsigned code = 0;
        const bool hexadecimal = entity[1] == 'x';
        const std::string_view digits = entity.substr(hexadecimal ? 2 : 1);
        const auto [end, problem] =
            std::from_chars(digits.data(), digits.data() + digits.size(), code, hexadecimal ? 16 : 10);
        if (digits.empty() || problem != std::errc{} || end != digits.data() + digits.size() || code == 0 ||
            code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    } else {
        return false;
    }
    return true;
}

namespace {

// Our own reader rather than a library's: the art check runs in the phone's build too (its tests under node),
// where the system's XML libraries cannot be linked, and its messages name the tag and the line at fault in
// the words the art check prints.
class XmlReader {
public:
    explicit XmlReader(std::string_view text) : s_{text} {}

    std::optional<XmlElement> document(std::string& error) {
        std::optional<XmlElement> root;
        if (s_.text.starts_with("\xEF\xBB\xBF")) s_.at = 3;
        while (error_.empty()) {
            s_.skipSpace();
            if (s_.done()) break;
            if (!rest().starts_with("<")) {
                fault("text outside the root element");
                break;
            }
            if (skipMarkup()) continue;
            if (root) {
                fault("a second root element");
                break;
            }
            root = element(1);
        }
        if (error_.empty() && !root) fault("no element");
        if (!error_.empty()) {
            error = error_;
            return std::nullopt;
        }
        return root;
    }

private:
    SvgScanner s_;
    std::string error_;
    std::size_t elements_ = 0;
    std::size_t linesCountedTo_ = 0;  // the line of the reader's place is counted this far
    int line_ = 1;

    // The line the reader is on, counted on from where it was last asked: the reader only moves forward.
    int line() {
        for (; linesCountedTo_ < s_.at && linesCountedTo_ < s_.text.size(); ++linesCountedTo_)
            line_ += s_.text[linesCountedTo_] == '\n';
        return line_;
    }

    std::string_view rest() const { return s_.text.substr(s_.at); }

    void fault(const std::string& message) {
        if (!error_.empty()) return;
        std::size_t line = 1;
        for (std::size_t i = 0; i < s_.at && i < s_.text.size(); ++i) line += s_.text[i] == '\n';
        error_ = message + " on line " + std::to_string(line);
    }

    // Comments and processing instructions are passed over; a document type is refused (its entities
    // could make small bytes into much text). Answers whether markup of that kind was there.
    bool skipMarkup() {
        auto skipTo = [&](std::string_view end, const char* what) {
            const std::size_t found = s_.text.find(end, s_.at);
            if (found == std::string_view::npos) {
                fault(std::string("an unfinished ") + what);
                s_.at = s_.text.size();
            } else {
                s_.at = found + end.size();
            }
            return true;
        };
        if (rest().starts_with("<!--")) return skipTo("-->", "comment");
        if (rest().starts_with("<?")) return skipTo("?>", "processing instruction");
        if (rest().starts_with("<!")) {
            fault("a document type or CDATA section, which are not read");
            return true;
        }
        return false;
    }

    static bool nameStart(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }
    static bool nameChar(char c) { return nameStart(c) || isSvgDigit(c) || c == '-' || c == '.'; }

    std::string name() {
        const std::size_t from = s_.at;
        if (!nameStart(s_.peek())) return {};
        while (!s_.done() && nameChar(s_.peek())) ++s_.at;
        return std::string(s_.text.substr(from, s_.at - from));
    }

    // Character data up to `end` with its entities replaced.
    bool decode(std::string_view raw, std::string& out) {
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            const std::size_t semi = raw.find(';', i);
            if (semi == std::string_view::npos || semi - i > 10) return false;
            const std::string_view entity = raw.substr(i + 1, semi - i - 1);
            i = semi;
            if (!appendSvgEntity(entity, out)) return false;
        }
        return true;
    }

    // The element starting at '<', with everything in it.
    XmlElement element(int depth) {
        XmlElement out;
        if (depth > maxSvgDepth) {
            fault("elements nested too deep");
            return out;
        }
        if (++elements_ > maxSvgElements) {
            fault("too many elements");
            return out;
        }
        out.line = line();
        ++s_.at;  // '<'
        out.name = name();
        if (out.name.empty()) {
            fault("a tag with no name");
            return out;
        }
        for (;;) {
            const std::size_t before = s_.at;
            s_.skipSpace();
            if (s_.done()) {
                fault("an unfinished tag <" + out.name + ">");
                return out;
            }
            if (rest().starts_with("/>")) {
                s_.at += 2;
                return out;
            }
            if (s_.peek() == '>') {
                ++s_.at;
                break;
            }
            if (s_.at == before) {
                fault("no space before an attribute of <" + out.name + ">");
                return out;
            }
            std::string attribute = name();
            if (attribute.empty()) {
                fault("an unfinished tag <" + out.name + ">");
                return out;
            }
            s_.skipSpace();
            if (s_.peek() != '=') {
                fault("the attribute " + attribute + " has no value");
                return out;
            }
            ++s_.at;
            s_.skipSpace();
            const char quote = s_.peek();
            if (quote != '"' && quote != '\'') {
                fault("the value of " + attribute + " is not quoted");
                return out;
            }
            const std::size_t end = s_.text.find(quote, s_.at + 1);
            if (end == std::string_view::npos) {
                fault("the value of " + attribute + " is not closed");
                return out;
            }
            const std::string_view raw = s_.text.substr(s_.at + 1, end - s_.at - 1);
            std::string value;
            if (raw.find('<') != std::string_view::npos || !decode(raw, value)) {
                fault("the value of " + attribute + " holds a stray < or &");
                return out;
            }
            s_.at = end + 1;
            for (const auto& [known, _] : out.attributes)
                if (known == attribute) {
                    fault("the attribute " + attribute + " twice on <" + out.name + ">");
                    return out;
                }
            out.attributes.emplace_back(std::move(attribute), std::move(value));
        }
        // The content, up to the matching end tag.
        while (error_.empty()) {
            if (s_.done()) {
                fault("<" + out.name + "> is not closed");
                return out;
            }
            if (s_.peek() != '<') {
                const std::size_t end = std::min(s_.text.find('<', s_.at), s_.text.size());
                XmlElement text;
                if (!decode(s_.text.substr(s_.at, end - s_.at), text.text)) {
                    fault("a stray & in the text");
                    return out;
                }
                s_.at = end;
                if (!out.children.empty() && out.children.back().name.empty())
                    out.children.back().text += text.text;
                else
                    out.children.push_back(std::move(text));
                continue;
            }
            if (rest().starts_with("</")) {
                s_.at += 2;
                const std::string closing = name();
                s_.skipSpace();
                if (closing != out.name || s_.peek() != '>') {
                    fault("<" + out.name + "> closed by </" + closing + ">");
                    return out;
                }
                ++s_.at;
                return out;
            }
            if (skipMarkup()) continue;
            out.children.push_back(element(depth + 1));
        }
        return out;
    }
};

}  // namespace

std::optional<XmlElement> readXmlDocument(std::string_view text, std::string& error) {
    return XmlReader(text).document(error);
}

}  // namespace pictolock::frontend
