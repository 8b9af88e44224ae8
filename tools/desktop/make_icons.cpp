// Draws the game's SVG icon as the PNG icons desktops look for, one per hicolor size, into a folder tree.
// Usage: pictolock-make-icons ICON.svg OUT_DIR SIZE...
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: pictolock-make-icons ICON.svg OUT_DIR SIZE...\n";
        return 2;
    }
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(argv[1], &error);
    if (!handle) {
        std::cerr << argv[1] << ": " << (error ? error->message : "cannot be read") << '\n';
        return 1;
    }
    int status = 0;
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const std::filesystem::path folder =
            std::filesystem::path(argv[2]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(folder);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(surface);
        const RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
        if (!rsvg_handle_render_document(handle, cr, &viewport, &error) ||
            cairo_surface_write_to_png(surface, (folder / "pictolock.png").c_str()) != CAIRO_STATUS_SUCCESS) {
            std::cerr << "cannot draw the " << size << " px icon"
                      << (error ? std::string(": ") + error->message : "") << '\n';
            g_clear_error(&error);
            status = 1;
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    g_object_unref(handle);
    return status;
}
