// A small XML reader that walks an SVG of the game's art and notes every fault it finds.
#include "tools/assets/svg_check.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "frontend/svg/number_scanner.h"
#include "frontend/svg/xml_reader.h"

namespace pictolock {

namespace {

// Elements that run code, pull in other documents or pictures, or restyle the file.
const std::set<std::string, std::less<>> forbiddenElements{"script",
                                                           "image",
                                                           "foreignObject",
                                                           "style",
                                                           "a",
                                                           "feImage",
                                                           "iframe",
                                                           "embed",
                                                           "object",
                                                           "audio",
                                                           "video",
                                                           "animation",
                                                           "handler",
                                                           "listener",
                                                           "set",
                                                           "animate",
                                                           "animateMotion",
                                                           "animateTransform",
                                                           "discard",
                                                           "font-face-uri",
                                                           "font-face-src",
                                                           "cursor"};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':';
}
bool isNameChar(char c) {
    return isNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    SvgReport run() {
        skipDeclaration();
        while (pos_ < text_.size() && report_.faults.size() < 20) step();
        if (!stack_.empty()) fault("<" + stack_.back() + "> is never closed");
        if (!sawRoot_) fault("no <svg> element");
        return std::move(report_);
    }

private:
    void fault(std::string message) {
        report_.faults.push_back("line " + std::to_string(lineAt(pos_)) + ": " + std::move(message));
    }
    int lineAt(size_t at) const {
        return 1 + static_cast<int>(std::count(
                       text_.begin(), text_.begin() + static_cast<long>(std::min(at, text_.size())), '\n'));
    }
    bool startsWith(std::string_view s) const { return text_.substr(pos_).starts_with(s); }

    void skipDeclaration() {
        if (startsWith("\xEF\xBB\xBF")) pos_ += 3;
        if (startsWith("<?xml")) {
            const size_t end = text_.find("?>", pos_);
            if (end == std::string_view::npos) return fault("the XML declaration is never closed");
            pos_ = end + 2;
        }
    }

    void step() {
        if (startsWith("<!--")) {
            const size_t end = text_.find("-->", pos_ + 4);
            if (end == std::string_view::npos) {
                fault("a comment is never closed");
                pos_ = text_.size();
                return;
            }
            pos_ = end + 3;
        } else if (startsWith("<![CDATA[")) {
            const size_t end = text_.find("]]>", pos_);
            if (stack_.empty()) fault("character data outside the <svg> element");
            if (end == std::string_view::npos) {
                fault("a CDATA section is never closed");
                pos_ = text_.size();
                return;
            }
            pos_ = end + 3;
        } else if (startsWith("<!")) {
            fault("declarations such as <!DOCTYPE> or <!ENTITY> are not allowed");
            pos_ = text_.size();
        } else if (startsWith("<?")) {
            fault("processing instructions are not allowed");
            const size_t end = text_.find("?>", pos_);
            pos_ = end == std::string_view::npos ? text_.size() : end + 2;
        } else if (startsWith("</")) {
            closeTag();
        } else if (startsWith("<")) {
            openTag();
        } else {
            characters();
        }
    }

    std::string readName() {
        const size_t start = pos_;
        if (pos_ < text_.size() && isNameStart(text_[pos_])) {
            while (pos_ < text_.size() && isNameChar(text_[pos_])) ++pos_;
        }
        return std::string(text_.substr(start, pos_ - start));
    }
    void skipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }

    void closeTag() {
        pos_ += 2;
        const std::string name = readName();
        skipSpace();
        if (pos_ >= text_.size() || text_[pos_] != '>') {
            fault("a closing tag </" + name + " is broken");
            pos_ = text_.size();
            return;
        }
        ++pos_;
        if (stack_.empty() || stack_.back() != name) {
            fault("</" + name + "> does not close the open element");
            pos_ = text_.size();
            return;
        }
        stack_.pop_back();
    }

    void openTag() {
        ++pos_;
        const std::string name = readName();
        if (name.empty()) {
            fault("a \"<\" that starts no tag");
            pos_ = text_.size();
            return;
        }
        if (stack_.empty()) {
            if (sawRoot_) fault("more than one root element");
            if (name != "svg") fault("the root element is <" + name + ">, not <svg>");
            sawRoot_ = true;
        }
        if (forbiddenElements.contains(name) || forbiddenElements.contains(lower(name)))
            fault("<" + name + "> is not allowed");
        std::set<std::string> seen;
        for (;;) {
            skipSpace();
            if (pos_ >= text_.size()) {
                fault("the tag <" + name + "> is never closed");
                return;
            }
            if (text_[pos_] == '>') {
                ++pos_;
                stack_.push_back(name);
                return;
            }
            if (startsWith("/>")) {
                pos_ += 2;
                return;
            }
            const std::string attribute = readName();
            if (attribute.empty()) {
                fault("a broken attribute in <" + name + ">");
                pos_ = text_.size();
                return;
            }
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != '=') {
                fault("the attribute " + attribute + " has no value");
                pos_ = text_.size();
                return;
            }
            ++pos_;
            skipSpace();
            if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) {
                fault("the value of " + attribute + " is not quoted");
                pos_ = text_.size();
                return;
            }
            const char quote = text_[pos_++];
            const size_t end = text_.find(quote, pos_);
            if (end == std::string_view::npos) {
                fault("the value of " + attribute + " is never closed");
                pos_ = text_.size();
                return;
            }
            const std::string_view raw = text_.substr(pos_, end - pos_);
            pos_ = end + 1;
            if (raw.find('<') != std::string_view::npos) fault("a \"<\" inside the value of " + attribute);
            if (!seen.insert(attribute).second) fault("the attribute " + attribute + " appears twice");
            checkAttribute(name, attribute, decode(raw));
        }
    }

    void characters() {
        const size_t end = std::min(text_.find('<', pos_), text_.size());
        const std::string_view chars = text_.substr(pos_, end - pos_);
        if (stack_.empty() && !trim(chars).empty()) fault("text outside the <svg> element");
        decode(chars);
        pos_ = end;
    }

    // Replaces the five named entities and character references as the game's reader does; any other
    // entity is a fault.
    std::string decode(std::string_view raw) {
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            const size_t semi = raw.find(';', i);
            const std::string_view ref = raw.substr(i + 1, semi == std::string_view::npos ? 0 : semi - i - 1);
            if (semi == std::string_view::npos || !frontend::appendSvgEntity(ref, out)) {
                fault("an unknown entity &" + std::string(ref) + ";");
                return out;
            }
            i = semi;
        }
        return out;
    }

    void checkAttribute(const std::string& element, const std::string& name, const std::string& value) {
        const std::string lname = lower(name);
        const std::string lvalue = lower(value);
        if (lname.starts_with("on")) fault("the event attribute " + name + " is not allowed");
        if (lname == "xml:base") fault("xml:base is not allowed");
        if (lname == "href" || lname == "xlink:href") {
            if (!value.starts_with("#")) fault(name + "=\"" + value + "\" points outside the file");
        }
        if (lname != "xmlns" && !lname.starts_with("xmlns:")) {
            for (size_t at = lvalue.find("url("); at != std::string::npos; at = lvalue.find("url(", at + 4)) {
                std::string_view rest = std::string_view(lvalue).substr(at + 4);
                while (!rest.empty() && (rest.front() == ' ' || rest.front() == '"' || rest.front() == '\''))
                    rest.remove_prefix(1);
                if (!rest.starts_with("#")) fault(name + " uses url() outside the file");
            }
            if (lvalue.find("javascript:") != std::string::npos ||
                lvalue.find("@import") != std::string::npos || lvalue.find("data:") != std::string::npos)
                fault(name + " holds a script, an import or embedded data");
        }
        if (lname == "font-family") checkFontFamily(value);
        if (lname == "font-size") checkFontSize(value);
        if (lname == "style") {
            // Declarations "property: value" separated by ";".
            size_t start = 0;
            while (start < value.size()) {
                const size_t end = std::min(value.find(';', start), value.size());
                const std::string_view decl = std::string_view(value).substr(start, end - start);
                const size_t colon = decl.find(':');
                if (colon != std::string_view::npos) {
                    const std::string property = lower(trim(decl.substr(0, colon)));
                    const std::string_view v = trim(decl.substr(colon + 1));
                    if (property == "font-family") checkFontFamily(v);
                    if (property == "font-size") checkFontSize(v);
                    if (property == "font")
                        fault("use font-family and font-size rather than the font shorthand");
                }
                start = end + 1;
            }
        }
        if (element == "svg" && stack_.empty() && name == "viewBox") readViewBox(value);
    }

    void checkFontFamily(std::string_view value) {
        size_t start = 0;
        while (start <= value.size()) {
            const size_t end = std::min(value.find(',', start), value.size());
            std::string_view family = trim(value.substr(start, end - start));
            if (family.size() >= 2 && (family.front() == '\'' || family.front() == '"')) {
                family.remove_prefix(1);
                family.remove_suffix(1);
            }
            if (family != "DejaVu Sans" && family != "sans-serif")
                fault("the font \"" + std::string(family) + "\" is not DejaVu Sans");
            start = end + 1;
        }
    }

    void checkFontSize(std::string_view value) {
        const auto size = frontend::readSvgNumber(value);
        if (!size)
            fault("the font size \"" + std::string(value) + "\" is not a plain number of px");
        else if (*size < 28)
            fault("text of " + std::string(value) + " is smaller than 28 px");
    }

    void readViewBox(std::string_view value) {
        const auto parts = frontend::readSvgNumbers(value, 4);
        if (!parts || parts->size() != 4 || (*parts)[2] <= 0 || (*parts)[3] <= 0)
            return fault("the viewBox is not four numbers");
        if ((*parts)[0] != 0 || (*parts)[1] != 0) fault("the viewBox does not start at 0 0");
        report_.viewWidth = (*parts)[2];
        report_.viewHeight = (*parts)[3];
    }

    std::string_view text_;
    size_t pos_ = 0;
    std::vector<std::string> stack_;
    bool sawRoot_ = false;
    SvgReport report_;
};

}  // namespace

SvgReport checkSvg(std::string_view text) {
    return Reader(text).run();
}

}  // namespace pictolock
