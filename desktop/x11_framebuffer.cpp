// The game's own window pixels on X11: large pages, reused across sizes, sent as images to the window.
#include "desktop/x11_framebuffer.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace pictolock::desktop {

namespace {

// The kernel's large page: the memory is mapped and given back in whole ones.
constexpr std::size_t largePage = std::size_t{2} << 20;

std::size_t roundUp(std::size_t bytes) {
    return (bytes + largePage - 1) / largePage * largePage;
}

}  // namespace

struct X11Framebuffer::Connection {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    XImage* image = nullptr;  // a header over the pixels at the present size; the pixels are not its own

    void dropImage() {
        if (!image) return;
        image->data = nullptr;  // the pixels stay; XDestroyImage would free them
        XDestroyImage(image);
        image = nullptr;
    }
    ~Connection() {
        dropImage();
        if (gc) XFreeGC(display, gc);
    }
};

std::unique_ptr<X11Framebuffer> X11Framebuffer::forWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->display = info.info.x11.display;
    connection->window = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(connection->display, connection->window, &attributes)) return nullptr;
    const Visual* visual = attributes.visual;
    // The pixels are 32-bit words in this machine's order, red in the third byte: XRGB8888. SDL may choose
    // a direct-colour visual (for gamma ramps), whose colour maps it sets up as straight lines.
    const int wantedOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    if (attributes.depth != 24 || !visual ||
        (visual->c_class != TrueColor && visual->c_class != DirectColor) || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF ||
        ImageByteOrder(connection->display) != wantedOrder)
        return nullptr;
    int formats = 0;
    bool thirtyTwoBits = false;
    if (XPixmapFormatValues* list = XListPixmapFormats(connection->display, &formats)) {
        for (int i = 0; i < formats; ++i)
            if (list[i].depth == 24) thirtyTwoBits = list[i].bits_per_pixel == 32;
        XFree(list);
    }
    if (!thirtyTwoBits) return nullptr;
    connection->visual = attributes.visual;
    connection->depth = attributes.depth;
    connection->gc = XCreateGC(connection->display, connection->window, 0, nullptr);
    if (!connection->gc) return nullptr;
    return std::unique_ptr<X11Framebuffer>(new X11Framebuffer(std::move(connection)));
}

X11Framebuffer::X11Framebuffer(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

X11Framebuffer::~X11Framebuffer() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    connection_.reset();
    if (pixels_) ::munmap(pixels_, capacity_);
}

bool X11Framebuffer::reserve(std::size_t bytes) {
    const std::size_t wanted = roundUp(std::max<std::size_t>(bytes, 1));
    if (wanted > capacity_) {
        // Growing: a new mapping (the old pixels need not survive; a resize draws everything afresh).
        if (pixels_) ::munmap(pixels_, capacity_);
        pixels_ = nullptr;
        capacity_ = 0;
        inUse_ = 0;
        void* mapped = ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return false;
        pixels_ = mapped;
        capacity_ = wanted;
        ::madvise(pixels_, capacity_, MADV_HUGEPAGE);  // a hint: the kernel may keep small pages
    } else if (wanted < inUse_) {
        // Shrinking: the pages past the new size go back to the system, the addresses stay for later.
        ::madvise(static_cast<char*>(pixels_) + wanted, inUse_ - wanted, MADV_DONTNEED);
    }
    // The next frame writes all over the pixels: their pages are taken now in one call, not one fault at a
    // time.
    if (wanted > inUse_)
        ::madvise(static_cast<char*>(pixels_) + inUse_, wanted - inUse_, MADV_POPULATE_WRITE);
    inUse_ = wanted;
    return true;
}

SDL_Renderer* X11Framebuffer::resize(int width, int height) {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    connection_->dropImage();
    width_ = height_ = 0;
    if (width <= 0 || height <= 0) return nullptr;
    const int pitch = width * 4;
    if (!reserve(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height))) return nullptr;
    surface_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_, width, height, 32, pitch, SDL_PIXELFORMAT_RGB888);
    connection_->image = XCreateImage(
        connection_->display, connection_->visual, static_cast<unsigned>(connection_->depth), ZPixmap, 0,
        static_cast<char*>(pixels_), static_cast<unsigned>(width), static_cast<unsigned>(height), 32, pitch);
    if (surface_ && connection_->image) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        if (surface_) SDL_FreeSurface(surface_);
        surface_ = nullptr;
        connection_->dropImage();
        return nullptr;
    }
    width_ = width;
    height_ = height;
    return renderer_;
}

bool X11Framebuffer::present(const SDL_Rect* areas, int count) {
    if (!connection_->image) return false;
    const SDL_Rect whole{0, 0, width_, height_};
    for (int i = 0; i < count; ++i) {
        SDL_Rect area;
        if (!SDL_IntersectRect(&areas[i], &whole, &area)) continue;
        XPutImage(connection_->display, connection_->window, connection_->gc, connection_->image, area.x,
                  area.y, area.x, area.y, static_cast<unsigned>(area.w), static_cast<unsigned>(area.h));
    }
    return XSync(connection_->display, False) != 0;
}

}  // namespace pictolock::desktop
