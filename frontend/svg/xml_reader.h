// Reads the XML the art is written in into a tree of elements with their lines; refuses what it cannot read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pictolock::frontend {

// An element with its attributes in the order written and its content, or a run of character data.
struct XmlElement {
    std::string name;  // empty: character data in `text`
    std::string text;
    int line = 0;  // where the element begins
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlElement> children;
};

// The root element of a whole document, its entities replaced and its comments and processing instructions
// passed over; or nothing, with `error` saying what is wrong on which line. A document type or a CDATA
// section is refused, and so is more than maxSvgElements elements or maxSvgDepth levels (svg_limits.h).
std::optional<XmlElement> readXmlDocument(std::string_view text, std::string& error);

// Appends the character that an entity reference stands for (`entity` is what stands between & and ;, such
// as "amp" or "#x263A"); false when it stands for none.
bool appendSvgEntity(std::string_view entity, std::string& out);

}  // namespace pictolock::frontend
