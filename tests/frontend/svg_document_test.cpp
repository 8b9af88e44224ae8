// The SVG reader: styles, text, where each element came from, every shipped picture, and what it refuses.
#include "frontend/svg/svg_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "written_path.h"

namespace pictolock::frontend {
namespace {

std::string svg(const std::string& inside) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" viewBox=\"0 0 100 50\">" +
           inside + "</svg>";
}

TEST(SvgReader, StylesInheritThroughGroupsButOpacityAndTransformStayOnTheirElement) {
    const SvgReading reading = readSvgDocument(
        svg("<g fill=\"#F00\" stroke-width=\"3\" opacity=\"0.5\" transform=\"translate(1 2)\">"
            "<g stroke=\"#00ff00\"><rect width=\"4\" height=\"4\" fill-opacity=\".25\" "
            "stroke-width=\"0\"/></g></g>"));
    ASSERT_TRUE(reading.document) << reading.error;
    EXPECT_TRUE(reading.unknown.empty());
    const SvgNode& outer = reading.document->root.children.at(0);
    const SvgNode& inner = outer.children.at(0);
    const SvgNode& rect = inner.children.at(0);
    EXPECT_EQ(outer.opacity, 0.5);
    EXPECT_EQ(inner.opacity, 1);
    EXPECT_FALSE(inner.transform);
    const SvgStyle style = rect.style.over(inner.style.over(outer.style));
    EXPECT_EQ(style.fill, (SvgPaint{SvgPaint::Kind::colour, {1, 0, 0}, {}}));
    EXPECT_EQ(style.stroke, (SvgPaint{SvgPaint::Kind::colour, {0, 1, 0}, {}}));
    EXPECT_EQ(style.strokeWidth, 0);
    EXPECT_EQ(style.fillOpacity, 0.25);
    EXPECT_EQ(writtenPath(rect.path), "M0,0 L4,0 L4,4 L0,4 Z");
}

TEST(SvgReader, TextKeepsItsTspansInOrderWithWhiteSpaceCollapsed) {
    const SvgReading reading =
        readSvgDocument(svg("<text x=\"5\" y=\"6\" font-weight=\"bold\" font-size=\"12\" "
                            "letter-spacing=\"-2\" text-anchor=\"end\">"
                            "\n  A=1  B=2 <tspan fill=\"#4A90C2\"> C\t&amp; D </tspan> &#x45;  </text>"));
    ASSERT_TRUE(reading.document) << reading.error;
    EXPECT_TRUE(reading.unknown.empty());
    const SvgNode& text = reading.document->root.children.at(0);
    ASSERT_EQ(text.kind, SvgNode::Kind::text);
    EXPECT_EQ(text.textX, 5);
    EXPECT_EQ(text.textY, 6);
    ASSERT_EQ(text.runs.size(), 3u);
    EXPECT_EQ(text.runs[0].text, "A=1 B=2 ");
    EXPECT_EQ(text.runs[1].text, "C & D ");
    EXPECT_EQ(text.runs[1].style.fill,
              (SvgPaint{SvgPaint::Kind::colour, {0x4A / 255.0, 0x90 / 255.0, 0xC2 / 255.0}, {}}));
    EXPECT_EQ(text.runs[2].text, "E");
    EXPECT_EQ(text.style.bold, true);
    EXPECT_EQ(text.style.letterSpacing, -2);
    EXPECT_EQ(text.style.anchor, SvgAnchor::end);
}

TEST(SvgReader, EachDrawnElementKeepsItsNameLineAndClassesForTheArtCheck) {
    const SvgReading reading = readSvgDocument(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\">\n"
        "<clipPath id=\"c\">\n<rect width=\"9\" height=\"9\"/></clipPath>\n"
        "<g class=\" wall\tbleed \"><circle r=\"2\"/>\n\n<text y=\"8\">x</text></g>\n</svg>");
    ASSERT_TRUE(reading.document) << reading.error;
    EXPECT_TRUE(reading.unknown.empty());
    const SvgNode& root = reading.document->root;
    EXPECT_EQ(root.element, "svg");
    EXPECT_EQ(root.line, 1);
    ASSERT_EQ(root.children.size(), 1u);
    const SvgNode& group = root.children[0];
    EXPECT_EQ(group.element, "g");
    EXPECT_EQ(group.line, 4);
    EXPECT_EQ(group.classes, (std::vector<std::string>{"wall", "bleed"}));
    ASSERT_EQ(group.children.size(), 2u);
    EXPECT_EQ(group.children[0].element, "circle");
    EXPECT_EQ(group.children[0].line, 4);
    EXPECT_EQ(group.children[1].element, "text");
    EXPECT_EQ(group.children[1].line, 6);
    const SvgClip& clip = reading.document->clips.at("c");
    ASSERT_EQ(clip.shapes.size(), 1u);
    EXPECT_EQ(clip.shapes[0].element, "rect");
    EXPECT_EQ(clip.shapes[0].line, 3);
}

TEST(SvgReader, EveryElementAttributeAndValueItDoesNotDrawIsNamed) {
    const SvgReading reading = readSvgDocument(
        svg("<filter id=\"f\"/><rect style=\"fill:red\" width=\"1\" height=\"1\" fill=\"red\"/>"
            "<circle r=\"2\" stroke-linejoin=\"wobbly\"/><text font-family=\"Comic\">x<a>y</a></text>"
            "<path d=\"M0 0L\"/>stray"));
    ASSERT_TRUE(reading.document) << reading.error;
    const std::vector<std::string> expected{
        "the element <filter>",
        "the attribute style of <rect>",
        "the value \"red\" of fill on <rect>",
        "the value \"wobbly\" of stroke-linejoin on <circle>",
        "the value \"Comic\" of font-family on <text>",
        "the element <a> in <text>",
        "path data of <path>: a number missing after 'L' at character 6",
        "text outside <text> in <svg>",
    };
    EXPECT_EQ(reading.unknown, expected);
}

TEST(SvgReader, WhatIsNoSvgIsRefusedWithAMessage) {
    std::string deep = "<svg width=\"1\" height=\"1\">";
    for (int i = 0; i < 70; ++i) deep += "<g>";
    for (int i = 0; i < 70; ++i) deep += "</g>";
    deep += "</svg>";
    struct Case {
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"", "empty"},
        {"not a picture", "text outside the root element"},
        {"<svg", "unfinished tag"},
        {"<svg width=\"1\" height=\"1\">", "not closed"},
        {"<svg width=\"1\" height=\"1\"></g>", "closed by </g>"},
        {"<!DOCTYPE svg [<!ENTITY a \"aaaa\">]><svg width=\"1\" height=\"1\"/>", "document type"},
        {"<rect width=\"1\" height=\"1\"/>", "the root element is <rect>"},
        {"<svg/>", "no size"},
        {"<svg width=\"1\" width=\"2\" height=\"1\"/>", "twice"},
        {"<svg width=\"1\" height=\"1\">&bogus;</svg>", "stray &"},
        {"<svg width=\"1\" height=\"1\"/><svg/>", "a second root"},
        {"<svg width=1 height=1/>", "not quoted"},
        {deep, "nested too deep"},
        {std::string(maxSvgBytes + 1, ' '), "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 60));
        const SvgReading reading = readSvgDocument(c.bytes);
        EXPECT_FALSE(reading.document);
        EXPECT_NE(reading.error.find(c.says), std::string::npos) << reading.error;
    }
}

TEST(SvgReader, EveryShippedPictureReadsWithNothingLeftOut) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PICTOLOCK_ASSET_DIR)) {
        if (entry.path().extension() != ".svg") continue;
        ++files;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const SvgReading reading = readSvgDocument(bytes.str());
        ASSERT_TRUE(reading.document) << reading.error;
        EXPECT_EQ(reading.unknown, std::vector<std::string>{});
        EXPECT_GT(reading.document->root.children.size(), 0u);
        for (const auto& [id, clip] : reading.document->clips) EXPECT_FALSE(clip.shapes.empty()) << id;
        for (const auto& [id, gradient] : reading.document->gradients)
            EXPECT_GE(gradient.stops.size(), 2u) << id;
    }
    EXPECT_GT(files, 50);
}

}  // namespace
}  // namespace pictolock::frontend
