// Painting the game's SVG documents with cairo: shapes, clips, linear gradients, group opacity and text.
#include "desktop/svg_paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace pictolock::desktop {

namespace {

// One face with a FreeType library of its own, so that whichever thread cairo lets the face go on, it
// shares nothing with the other face. Freed when cairo has no more use for the face.
struct OwnFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~OwnFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

const cairo_user_data_key_t ownFaceKey{};

cairo_font_face_t* openFace(const std::string& file, std::string& problem) {
    auto own = std::make_unique<OwnFace>();
    if (FT_Init_FreeType(&own->library) != 0) {
        own->library = nullptr;
        problem = "FreeType cannot start";
        return nullptr;
    }
    if (FT_New_Face(own->library, file.c_str(), 0, &own->face) != 0) {
        own->face = nullptr;
        problem = "cannot open the font " + file;
        return nullptr;
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(own->face, 0);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(face, &ownFaceKey, own.get(), [](void* data) {
            delete static_cast<OwnFace*>(data);
        }) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        problem = "cairo cannot use the font " + file;
        return nullptr;
    }
    own.release();  // the face's user data now
    return face;
}

}  // namespace

SvgFonts::SvgFonts(const std::string& regularFile, const std::string& boldFile)
    : regular_(openFace(regularFile, problem_)), bold_(openFace(boldFile, problem_)) {}

SvgFonts::~SvgFonts() {
    if (regular_) cairo_font_face_destroy(regular_);
    if (bold_) cairo_font_face_destroy(bold_);
}

namespace {

// What every element starts from before any attribute is inherited: SVG's initial values.
SvgStyle initialStyle() {
    SvgStyle style;
    style.fill = SvgPaint{SvgPaint::Kind::colour, {}, {}};
    style.stroke = SvgPaint{};
    style.fillOpacity = style.strokeOpacity = 1.0;
    style.strokeWidth = 1.0;
    style.lineJoin = SvgLineJoin::miter;
    style.lineCap = SvgLineCap::butt;
    style.fillRule = SvgFillRule::nonZero;
    style.dashes = std::vector<double>{};
    style.bold = false;
    style.fontSize = 16.0;
    style.letterSpacing = 0.0;
    style.anchor = SvgAnchor::start;
    return style;
}

// Applies `m`; false, changing nothing, when it flattens everything onto a line or a point (nothing is
// then drawn, and cairo would refuse the map for good).
bool transform(cairo_t* cr, const SvgMatrix& m) {
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.e, m.f);
    const double determinant = m.a * m.d - m.b * m.c;
    if (determinant == 0 || !std::isfinite(determinant)) return false;
    cairo_matrix_t inverse = matrix;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
    cairo_transform(cr, &matrix);
    return true;
}

void appendPath(cairo_t* cr, const std::vector<SvgSegment>& path) {
    for (const SvgSegment& s : path) {
        switch (s.kind) {
            case SvgSegment::Kind::move: cairo_move_to(cr, s.x, s.y); break;
            case SvgSegment::Kind::line: cairo_line_to(cr, s.x, s.y); break;
            case SvgSegment::Kind::cubic: cairo_curve_to(cr, s.x1, s.y1, s.x2, s.y2, s.x, s.y); break;
            case SvgSegment::Kind::close: cairo_close_path(cr); break;
        }
    }
}

// At most about this many dashes on one stroke: past it the stroke is drawn solid, as it would look.
constexpr double maxDashes = 100'000;

class Painter {
public:
    Painter(cairo_t* cr, const SvgDocument& document, const SvgFonts& fonts)
        : cr_(cr), document_(document), fonts_(fonts) {
        options_ = cairo_font_options_create();
        cairo_font_options_set_hint_style(options_, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options_, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options_, CAIRO_ANTIALIAS_GRAY);
    }
    ~Painter() { cairo_font_options_destroy(options_); }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void node(const SvgNode& node, const SvgStyle& inherited) {
        const SvgStyle style = node.style.over(inherited);
        if (node.opacity <= 0) return;
        cairo_save(cr_);
        if (node.transform && !transform(cr_, *node.transform)) {
            cairo_restore(cr_);
            return;
        }
        if (!node.clipPath.empty()) clip(node.clipPath);
        // One shape painted either way only (fill or stroke) fades the same with its paint made fainter,
        // without drawing it apart first.
        const bool single = node.kind == SvgNode::Kind::shape &&
                            (style.fill->kind == SvgPaint::Kind::none ||
                             style.stroke->kind == SvgPaint::Kind::none || *style.strokeWidth <= 0);
        const bool group = node.opacity < 1 && !single;
        const double fade = group ? 1 : node.opacity;
        if (group) cairo_push_group(cr_);
        switch (node.kind) {
            case SvgNode::Kind::group:
                for (const SvgNode& child : node.children) this->node(child, style);
                break;
            case SvgNode::Kind::shape:
                appendPath(cr_, node.path);
                fillAndStroke(style, fade);
                break;
            case SvgNode::Kind::text: text(node, style); break;
        }
        if (group) {
            cairo_pop_group_to_source(cr_);
            cairo_paint_with_alpha(cr_, node.opacity);
        }
        cairo_restore(cr_);
    }

private:
    cairo_t* cr_;
    const SvgDocument& document_;
    const SvgFonts& fonts_;
    cairo_font_options_t* options_;

    void clip(const std::string& id) {
        const auto found = document_.clips.find(id);
        if (found == document_.clips.end()) return;  // a clip that is not there clips nothing
        const SvgClip& clip = found->second;
        cairo_new_path(cr_);
        cairo_matrix_t before;
        cairo_get_matrix(cr_, &before);
        const bool shown = !clip.transform || transform(cr_, *clip.transform);
        cairo_matrix_t clipSpace;
        cairo_get_matrix(cr_, &clipSpace);
        for (const SvgNode& shape : clip.shapes) {
            cairo_set_matrix(cr_, &clipSpace);
            if (shown && shape.kind == SvgNode::Kind::shape &&
                (!shape.transform || transform(cr_, *shape.transform)))
                appendPath(cr_, shape.path);
        }
        cairo_set_matrix(cr_, &before);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr_);
    }

    // Sets the source to `paint` at `opacity`; false when nothing is to be painted. `box` is the
    // element's bounding box, for gradients measured in it.
    bool source(const SvgPaint& paint, double opacity, const double box[4]) {
        if (paint.kind == SvgPaint::Kind::none) return false;
        if (paint.kind == SvgPaint::Kind::colour) {
            cairo_set_source_rgba(cr_, paint.colour.red, paint.colour.green, paint.colour.blue, opacity);
            return true;
        }
        const auto found = document_.gradients.find(paint.gradient);
        if (found == document_.gradients.end() || found->second.stops.empty()) return false;
        const SvgGradient& g = found->second;
        if (g.stops.size() == 1) {
            const SvgGradientStop& only = g.stops.front();
            cairo_set_source_rgba(cr_, only.colour.red, only.colour.green, only.colour.blue,
                                  only.opacity * opacity);
            return true;
        }
        cairo_pattern_t* pattern = cairo_pattern_create_linear(g.x1, g.y1, g.x2, g.y2);
        for (const SvgGradientStop& stop : g.stops)
            cairo_pattern_add_color_stop_rgba(pattern, stop.offset, stop.colour.red, stop.colour.green,
                                              stop.colour.blue, stop.opacity * opacity);
        if (!g.userSpace) {
            const double w = box[2] - box[0], h = box[3] - box[1];
            if (!(w > 0 && h > 0)) {
                cairo_pattern_destroy(pattern);
                return false;  // a box of no area has no gradient measured in it
            }
            cairo_matrix_t toBox;
            cairo_matrix_init(&toBox, w, 0, 0, h, box[0], box[1]);
            cairo_matrix_invert(&toBox);
            cairo_pattern_set_matrix(pattern, &toBox);
        }
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_set_source(cr_, pattern);
        cairo_pattern_destroy(pattern);
        return true;
    }

    // Fills, then strokes, the current path as `style` says, and clears it.
    void fillAndStroke(const SvgStyle& style, double fade) {
        double box[4] = {};
        const bool gradient =
            style.fill->kind == SvgPaint::Kind::gradient || style.stroke->kind == SvgPaint::Kind::gradient;
        if (gradient) cairo_path_extents(cr_, &box[0], &box[1], &box[2], &box[3]);
        if (source(*style.fill, *style.fillOpacity * fade, box)) {
            cairo_set_fill_rule(cr_, *style.fillRule == SvgFillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                             : CAIRO_FILL_RULE_WINDING);
            cairo_fill_preserve(cr_);
        }
        if (*style.strokeWidth > 0 && source(*style.stroke, *style.strokeOpacity * fade, box)) {
            cairo_set_line_width(cr_, *style.strokeWidth);
            cairo_set_line_join(cr_, *style.lineJoin == SvgLineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                                     : *style.lineJoin == SvgLineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                             : CAIRO_LINE_JOIN_MITER);
            cairo_set_line_cap(cr_, *style.lineCap == SvgLineCap::round    ? CAIRO_LINE_CAP_ROUND
                                    : *style.lineCap == SvgLineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                                           : CAIRO_LINE_CAP_BUTT);
            cairo_set_miter_limit(cr_, 4);
            dash(*style.dashes);
            cairo_stroke_preserve(cr_);
            cairo_set_dash(cr_, nullptr, 0, 0);
        }
        cairo_new_path(cr_);
    }

    void dash(const std::vector<double>& dashes) {
        if (dashes.empty()) return;
        double period = 0;
        for (const double d : dashes) period += d;
        if (dashes.size() % 2 != 0) period *= 2;
        // The length of the path, at most: the polygon through its points and control points.
        double length = 0;
        cairo_path_t* path = cairo_copy_path_flat(cr_);
        double x = 0, y = 0;
        for (int i = 0; path->status == CAIRO_STATUS_SUCCESS && i < path->num_data;
             i += path->data[i].header.length) {
            const cairo_path_data_t& head = path->data[i];
            if (head.header.type == CAIRO_PATH_MOVE_TO) {
                x = path->data[i + 1].point.x;
                y = path->data[i + 1].point.y;
            } else if (head.header.type == CAIRO_PATH_LINE_TO) {
                length += std::hypot(path->data[i + 1].point.x - x, path->data[i + 1].point.y - y);
                x = path->data[i + 1].point.x;
                y = path->data[i + 1].point.y;
            }
        }
        cairo_path_destroy(path);
        if (!(period > 0) || length / period > maxDashes) return;
        cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), 0);
    }

    struct Run {
        cairo_scaled_font_t* font = nullptr;
        std::vector<cairo_glyph_t> glyphs;
        SvgStyle style;
    };

    // The glyphs of one run laid from x = `pen` on the baseline, with kerning and letter spacing; moves
    // the pen past them.
    bool layRun(const SvgTextRun& run, const SvgStyle& style, double& pen, Run& out) {
        cairo_font_face_t* face = fonts_.face(*style.bold);
        if (!face) return false;
        cairo_set_font_face(cr_, face);
        cairo_set_font_size(cr_, *style.fontSize);
        cairo_set_font_options(cr_, options_);
        cairo_scaled_font_t* font = cairo_get_scaled_font(cr_);
        if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return false;
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(font, 0, 0, run.text.data(), static_cast<int>(run.text.size()),
                                             &glyphs, &count, nullptr, nullptr,
                                             nullptr) != CAIRO_STATUS_SUCCESS) {
            return false;
        }
        std::vector<double> kerning(static_cast<std::size_t>(count), 0.0);
        if (count > 1) {
            if (FT_Face ft = cairo_ft_scaled_font_lock_face(font)) {
                if (FT_HAS_KERNING(ft) && ft->units_per_EM > 0) {
                    for (int i = 1; i < count; ++i) {
                        FT_Vector k{};
                        if (FT_Get_Kerning(ft, static_cast<FT_UInt>(glyphs[i - 1].index),
                                           static_cast<FT_UInt>(glyphs[i].index), FT_KERNING_UNSCALED,
                                           &k) == 0)
                            kerning[static_cast<std::size_t>(i)] =
                                static_cast<double>(k.x) * *style.fontSize / ft->units_per_EM;
                    }
                }
                cairo_ft_scaled_font_unlock_face(font);
            }
        }
        out.font = cairo_scaled_font_reference(font);
        out.style = style;
        out.glyphs.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            double advance = 0;
            if (i + 1 < count) {
                advance = glyphs[i + 1].x - glyphs[i].x;
            } else {
                cairo_text_extents_t extents;
                cairo_scaled_font_glyph_extents(font, &glyphs[i], 1, &extents);
                advance = extents.x_advance;
            }
            pen += kerning[static_cast<std::size_t>(i)];
            out.glyphs[static_cast<std::size_t>(i)] = {glyphs[i].index, pen, 0};
            pen += advance + *style.letterSpacing;
        }
        cairo_glyph_free(glyphs);
        return true;
    }

    void text(const SvgNode& node, const SvgStyle& style) {
        if (!(*style.fontSize > 0)) return;
        std::vector<Run> runs;
        double pen = 0;
        for (const SvgTextRun& run : node.runs) {
            Run laid;
            if (layRun(run, run.style.over(style), pen, laid)) runs.push_back(std::move(laid));
        }
        // Letter spacing goes between the characters, none after the last.
        if (!runs.empty() && !runs.back().glyphs.empty()) pen -= *runs.back().style.letterSpacing;
        const double shift = *style.anchor == SvgAnchor::middle ? pen / 2
                             : *style.anchor == SvgAnchor::end  ? pen
                                                                : 0;
        for (Run& run : runs) {
            for (cairo_glyph_t& glyph : run.glyphs) {
                glyph.x += node.textX - shift;
                glyph.y = node.textY;
            }
            cairo_set_scaled_font(cr_, run.font);
            cairo_new_path(cr_);
            cairo_glyph_path(cr_, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
            fillAndStroke(run.style, 1);
            cairo_scaled_font_destroy(run.font);
        }
    }
};

}  // namespace

bool paintSvg(cairo_t* cr, const SvgDocument& document, const SvgFonts& fonts, double width, double height,
              std::string& error) {
    if (!(document.width > 0 && document.height > 0 && width > 0 && height > 0)) {
        error = "nothing to paint into";
        return false;
    }
    cairo_save(cr);
    cairo_scale(cr, width / document.width, height / document.height);
    if (const auto& box = document.viewBox) {
        // The view box centred in the picture at the largest scale it fits at (SVG's default).
        const double scale = std::min(document.width / box->width, document.height / box->height);
        cairo_translate(cr, (document.width - box->width * scale) / 2 - box->x * scale,
                        (document.height - box->height * scale) / 2 - box->y * scale);
        cairo_scale(cr, scale, scale);
    }
    Painter(cr, document, fonts).node(document.root, initialStyle());
    cairo_restore(cr);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        error = std::string("cairo cannot paint the SVG: ") + cairo_status_to_string(cairo_status(cr));
        return false;
    }
    return true;
}

}  // namespace pictolock::desktop
