// Paints a read SVG document with cairo, its text in DejaVu Sans opened from the font files themselves.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

#include "frontend/svg/svg_document.h"

namespace pictolock::desktop {

// The reader of the art's SVG, shared with the build's art check.
using frontend::readSvgDocument;
using frontend::SvgAnchor;
using frontend::SvgClip;
using frontend::SvgDocument;
using frontend::SvgFillRule;
using frontend::SvgGradient;
using frontend::SvgGradientStop;
using frontend::SvgLineCap;
using frontend::SvgLineJoin;
using frontend::SvgMatrix;
using frontend::SvgNode;
using frontend::SvgPaint;
using frontend::SvgReading;
using frontend::SvgSegment;
using frontend::SvgStyle;
using frontend::SvgTextRun;

// The two faces the art's text is drawn in, opened once from their files with FreeType (no font
// configuration is consulted). Any number of threads may paint with one SvgFonts at the same time: cairo
// guards each face while it uses it, and the painter's own look at a face goes through the same guard.
class SvgFonts {
public:
    SvgFonts(const std::string& regularFile, const std::string& boldFile);
    ~SvgFonts();
    SvgFonts(const SvgFonts&) = delete;
    SvgFonts& operator=(const SvgFonts&) = delete;

    // The face, or nullptr when its file could not be opened (text in it is then left out).
    cairo_font_face_t* face(bool bold) const { return bold ? bold_ : regular_; }
    // Why a face is missing, or empty.
    const std::string& problem() const { return problem_; }

private:
    std::string problem_;  // first: opening the faces writes it
    cairo_font_face_t* regular_ = nullptr;
    cairo_font_face_t* bold_ = nullptr;
};

// Paints `document` over `width` x `height` pixels of `cr`: the picture's own size is stretched to that box
// (not letterboxed). Answers false, with `error` saying why, when cairo ends in a fault.
bool paintSvg(cairo_t* cr, const SvgDocument& document, const SvgFonts& fonts, double width, double height,
              std::string& error);

}  // namespace pictolock::desktop
