// The SVG reader: path data, transforms, text, every shipped picture, and the faults it refuses.
#include "frontend/svg_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pictolock::frontend {
namespace {

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", std::abs(v) < 1e-9 ? 0.0 : v);
    return text;
}

// The segments as "M0,0 L10,0 C1,1 2,2 3,3 Z".
std::string written(const std::vector<SvgSegment>& path) {
    std::string out;
    for (const SvgSegment& s : path) {
        if (!out.empty()) out += ' ';
        switch (s.kind) {
            case SvgSegment::Kind::move: out += "M" + number(s.x) + "," + number(s.y); break;
            case SvgSegment::Kind::line: out += "L" + number(s.x) + "," + number(s.y); break;
            case SvgSegment::Kind::cubic:
                out += "C" + number(s.x1) + "," + number(s.y1) + " " + number(s.x2) + "," + number(s.y2) +
                       " " + number(s.x) + "," + number(s.y);
                break;
            case SvgSegment::Kind::close: out += "Z"; break;
        }
    }
    return out;
}

std::string svg(const std::string& inside) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" viewBox=\"0 0 100 50\">" +
           inside + "</svg>";
}

TEST(SvgReader, PathDataReadsTheWaySvgWritesItUpToItsFirstFault) {
    struct Case {
        const char* data;
        const char* segments;
        bool fault;  // a fault is named: SVG draws a path up to its first fault
    };
    const Case cases[] = {
        {"M0 0L10 0 20 0", "M0,0 L10,0 L20,0", false},  // a command repeats without its letter
        {"m1 1 2 2 3 3", "M1,1 L3,3 L6,6", false},      // numbers after a move are lines
        {"M1.5.5L1e2-1", "M1.5,0.5 L100,-1", false},    // a second point starts a number; exponents
        {"M0,0 h10 v10 H0 z", "M0,0 L10,0 L10,10 L0,10 Z", false},  // horizontal and vertical lines
        {"M10 10l5 0zm1 1", "M10,10 L15,10 Z M11,11", false},       // after a close, the subpath's start
        {"M0 0c1 1 2 2 3 3s4 4 5 5", "M0,0 C1,1 2,2 3,3 C4,4 7,7 8,8", false},  // the reflected control point
        {"M0 0S1 1 2 2", "M0,0 C0,0 1,1 2,2", false},  // with no curve before, the current point
        {"M0 0Q3 0 3 3", "M0,0 C2,0 3,1 3,3", false},  // a quadratic as the cubic it is
        {"M0 0q3 0 3 3t3 0", "M0,0 C2,0 3,1 3,3 C3,5 4,5 6,3", false},
        // flags packed
        {"M0 0a5 5 0 0110 0", "M0,0 C0,-2.761 2.239,-5 5,-5 C7.761,-5 10,-2.761 10,0", false},
        {"M0 0a5 5 0 01 10 0", "M0,0 C0,-2.761 2.239,-5 5,-5 C7.761,-5 10,-2.761 10,0", false},
        // the other sweep
        {"M0 0A5 5 0 0 0 10 0", "M0,0 C0,2.761 2.239,5 5,5 C7.761,5 10,2.761 10,0", false},
        // radii grown to fit
        {"M0 0A1 1 0 0 1 10 0", "M0,0 C0,-2.761 2.239,-5 5,-5 C7.761,-5 10,-2.761 10,0", false},
        {"M0 0A0 5 0 0 1 10 0", "M0,0 L10,0", false},  // no radius: a line
        {"M3 4A5 5 0 0 1 3 4", "M3,4", false},         // an arc to where it is: nothing
        {"  M 0 , 0 L +5 , -.5e1  ", "M0,0 L5,-5", false},
        {"L10 10", "", true},       // no move first
        {"10 10", "", true},        // no command at all
        {"M0 0L10", "M0,0", true},  // a number short
        {"M0 0L10 10 z 5", "M0,0 L10,10 Z", true},
        {"M0 0L1 1x", "M0,0 L1,1", true},       // a letter that is no command
        {"M0 0a5 5 0 2 1 10 0", "M0,0", true},  // a flag is 0 or 1
        {"M0 0L1e999 0", "M0,0", true},         // out of range
        {"M0 0L1e 0", "M0,0", true},            // an exponent with no digits is no part of the number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const SvgPathReading path = readSvgPath(c.data);
        EXPECT_EQ(path.error.empty(), !c.fault) << path.error;
        EXPECT_EQ(written(path.segments), c.segments);
    }
}

TEST(SvgReader, TransformsComposeLeftToRight) {
    struct Case {
        const char* text;
        SvgMatrix matrix;
    };
    const Case cases[] = {
        {"translate(10)", {1, 0, 0, 1, 10, 0}},
        {"translate(10 20) scale(2)", {2, 0, 0, 2, 10, 20}},
        {"scale(2,3)", {2, 0, 0, 3, 0, 0}},
        {"rotate(90)", {0, 1, -1, 0, 0, 0}},
        {"rotate(90 10 10)", {0, 1, -1, 0, 20, 0}},  // about (10, 10), which stays put
        {"matrix(1,2,3,4,5,6)", {1, 2, 3, 4, 5, 6}},
        {"scale(2)translate(1,1)", {2, 0, 0, 2, 2, 2}},
        {" translate( -1.5 , 2e1 ) ", {1, 0, 0, 1, -1.5, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto matrix = readSvgTransform(c.text);
        ASSERT_TRUE(matrix);
        for (const auto& [got, want] : {std::pair(matrix->a, c.matrix.a), std::pair(matrix->b, c.matrix.b),
                                        std::pair(matrix->c, c.matrix.c), std::pair(matrix->d, c.matrix.d),
                                        std::pair(matrix->e, c.matrix.e), std::pair(matrix->f, c.matrix.f)})
            EXPECT_NEAR(got, want, 1e-9);
    }
    for (const char* wrong :
         {"translate(1 2 3)", "spin(4)", "translate(1", "rotate(1 2)", "matrix(1 2 3)", "x"})
        EXPECT_FALSE(readSvgTransform(wrong)) << wrong;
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
    EXPECT_EQ(written(rect.path), "M0,0 L4,0 L4,4 L0,4 Z");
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

TEST(SvgReader, NumbersAndEntitiesReadAloneAsInAnAttribute) {
    EXPECT_EQ(readSvgNumber(" 28px "), 28);
    EXPECT_EQ(readSvgNumber("-1.5e1"), -15);
    EXPECT_FALSE(readSvgNumber("28px", false));
    for (const char* wrong : {"", "2em", "28 px", "1e7", "12 13"})
        EXPECT_FALSE(readSvgNumber(wrong)) << wrong;
    EXPECT_EQ(readSvgNumbers("0 0,96\t96", 4), (std::vector<double>{0, 0, 96, 96}));
    EXPECT_FALSE(readSvgNumbers("0 0 96 96 1", 4));
    EXPECT_FALSE(readSvgNumbers("0,,0", 4));
    std::string out;
    for (const char* entity : {"amp", "lt", "#106", "#x263A"})
        EXPECT_TRUE(appendSvgEntity(entity, out)) << entity;
    EXPECT_EQ(out, "&<j\u263A");
    for (const char* wrong : {"nbsp", "#", "#xZZ", "#0", "#xD800", "#x110000"})
        EXPECT_FALSE(appendSvgEntity(wrong, out)) << wrong;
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
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PICTOLOCK_SOURCE_ASSET_DIR)) {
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
