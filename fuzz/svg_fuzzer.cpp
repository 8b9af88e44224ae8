// Fuzzes the SVG reader and painter: any bytes are refused with one plain line or painted at 64 x 64.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/svg_paint.h"
#include "frontend/svg/svg_document.h"
#include "fuzz/fuzz_rules.h"

using namespace pictolock::desktop;
using pictolock::fuzz::plainLine;
using pictolock::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Opened once for the run: the faces are what every painting shares.
    static const SvgFonts fonts("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    require("svg", fonts.problem().empty(), "the DejaVu fonts open (fonts-dejavu-core)");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const SvgReading reading = readSvgDocument(bytes);
    if (!reading.document) {
        require("svg", !reading.error.empty() && plainLine(reading.error), "a refusal is one plain line");
        return 0;
    }
    require("svg", reading.error.empty(), "a document read has no error");
    for (const std::string& skipped : reading.unknown)
        require("svg", !skipped.empty(), "what is skipped is named");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* cr = cairo_create(surface);
    std::string error;
    // The painter may meet a fault of cairo's (it is told), but never crashes nor leaves cairo's state
    // unbalanced.
    paintSvg(cr, *reading.document, fonts, 64, 64, error);
    require("svg", plainLine(error), "a painting fault is one plain line");
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
}
