// The XML reader: elements with their lines and attributes, entities, and the markup it refuses.
#include "frontend/svg/xml_reader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "frontend/svg/svg_limits.h"

namespace pictolock::frontend {
namespace {

TEST(XmlReader, ElementsKeepTheLineTheyBeginOnTheirAttributesInOrderAndTextAcrossComments) {
    const std::string bytes =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
        "<!-- drawn by hand -->\n"
        "<a b='1' c=\"&lt;2&gt;\">x<!-- a gap -->y&amp;<d/>\n"
        "<e\n f=\"3\">\n</e></a>\n";
    std::string error;
    const auto root = readXmlDocument(bytes, error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(root->name, "a");
    EXPECT_EQ(root->line, 3);
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(root->attributes, (Attributes{{"b", "1"}, {"c", "<2>"}}));
    ASSERT_EQ(root->children.size(), 4u);
    EXPECT_EQ(root->children[0].name, "");
    EXPECT_EQ(root->children[0].text, "xy&");  // one run of text, the comment in it left out
    EXPECT_EQ(root->children[1].name, "d");
    EXPECT_EQ(root->children[1].line, 3);
    EXPECT_EQ(root->children[2].text, "\n");
    const XmlElement& e = root->children[3];
    EXPECT_EQ(e.name, "e");
    EXPECT_EQ(e.line, 4);  // the line of its "<", not of its last attribute
    EXPECT_EQ(e.attributes, (Attributes{{"f", "3"}}));
}

TEST(XmlReader, RefusesWhatItDoesNotReadSayingWhatAndOnWhichLine) {
    struct Case {
        const char* bytes;
        const char* error;
    };
    const Case cases[] = {
        {"<a><![CDATA[x]]></a>", "a document type or CDATA section, which are not read on line 1"},
        {"<!DOCTYPE a>\n<a/>", "a document type or CDATA section, which are not read on line 1"},
        {"<a>\n<!-- never closed\n</a>", "an unfinished comment on line 2"},
        {"<?xml version=\"1.0\"", "an unfinished processing instruction on line 1"},
        {"<a\nb=\"1\"c=\"2\"/>", "no space before an attribute of <a> on line 2"},
        {"<a b=\"x<y\"/>", "the value of b holds a stray < or & on line 1"},
        {"<a b=\"&unknown;\"/>", "the value of b holds a stray < or & on line 1"},
        {"<a>&averyverylongname;</a>", "a stray & in the text on line 1"},
        {"<>", "a tag with no name on line 1"},
        {"<a>\n\n<b></a>", "<b> closed by </a> on line 3"},
        {"<a b>", "the attribute b has no value on line 1"},
        {"<a b=\"1\"", "an unfinished tag <a> on line 1"},
        {"<a b='1' b='2'/>", "the attribute b twice on <a> on line 1"},
        {"<a b=1/>", "the value of b is not quoted on line 1"},
        {"<a b=\"1/>", "the value of b is not closed on line 1"},
        {"<a>", "<a> is not closed on line 1"},
        {"<a></a>\njunk", "text outside the root element on line 2"},
        {"<a/><b/>", "a second root element on line 1"},
        {"\n", "no element on line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string error;
        EXPECT_FALSE(readXmlDocument(c.bytes, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(XmlReader, ReadsUpToItsLimitsOfNestingAndElementsAndNoFurther) {
    auto nested = [](int levels) {
        std::string bytes;
        for (int i = 0; i < levels; ++i) bytes += "<g>";
        for (int i = 0; i < levels; ++i) bytes += "</g>";
        return bytes;
    };
    auto flat = [](std::size_t elements) {
        std::string bytes = "<a>";
        for (std::size_t i = 1; i < elements; ++i) bytes += "<b/>";
        return bytes + "</a>";
    };
    std::string error;
    EXPECT_TRUE(readXmlDocument(nested(maxSvgDepth), error)) << error;
    EXPECT_TRUE(readXmlDocument(flat(maxSvgElements), error)) << error;
    EXPECT_FALSE(readXmlDocument(nested(maxSvgDepth + 1), error));
    EXPECT_NE(error.find("elements nested too deep"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(readXmlDocument(flat(maxSvgElements + 1), error));
    EXPECT_NE(error.find("too many elements"), std::string::npos) << error;
}

TEST(XmlReader, EntitiesStandForTheirCharactersAndNothingElse) {
    std::string out;
    for (const char* entity : {"amp", "lt", "#106", "#x263A"})
        EXPECT_TRUE(appendSvgEntity(entity, out)) << entity;
    EXPECT_EQ(out, "&<j\u263A");
    for (const char* wrong : {"nbsp", "#", "#xZZ", "#0", "#xD800", "#x110000"})
        EXPECT_FALSE(appendSvgEntity(wrong, out)) << wrong;
}

}  // namespace
}  // namespace pictolock::frontend
