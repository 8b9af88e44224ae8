// A deliberate leak of an SDL surface by our own code, which the leak checker must still report.
#include <SDL.h>

#include <thread>

namespace {

void leakASurface() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface) SDL_FillRect(surface, nullptr, 0xff336699);
}

}  // namespace

int main() {
    if (SDL_Init(0) != 0) return 2;
    // On a thread of its own, so that no stale stack slot or register still points at the surface when the
    // checker looks at exit: a thread that has ended is not scanned.
    std::thread(leakASurface).join();
    SDL_Quit();
    return 0;
}
