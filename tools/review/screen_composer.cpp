// Puts each shown control's art into its box of one screen-sized SVG, and writes the text fields.
#include "tools/review/screen_composer.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace pictolock {

namespace {

// Turns the current state of a stage into one SVG document. The composer draws the background,
// then the top-level controls from low to high z, then the extra entries, appending markup to one
// shared body that is wrapped in the outer element at the end. Each control is looked up in the
// layout, drawn as a group and followed by its children inside that group. Art files are inlined
// with renamed ids, and whatever cannot be placed or read is recorded as a problem while drawing
// goes on.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty, which art() then reports because it finds no
    // svg tag in it.
    if (!in) return {};
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// The search resumes after the inserted text. This matters because the replacements used here
// contain the text they replace: id=" becomes id="a1_, and searching from the same spot would
// match it for ever. An empty search text would never finish either.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Quotes are left alone, so the result suits text between tags but not an attribute value.
std::string escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// Good for one run only: the body, the problems and the art counter build up in it, and the result
// is moved out at the end. It keeps references to the stage, layout and catalogue, which must
// outlive it.
class Composer {
public:
    Composer(const Stage& stage, const Layout& layout, const LevelCatalogue& catalogue,
             const std::filesystem::path& assetDir)
        : stage_(stage), layout_(layout), catalogue_(catalogue), assetDir_(assetDir) {}

    ComposedScreen run(const std::vector<const LayoutEntry*>& extraOnTop) {
        if (const auto bg = layout_.background(catalogue_, stage_.screen()))
            art(bg->art, bg->entry->box, 1.0, "");
        std::vector<Control*> tops = stage_.topLevelControls();
        // A stable sort leaves controls with equal z in the order the stage lists them.
        std::stable_sort(tops.begin(), tops.end(),
                         [&](const Control* a, const Control* b) { return z(*a) < z(*b); });
        for (const Control* c : tops) draw(*c);
        for (const LayoutEntry* e : extraOnTop) art(e->art, e->box, 1.0, "");
        // The outer element declares the xlink prefix because inlined art loses its own root tag,
        // and any declaration on it, yet may still use xlink:href.
        out_.svg =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "width=\"720\" height=\"1280\" viewBox=\"0 0 720 1280\">\n<rect width=\"720\" height=\"1280\" "
            "fill=\"#FFF8EC\"/>\n" +
            body_.str() + "</svg>\n";
        return std::move(out_);
    }

private:
    int z(const Control& c) const {
        const auto p = layout_.place(catalogue_, stage_.screen(), c.path());
        // The fallback of 10 only decides when an unplaced control is reported, since draw() draws
        // nothing for it.
        return p ? p->entry->z : 10;
    }

    // Returning early skips the children too, so nothing below a hidden or unplaced control is
    // drawn. Children are drawn in stage order, without sorting by z, and their boxes are in
    // screen coordinates, not relative to the parent's box.
    void draw(const Control& c) {
        if (!stage_.isShown(c)) return;
        const auto place = layout_.place(catalogue_, stage_.screen(), c.path());
        if (!place) {
            out_.problems.push_back(c.path() + " is shown on " + stage_.screen() + " but has no place");
            return;
        }
        const LayoutEntry& e = *place->entry;
        double opacity = 1.0;
        std::string transform;
        if (e.animate == Animate::FadeOut) {
            if (!c.playing()) return;  // nothing to see once it has faded
            // Frame 5 of 20 gives 0.75. The max() avoids dividing by zero when there are no
            // frames.
            opacity = 1.0 - static_cast<double>(c.currentFrame()) / std::max(c.frameCount(), 1);
        } else if (e.animate == Animate::Pop && c.playing()) {
            const double t = static_cast<double>(c.currentFrame()) / std::max(c.frameCount(), 1);
            // Grows from 90% to full size while fading in: halfway through, the scale is 0.95 and
            // the opacity 0.5.
            const double s = 0.9 + 0.1 * t;
            const double cx = e.box.x + e.box.width / 2.0, cy = e.box.y + e.box.height / 2.0;
            opacity = t;
            std::ostringstream tr;
            // SVG applies these from right to left: move the box's centre to the origin, scale,
            // move it back. Without the two moves the control would slide towards the top left
            // corner as it shrinks.
            tr << "translate(" << cx << " " << cy << ") scale(" << s << ") translate(" << -cx << " " << -cy
               << ")";
            transform = tr.str();
        }
        body_ << "<g opacity=\"" << opacity << "\""
              << (transform.empty() ? "" : " transform=\"" + transform + "\"") << ">\n";
        if (!place->art.empty()) {
            Box box = e.box;
            // Only the width shrinks, so the left edge stays put, as a bar would. A width of 200
            // at scale 0.333 becomes 67 after rounding. The "none" passed below squeezes the art
            // into that width instead of keeping its proportions.
            box.width = static_cast<int>(box.width * std::clamp(c.scaleX(), 0.0, 1.0) + 0.5);
            if (box.width > 0) art(place->artForFrame(c.currentFrame(), c.frameCount()), box, 1.0, "none");
        }
        if (e.text && !c.text().empty()) text(*e.text, e.box, c.text());
        // Drawn before the group closes, so children share this control's opacity and transform.
        for (const auto& child : c.children()) draw(*child);
        body_ << "</g>\n";
    }

    // Inlines an art file as a nested SVG filling `box`; its ids get a prefix of their own so files can't
    // clash.
    void art(const std::string& file, const Box& box, double opacity, std::string_view aspect) {
        std::string svg = readFile(assetDir_ / file);
        const size_t open = svg.find("<svg");
        // A failed search passes npos along, so the one test below covers a missing tag, an
        // unclosed tag and a missing viewBox. It also rejects a viewBox that lies beyond the root
        // tag and so belongs to some inner element.
        const size_t close = open == std::string::npos ? open : svg.find('>', open);
        const size_t vb = open == std::string::npos ? open : svg.find("viewBox=\"", open);
        if (close == std::string::npos || vb == std::string::npos || vb > close) {
            out_.problems.push_back("cannot read the art " + file);
            return;
        }
        // 9 is the length of viewBox=" up to and including the quote.
        const size_t vbEnd = svg.find('"', vb + 9);
        const std::string viewBox = svg.substr(vb + 9, vbEnd - vb - 9);
        // Searching from the end finds the root's closing tag even when the art has nested svg
        // elements. If there is none, the rest of the file is taken.
        const size_t end = svg.rfind("</svg>");
        std::string inner =
            svg.substr(close + 1, end == std::string::npos ? std::string::npos : end - close - 1);
        // Counts drawings, not files, so the same art drawn twice still gets distinct ids. In the
        // first one, id="g" becomes id="a1_g" and url(#g) becomes url(#a1_g); ids and references
        // must change together or fills and clips lose their targets.
        const std::string prefix = "a" + std::to_string(++artCount_) + "_";
        inner = replaceAll(std::move(inner), "id=\"", "id=\"" + prefix);
        inner = replaceAll(std::move(inner), "url(#", "url(#" + prefix);
        inner = replaceAll(std::move(inner), "href=\"#", "href=\"#" + prefix);
        body_ << "<svg x=\"" << box.x << "\" y=\"" << box.y << "\" width=\"" << box.width << "\" height=\""
              << box.height << "\" viewBox=\"" << viewBox << "\" opacity=\"" << opacity << "\""
              << (aspect.empty() ? "" : " preserveAspectRatio=\"" + std::string(aspect) + "\"") << ">"
              << inner << "</svg>\n";
    }

    void text(const TextStyle& style, const Box& box, const std::string& content) {
        const char* anchor = style.align == TextAlign::Left    ? "start"
                             : style.align == TextAlign::Right ? "end"
                                                               : "middle";
        // x has to agree with the anchor above. For a box at 100 that is 200 wide, text starts at
        // 100, ends at 300 or is centred on 200.
        const double x = style.align == TextAlign::Left    ? box.x
                         : style.align == TextAlign::Right ? box.x + box.width
                                                           : box.x + box.width / 2.0;
        // Capitals and digits sit about 0.36 of the size below the box's middle line.
        const double y = box.y + box.height / 2.0 + style.size * 0.36;
        body_ << "<text x=\"" << x << "\" y=\"" << y << "\" font-family=\"DejaVu Sans\" font-size=\""
              << style.size << "\" font-weight=\"" << (style.bold ? "bold" : "normal") << "\" fill=\""
              << style.colour << "\" text-anchor=\"" << anchor << "\">" << escape(content) << "</text>\n";
    }

    const Stage& stage_;
    const Layout& layout_;
    const LevelCatalogue& catalogue_;
    std::filesystem::path assetDir_;
    std::ostringstream body_;
    ComposedScreen out_;
    int artCount_ = 0;
};

}  // namespace

ComposedScreen composeScreen(const Stage& stage, const Layout& layout, const LevelCatalogue& catalogue,
                             const std::filesystem::path& assetDir,
                             const std::vector<const LayoutEntry*>& extraOnTop) {
    // A new composer for each call starts with an empty body and restarts the art numbering at
    // a1_.
    return Composer(stage, layout, catalogue, assetDir).run(extraOnTop);
}

}  // namespace pictolock
