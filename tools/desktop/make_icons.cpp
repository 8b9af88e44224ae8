// Draws the game's SVG icon as the PNG icons desktops look for, one per hicolor size, into a folder tree.
// Usage: pictolock-make-icons ICON.svg OUT_DIR SIZE...
#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "desktop/svg_paint.h"
#include "frontend/svg/svg_document.h"

using namespace pictolock::desktop;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: pictolock-make-icons ICON.svg OUT_DIR SIZE...\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const SvgReading reading = readSvgDocument(bytes.str());
    if (!in || !reading.document) {
        std::cerr << argv[1] << ": " << (in ? reading.error : "cannot be read") << '\n';
        return 1;
    }
    for (const std::string& skipped : reading.unknown) {
        std::cerr << argv[1] << ": the icon uses " << skipped << ", which the game does not draw\n";
        return 1;
    }
    const SvgFonts fonts("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                         "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    int status = 0;
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const std::filesystem::path folder =
            std::filesystem::path(argv[2]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(folder);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(surface);
        std::string error;
        if (!paintSvg(cr, *reading.document, fonts, size, size, error) ||
            cairo_surface_write_to_png(surface, (folder / "pictolock.png").c_str()) != CAIRO_STATUS_SUCCESS) {
            std::cerr << "cannot draw the " << size << " px icon" << (error.empty() ? "" : ": " + error)
                      << '\n';
            status = 1;
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    return status;
}
