// The shipped art: every picture the game names exists, is safe, fits its box, keeps its text and shapes
// clear of edges, and the layout matches the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/game.h"
#include "app/layout.h"
#include "tools/assets/svg_check.h"

namespace pictolock {
namespace {

namespace fs = std::filesystem;

const fs::path assetDir = PICTOLOCK_ASSET_DIR;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

bool mentions(const SvgReport& report, std::string_view words) {
    for (const std::string& f : report.faults) {
        if (f.find(words) != std::string::npos) return true;
    }
    return false;
}

std::string svg(std::string_view body, std::string_view root = R"svg(viewBox="0 0 96 96")svg") {
    return std::string(R"svg(<?xml version="1.0" encoding="UTF-8"?>)svg") +
           "\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + std::string(root) +
           ">\n<!-- a test picture -->\n" + std::string(body) + "\n</svg>\n";
}

TEST(SvgCheck, APlainPictureWithTextGradientsAndInnerReferencesPasses) {
    const std::string ok =
        svg(R"svg(<defs><linearGradient id="g"><stop offset="0" stop-color="#fff"/></linearGradient>
<path id="p" d="M0 0 L10 10"/></defs>
<rect width="96" height="96" fill="url(#g)" style="stroke: #000; font-family: 'DejaVu Sans'"/>
<use href="#p" xlink:href="#p"/>
<text font-family="DejaVu Sans" font-size="28px" font-weight="bold">A &amp; B &#x263A;</text>
<![CDATA[ plain ]]>)svg");
    const SvgReport report = checkSvg(ok);
    EXPECT_TRUE(report.ok()) << report.faults.front();
    EXPECT_EQ(report.viewWidth, 96);
    EXPECT_EQ(report.viewHeight, 96);
}

TEST(SvgCheck, AnythingThatReachesOutsideTheFileOrRunsCodeIsRefused) {
    const std::pair<std::string, std::string_view> cases[] = {
        {svg("<script>alert(1)</script>"), "<script> is not allowed"},
        {svg(R"svg(<image href="photo.png" width="9" height="9"/>)svg"), "<image> is not allowed"},
        {svg(R"svg(<foreignObject><p>hi</p></foreignObject>)svg"), "<foreignObject> is not allowed"},
        {svg("<style>rect{fill:red}</style>"), "<style> is not allowed"},
        {svg(R"svg(<a href="https://example.com"><rect/></a>)svg"), "<a> is not allowed"},
        {svg(R"svg(<set attributeName="href" to="x.svg"/>)svg"), "<set> is not allowed"},
        {svg(R"svg(<use href="other.svg#p"/>)svg"), "points outside the file"},
        {svg(R"svg(<use xlink:href="https://example.com/x.svg#p"/>)svg"), "points outside the file"},
        {svg(R"svg(<rect fill="url(https://example.com/p.svg#g)"/>)svg"), "url() outside the file"},
        {svg(R"svg(<rect style="fill: url( 'x.svg#g' )"/>)svg"), "url() outside the file"},
        {svg(R"svg(<rect onload="alert(1)"/>)svg"), "event attribute onload"},
        {svg(R"svg(<rect ONCLICK="alert(1)"/>)svg"), "event attribute ONCLICK"},
        {svg(R"svg(<g xml:base="https://example.com/"/>)svg"), "xml:base"},
        {svg(R"svg(<rect fill="javascript:alert(1)"/>)svg"), "script, an import"},
        // A character reference spells what the game's reader reads.
        {svg(R"svg(<rect fill="&#106;avascript:alert(1)"/>)svg"), "script, an import"},
        {svg(R"svg(<rect mask="data:image/png;base64,AAAA"/>)svg"), "embedded data"},
        {"<!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n" + svg("<text>&x;</text>"),
         "<!DOCTYPE>"},
        {svg("<text>&nbsp;</text>"), "unknown entity &nbsp;"},
        {svg("<?php echo 1 ?>"), "processing instructions"},
    };
    for (const auto& [text, says] : cases) {
        const SvgReport report = checkSvg(text);
        EXPECT_TRUE(mentions(report, says))
            << text << "\n-> " << (report.ok() ? "passed" : report.faults.front());
    }
}

TEST(SvgCheck, BrokenMarkupWrongFontsAndSmallTextAreRefused) {
    const std::pair<std::string, std::string_view> cases[] = {
        {svg("<g><rect/>"), "does not close"},
        {svg("<g></rect></g>"), "does not close"},
        {svg("<rect width=96/>"), "not quoted"},
        {svg(R"svg(<rect width="96" width="90"/>)svg"), "appears twice"},
        {svg(R"svg(<rect width="96/>)svg"), "<"},
        {svg("<!-- never closed"), "comment is never closed"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 9 9\">", "never closed"},
        {"<html></html>", "not <svg>"},
        {svg("") + "<svg/>", "more than one root"},
        {svg("", R"svg(viewBox="0 0 96")svg"), "four numbers"},
        {svg("", R"svg(viewBox="10 0 96 96")svg"), "does not start at 0 0"},
        {svg(R"svg(<text font-family="Comic Sans MS" font-size="40">x</text>)svg"), "is not DejaVu Sans"},
        {svg(R"svg(<text font-family="DejaVu Sans, Arial" font-size="40">x</text>)svg"),
         "\"Arial\" is not DejaVu Sans"},
        {svg(R"svg(<text font-family="DejaVu Sans" font-size="20">x</text>)svg"), "smaller than 28"},
        {svg(R"svg(<text style="font-size: 12px">x</text>)svg"), "smaller than 28"},
        {svg(R"svg(<text font-size="2em">x</text>)svg"), "plain number of px"},
        {"hello " + svg(""), "text outside"},
    };
    for (const auto& [text, says] : cases) {
        const SvgReport report = checkSvg(text);
        EXPECT_TRUE(mentions(report, says))
            << text << "\n-> " << (report.ok() ? "passed" : report.faults.front());
    }
}

std::string layoutFaults(const std::string& text) {
    std::string all;
    for (const std::string& f : checkArtLayout(text)) all += f + "\n";
    return all;
}

TEST(ArtLayoutCheck, TextCrowdingItsBoxAndArtCutOffByAClipAreFound) {
    const std::string clip =
        R"svg(<defs><clipPath id="card"><rect x="8" y="8" width="80" height="80"/></clipPath></defs>)svg";
    const std::pair<std::string, std::string_view> cases[] = {
        // "MW" in 28 px bold is 59 px wide: in a 64 px key it all but touches both sides.
        {svg(R"svg(<rect x="16" y="20" width="64" height="56" fill="#FFFFFF" stroke="#2B2D42" stroke-width="4"/>
<text x="48" y="58" font-size="28" font-weight="bold" text-anchor="middle">MW</text>)svg"),
         "the text \"MW\" comes within 0 px of the edge of its box (line 4)"},
        // Text that starts at its box's left edge, the anchor's default.
        {svg(R"svg(<rect x="4" y="20" width="88" height="56" fill="#FFFFFF"/>
<text x="6" y="58" font-size="28">E</text>)svg"),
         "the text \"E\" comes within 2 px"},
        // Letter spacing widens the row past the box.
        {svg(R"svg(<rect x="10" y="20" width="76" height="56" fill="#FFFFFF"/>
<text x="48" y="58" font-size="28" letter-spacing="12" text-anchor="middle">1 2</text>)svg"),
         "the text \"1 2\" comes within 1 px"},
        // A circle poking out of the card, as a telescope's end did.
        {svg(clip + R"svg(<g clip-path="url(#card)"><circle cx="80" cy="48" r="12" fill="#FFD166"/></g>)svg"),
         "line 4: the <circle> is cut off by the clip of line 4"},
        // The stroke counts: the shape is inside, its outline is not.
        {svg(clip +
             R"svg(<g clip-path="url(#card)"><rect x="20" y="10" width="40" height="40" stroke="#2B2D42" stroke-width="6"/></g>)svg"),
         "the <rect> is cut off"},
        // An arc that bulges past the clip although both its ends lie inside.
        {svg(clip +
             R"svg(<g clip-path="url(#card)"><path d="M 20 30 A 28 28 0 0 1 76 30" fill="none"/></g>)svg"),
         "the <path> is cut off"},
        // Inside a turned group the clip turns with the art: a bar running out past its right side is cut.
        {svg(R"svg(<g transform="translate(48 48) rotate(9)"><clipPath id="pic"><rect x="-30" y="-30" width="60" height="60"/></clipPath>
<g clip-path="url(#pic)"><rect x="-20" y="0" width="60" height="10" fill="#A7B1C2"/></g></g>)svg"),
         "the <rect> is cut off by the clip of line 4"},
        // Art the game itself cannot read has no layout to check.
        {svg("<![CDATA[ x ]]>"), "the game cannot read the file (a document type or CDATA section"},
        // A text too is cut off.
        {svg(clip +
             R"svg(<g clip-path="url(#card)"><text x="60" y="60" font-size="40" font-weight="bold">AB</text></g>)svg"),
         "the text \"AB\" is cut off"},
    };
    for (const auto& [text, says] : cases) {
        const std::string faults = layoutFaults(text);
        EXPECT_NE(faults.find(says), std::string::npos)
            << text << "\n-> " << (faults.empty() ? "passed" : faults);
    }
}

TEST(ArtLayoutCheck, RoomyTextBandsBadgesAndMarkedSceneryPass) {
    const std::string clip =
        R"svg(<defs><clipPath id="card"><rect x="8" y="8" width="80" height="80"/></clipPath></defs>)svg";
    const std::string cases[] = {
        // A digit well inside its key.
        svg(R"svg(<rect x="16" y="16" width="64" height="64" rx="10" fill="#FFFFFF" stroke="#2B2D42" stroke-width="4"/>
<text x="48" y="60" font-size="40" font-weight="bold" text-anchor="middle">7</text>)svg"),
        // A number on a round badge that sits over its tray's corner: the badge is what the text sits on.
        svg(R"svg(<rect x="10" y="10" width="76" height="76" fill="#F4E3C3" stroke="#2B2D42" stroke-width="6"/>
<circle cx="14" cy="14" r="20" fill="#FFFFFF" stroke="#2B2D42" stroke-width="4"/>
<text x="14" y="24" font-size="28" font-weight="bold" text-anchor="middle">1</text>)svg"),
        // A label on a drawn tag that hangs over the floor's edge: the tag is what the text sits on.
        svg(R"svg(<rect x="0" y="60" width="96" height="36" fill="#A7B1C2"/>
<path d="M 20 40 H 76 V 90 H 20 Z" fill="#FFF8EC"/>
<text x="48" y="74" font-size="28" font-weight="bold" text-anchor="middle">E</text>)svg"),
        // Sky and ground run across the whole card; the sun stays inside it.
        svg(clip + R"svg(<g clip-path="url(#card)"><rect x="0" y="0" width="96" height="60" fill="#BFE3F2"/>
<path d="M 0 60 Q 48 40 96 60 V 96 H 0 Z" fill="#6BBF8A" stroke="#2B2D42" stroke-width="4"/>
<circle cx="30" cy="30" r="12" fill="#FFD166"/></g>)svg"),
        // A brick wall that runs on under the frame says so.
        svg(clip +
            R"svg(<g clip-path="url(#card)"><g class="wall bleed"><rect x="-20" y="20" width="50" height="20" fill="#EF8354"/></g>
<path class="bleed" d="M 70 96 L 60 50 L 90 50 L 100 96 Z" fill="#7B5EA7"/></g>)svg"),
        // A hill across a turned picture spans that picture's clip, though not the clip's box on the screen.
        svg(R"svg(<g transform="translate(48 48) rotate(9)"><clipPath id="pic"><rect x="-30" y="-30" width="60" height="60"/></clipPath>
<g clip-path="url(#pic)"><path d="M -34 34 V 10 L 0 -4 L 34 10 V 34 Z" fill="#A7B1C2"/></g></g>)svg"),
        // Art outside any clip, and text outside any box, are not judged.
        svg(R"svg(<circle cx="0" cy="0" r="30" fill="#FFD166"/><text x="0" y="90" font-size="30">edge</text>)svg"),
    };
    for (const std::string& text : cases) EXPECT_EQ(layoutFaults(text), "") << text;
}

std::string legibilityFaults(const std::string& text) {
    std::string all;
    for (const std::string& f : checkPhoneLegibility(text).faults) all += f + "\n";
    return all;
}

TEST(PhoneLegibilityCheck, SmallTextThinMarksAndCrowdedNeighboursAreFound) {
    const std::pair<std::string, std::string_view> cases[] = {
        // 28 px text in a group drawn at 70 %: its capitals stand 7 px tall on the phone.
        {svg(R"svg(<g transform="scale(0.7)"><text x="10" y="60" font-size="28">E</text></g>)svg"),
         "line 4: the text \"E\" stands 7.2 px tall on the phone"},
        // A Morse dot of 12 px with a 3 px outline: 7.5 px across on the phone.
        {svg(R"svg(<circle class="mark" cx="48" cy="48" r="6" fill="#2B2D42" stroke="#2B2D42" stroke-width="3"/>)svg"),
         "the <circle> is a mark 7.5 px across on the phone"},
        // A pip inside a marked group, squeezed to half its height as a die's top face is.
        {svg(R"svg(<g class="mark" transform="scale(1 0.5)"><circle cx="48" cy="48" r="10"/></g>)svg"),
         "the <circle> is a mark 5.0 px across"},
        // A dash drawn as a thin bar.
        {svg(R"svg(<rect class="mark" x="20" y="40" width="40" height="12"/>)svg"),
         "is a mark 6.0 px across"},
        // A clock hand of 4 px: 2 px on the phone.
        {svg(R"svg(<path class="mark" d="M 48 48 L 48 12" stroke="#2B2D42" stroke-width="4"/>)svg"),
         "the <path> is a line mark 2.0 px thick on the phone"},
        // A pip on a marked die's face is a mark of its own, not a layer of the face.
        {svg(R"svg(<g class="mark"><rect x="10" y="10" width="76" height="76" fill="#FFFFFF"/><circle cx="30" cy="30" r="5"/></g>)svg"),
         "the <circle> is a mark 5.0 px across"},
        // Two counted dots 4 px apart.
        {svg(R"svg(<g class="mark"><circle cx="20" cy="48" r="10"/><circle cx="44" cy="48" r="10"/></g>)svg"),
         "line 4: the <circle> comes within 2.0 px of the mark on line 4"},
        // The six of a die with its pips close on the diagonal: their boxes overlap, their ink does not.
        {svg(R"svg(<g class="mark"><circle cx="20" cy="20" r="10"/><circle cx="36" cy="36" r="10"/></g>)svg"),
         "comes within 1.3 px of the mark"},
        // Clock numerals on two rows, 3 px apart.
        {svg(R"svg(<text x="30" y="40" font-size="28">11</text>
<text x="30" y="64" font-size="28">10</text>)svg"),
         "line 5: the text \"10\" runs within 1.8 px of the text on line 4"},
        // Two numerals on one row whose letters run into each other.
        {svg(R"svg(<text x="10" y="60" font-size="28">11</text><text x="44" y="60" font-size="28">12</text>)svg"),
         "the text \"12\" runs within 0.0 px"},
    };
    for (const auto& [text, says] : cases) {
        const std::string faults = legibilityFaults(text);
        EXPECT_NE(faults.find(says), std::string::npos)
            << text << "\n-> " << (faults.empty() ? "passed" : faults);
    }
}

TEST(PhoneLegibilityCheck, TextAndMarksAtTheFloorsAndDecorationPass) {
    const std::string cases[] = {
        // The smallest text of the art and a dot just as wide as a mark must be.
        svg(R"svg(<text x="10" y="40" font-size="28">7</text><circle class="mark" cx="70" cy="70" r="8"/>)svg"),
        // A stick of 6 px, and a bar lying across its own ink outline: one mark drawn in two layers.
        svg(R"svg(<g class="mark"><path d="M 20 10 L 20 80" stroke="#2B2D42" stroke-width="6"/>
<rect x="30" y="40" width="50" height="20" fill="#2B2D42"/><rect x="33" y="43" width="44" height="14" fill="#FFD166"/></g>)svg"),
        // Pips 8 px apart on the diagonal, 4 px on the phone.
        svg(R"svg(<g class="mark"><circle cx="20" cy="20" r="10"/><circle cx="40" cy="40" r="10"/></g>)svg"),
        // A tiny highlight that is no mark, and a thin hairline of decoration.
        svg(R"svg(<circle cx="20" cy="20" r="2"/><path d="M 0 50 L 96 50" stroke="#A7B1C2" stroke-width="1"/>)svg"),
        // A title over its own shadow, and a sign set before its number.
        svg(R"svg(<text x="12" y="30" font-size="30">Lock</text><text x="10" y="28" font-size="30">Lock</text>
<text x="10" y="70" font-size="40">+</text><text x="44" y="70" font-size="40">5</text>)svg"),
        // A key's digit above its letters.
        svg(R"svg(<text x="20" y="40" font-size="28">2</text><text x="10" y="66" font-size="28">ABC</text>)svg"),
    };
    for (const std::string& text : cases) EXPECT_EQ(legibilityFaults(text), "") << text;
}

TEST(PhoneLegibilityCheck, TheSmallestOfEachIsMeasuredInCssPixels) {
    const PhoneLegibility measured =
        checkPhoneLegibility(svg(R"svg(<text x="10" y="40" font-size="40">A</text>
<g class="mark"><circle cx="20" cy="70" r="10" stroke="#2B2D42" stroke-width="4"/><circle cx="60" cy="70" r="10"/>
<path d="M 10 90 L 90 90" fill="none" stroke="#2B2D42" stroke-width="8"/></g>)svg"));
    EXPECT_EQ(measured.faults, std::vector<std::string>{});
    // Measured to a tenth of a pixel.
    EXPECT_NEAR(measured.smallestTextHeight.value_or(0), 40 * 0.73 / 2, 0.05);
    EXPECT_NEAR(measured.smallestDot.value_or(0), 10, 0.05);
    EXPECT_NEAR(measured.smallestLine.value_or(0), 4, 0.05);
    EXPECT_NEAR(measured.smallestDotGap.value_or(0), (40 - 12 - 10) / 2.0, 0.05);
}

Layout shippedLayout() {
    const LayoutParse parse = Layout::parse(readFile(assetDir / "layout.txt"));
    if (parse.error) ADD_FAILURE() << "layout.txt line " << parse.error->line << ": " << parse.error->message;
    return parse.layout ? *parse.layout : Layout{};
}

// Every control of every screen, as the game builds them: path, kind and whether it belongs on the screen.
struct ScreenControl {
    std::string path;
    ControlKind kind;
};

void collect(const Control& control, std::vector<ScreenControl>& out) {
    out.push_back({control.path(), control.kind()});
    for (const auto& child : control.children()) collect(*child, out);
}

std::map<std::string, std::vector<ScreenControl>> controlsOfEveryScreen() {
    Stage stage;
    const LevelCatalogue catalogue;
    designControls(stage, catalogue);
    std::map<std::string, std::vector<ScreenControl>> screens;
    for (int p = ScreenId::loading().position(); p <= ScreenId::theEnd().position(); ++p) {
        const std::string label = ScreenId::atPosition(p).name();
        stage.setScreen(label);
        for (const Control* top : stage.topLevelControls()) {
            if (stage.drawnHere(*top)) collect(*top, screens[label]);
        }
    }
    return screens;
}

TEST(ShippedArt, EveryControlOnEveryScreenHasItsPlaceAndArtInTheLayout) {
    const Layout layout = shippedLayout();
    const LevelCatalogue catalogue;
    std::set<std::string> missing;
    for (const auto& [screen, controls] : controlsOfEveryScreen()) {
        for (const ScreenControl& c : controls) {
            const auto place = layout.place(catalogue, screen, c.path);
            ASSERT_TRUE(place) << c.path << " on " << screen << " has no place in layout.txt";
            const LayoutEntry& e = *place->entry;
            if (c.kind == ControlKind::Text) {
                EXPECT_TRUE(e.text) << c.path << " is a text field: its line needs a text size";
            } else {
                EXPECT_FALSE(place->art.empty()) << c.path << " on " << screen << " needs art";
            }
            if (c.kind == ControlKind::Button) {
                EXPECT_GE(e.box.width, 88) << c.path << " is too narrow a tap target";
                EXPECT_GE(e.box.height, 88) << c.path << " is too low a tap target";
            }
            const int frames = c.kind == ControlKind::Animation ? std::max(e.frames, 1) : 1;
            for (int n = 1; n <= frames && !place->art.empty(); ++n) {
                const std::string art = place->artForFrame(n, frames);
                if (!fs::exists(assetDir / art)) missing.insert(art + " (for " + c.path + ")");
            }
        }
    }
    for (const std::string& art : missing) ADD_FAILURE() << "missing art: " << art;
}

TEST(ShippedArt, EveryLineOfTheLayoutPlacesAControlTheGameHas) {
    const Layout layout = shippedLayout();
    std::set<std::string> shared;
    std::map<std::string, std::set<std::string>> own;  // screen -> paths of its own controls
    std::map<int, std::set<std::string>> lockPaths;    // wheel count -> paths below the picture
    {
        Stage stage;
        const LevelCatalogue catalogue;
        designControls(stage, catalogue);
        for (int p = ScreenId::loading().position(); p <= ScreenId::theEnd().position(); ++p) {
            const ScreenId id = ScreenId::atPosition(p);
            stage.setScreen(id.name());
            for (const Control* top : stage.topLevelControls()) {
                std::vector<ScreenControl> all;
                collect(*top, all);
                for (const ScreenControl& c : all) {
                    if (stage.isShared(*top))
                        shared.insert(c.path);
                    else if (const LevelSpec* level = catalogue.levelByLabel(id.name()); level) {
                        if (c.path != level->pictureKey)
                            lockPaths[level->wheelCount].insert(c.path.substr(level->pictureKey.size() + 1));
                    } else {
                        own[id.name()].insert(c.path);
                    }
                }
            }
        }
    }
    for (const Layout::Section& section : layout.sections()) {
        for (const LayoutEntry& e : section.entries) {
            if (e.path == "@background" || section.name == "front-end") continue;
            bool known = false;
            if (section.name == "shared")
                known = shared.contains(e.path);
            else if (section.name == "level")
                known = e.path == "{pictureKey}";
            else if (section.name.starts_with("lock "))
                known = lockPaths[section.name.back() - '0'].contains(e.path);
            else
                known = own[section.name.substr(7)].contains(e.path);
            EXPECT_TRUE(known) << "layout.txt line " << e.line << ": [" << section.name << "] " << e.path
                               << " is no control of the game";
        }
    }
}

TEST(ShippedArt, EveryLevelHasItsPictureAndNoPictureIsLeftOver) {
    std::set<std::string> keys;
    for (const LevelSpec& level : LevelCatalogue{}.rows()) {
        keys.insert(std::string(level.pictureKey) + ".svg");
        EXPECT_TRUE(fs::exists(assetDir / "levels" / (std::string(level.pictureKey) + ".svg")))
            << "level " << level.number << " has no picture " << level.pictureKey << ".svg";
    }
    for (const auto& file : fs::directory_iterator(assetDir / "levels"))
        EXPECT_TRUE(keys.contains(file.path().filename().string())) << file.path() << " belongs to no level";
}

TEST(ShippedArt, EverySvgIsSafeAndDrawnAtTheSizeOfItsBox) {
    // The size each art file is used at, from the layout; a file used at two sizes is a fault of its own.
    const Layout layout = shippedLayout();
    std::map<std::string, std::pair<int, int>> sizeOf;
    for (const Layout::Section& section : layout.sections()) {
        for (const LayoutEntry& e : section.entries) {
            if (e.art.empty()) continue;
            std::vector<std::string> files;
            if (e.frames > 0) {
                Placement p{&e, e.art};
                for (int n = 1; n <= e.frames; ++n) files.push_back(p.artForFrame(n, e.frames));
            } else if (e.art.find("{pictureKey}") != std::string::npos) {
                for (const LevelSpec& level : LevelCatalogue{}.rows())
                    files.push_back("levels/" + std::string(level.pictureKey) + ".svg");
            } else {
                files.push_back(e.art);
            }
            for (const std::string& f : files) {
                const auto [it, fresh] = sizeOf.emplace(f, std::pair{e.box.width, e.box.height});
                EXPECT_TRUE(fresh || it->second == std::pair(e.box.width, e.box.height))
                    << f << " is used at two sizes (layout.txt line " << e.line << ")";
            }
        }
    }
    int checked = 0;
    for (const auto& file : fs::recursive_directory_iterator(assetDir)) {
        if (file.path().extension() != ".svg") continue;
        ++checked;
        const std::string name = fs::relative(file.path(), assetDir).generic_string();
        const SvgReport report = checkSvg(readFile(file.path()));
        for (const std::string& fault : report.faults) ADD_FAILURE() << name << ": " << fault;
        if (const auto it = sizeOf.find(name); it != sizeOf.end() && report.viewWidth) {
            EXPECT_EQ(*report.viewWidth, it->second.first) << name << " is not drawn at its box's width";
            EXPECT_EQ(*report.viewHeight, it->second.second) << name << " is not drawn at its box's height";
        }
    }
    EXPECT_GE(checked, levelCount) << "the level pictures were not found at all";
}

TEST(ShippedArt, NoTextCrowdsItsBoxAndNoPictureIsCutOffByItsFrame) {
    int checked = 0;
    for (const auto& file : fs::recursive_directory_iterator(assetDir)) {
        if (file.path().extension() != ".svg") continue;
        ++checked;
        const std::string name = fs::relative(file.path(), assetDir).generic_string();
        for (const std::string& fault : checkArtLayout(readFile(file.path())))
            ADD_FAILURE() << name << ": " << fault;
    }
    EXPECT_GE(checked, levelCount) << "the level pictures were not found at all";
}

TEST(ShippedArt, EveryTextAndMarkReadsOnASmallPhone) {
    int checked = 0;
    for (const auto& file : fs::recursive_directory_iterator(assetDir)) {
        if (file.path().extension() != ".svg") continue;
        ++checked;
        const std::string name = fs::relative(file.path(), assetDir).generic_string();
        for (const std::string& fault : checkPhoneLegibility(readFile(file.path())).faults)
            ADD_FAILURE() << name << ": " << fault;
    }
    EXPECT_GE(checked, levelCount) << "the level pictures were not found at all";
}

}  // namespace
}  // namespace pictolock
