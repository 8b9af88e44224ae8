// The window's icon and the Loading screen's art, rastered by workers while SDL makes the window.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/layout.h"
#include "desktop/plain_file.h"
#include "desktop/renderer.h"
#include "desktop/svg_raster.h"

namespace pictolock::desktop {

// The window's icon and the Loading screen's art, rastered by workers while SDL connects to the display and
// makes the window, at the size the window is about to have: the first frame then only copies them. What
// the renderer asks for once it exists decides what is used; art it wants at another size (the window came
// out another size than asked) it rasters as usual.
//
// Meanwhile SDL opens X's input method, which reads the locale's whole table of compose sequences (some
// 15 ms of the launch); the game takes keys, never composed text, so it is pointed at an empty table. The
// environment is changed before the workers start and put back once they are done, when no other thread
// of the game reads it, so that the programs the game opens later see the player's own setting.
class LoadingArtAhead {
public:
    // The icon and the loading screen's pictures are small files.
    static constexpr std::size_t maxArtBytes = 1024 * 1024;

    LoadingArtAhead(const Layout& layout, std::filesystem::path assetDir, const SvgFonts& fonts,
                    bool premultiplied)
        : layout_(layout), assetDir_(std::move(assetDir)), fonts_(fonts), premultiplied_(premultiplied) {
        if (const char* file = std::getenv(composeVariable)) composeFile_ = file;
        ::setenv(composeVariable, "/dev/null", 1);
    }
    ~LoadingArtAhead() {
        join();
        if (icon_.valid()) SDL_FreeSurface(icon_.get());
    }
    LoadingArtAhead(const LoadingArtAhead&) = delete;
    LoadingArtAhead& operator=(const LoadingArtAhead&) = delete;

    bool started() const { return icon_.valid() || !art_.empty(); }

    // Starts the workers for a window of `pixelWidth` x `pixelHeight`.
    void start(int pixelWidth, int pixelHeight) {
        icon_ = std::async(
            std::launch::async, [&fonts = fonts_, file = assetDir_ / "icon.svg"]() -> SDL_Surface* {
                const FileRead svg = readPlainFile(file, maxArtBytes);
                return svg.status == FileStatus::ok ? svgToSurface(fonts, svg.bytes, 128) : nullptr;
            });
        const double scale = std::min(static_cast<double>(pixelWidth) / designWidth,
                                      static_cast<double>(pixelHeight) / designHeight);
        for (const Layout::Section& section : layout_.sections()) {
            if (section.name != "screen Loading") continue;
            for (const LayoutEntry& entry : section.entries) {
                if (entry.art.empty() || entry.frames > 0) continue;
                Renderer::ArtNeed need{entry.art, static_cast<int>(std::lround(entry.box.width * scale)),
                                       static_cast<int>(std::lround(entry.box.height * scale))};
                if (need.width <= 0 || need.height <= 0) continue;
                art_.push_back(std::async(
                    std::launch::async,
                    [need, &fonts = fonts_, premultiplied = premultiplied_, file = assetDir_ / need.file] {
                        std::optional<RasterPixels> drawn;
                        const FileRead svg = readPlainFile(file, maxArtBytes);
                        if (svg.status == FileStatus::ok)
                            // SDL's software renderer keeps art packed: packed here, off the loop.
                            drawn = drawSvgFor(fonts, svg.bytes, need.width, need.height, !premultiplied,
                                               premultiplied);
                        return std::pair{need, std::move(drawn)};
                    }));
            }
        }
    }

    // The icon, once drawn (the caller frees it); nullptr when it cannot be.
    SDL_Surface* takeIcon() { return icon_.valid() ? icon_.get() : nullptr; }

    // Waits for the art and hands the renderer what it is about to raster itself.
    void handOver(Renderer& renderer, const std::vector<Renderer::ArtNeed>& wanted) {
        for (auto& job : art_) {
            auto [need, drawn] = job.get();
            if (!drawn || std::find(wanted.begin(), wanted.end(), need) == wanted.end()) continue;
            // Opaque pixels read the same premultiplied or not.
            if (drawn->opaque) drawn->premultiplied = renderer.blendsPremultiplied();
            renderer.adopt(need, *drawn);
        }
        join();
    }

private:
    static constexpr const char* composeVariable = "XCOMPOSEFILE";

    void join() {
        for (auto& job : art_)
            if (job.valid()) job.wait();
        art_.clear();
        if (icon_.valid()) icon_.wait();
        if (environmentRestored_) return;
        environmentRestored_ = true;
        if (composeFile_)
            ::setenv(composeVariable, composeFile_->c_str(), 1);
        else
            ::unsetenv(composeVariable);
    }

    const Layout& layout_;
    std::filesystem::path assetDir_;
    const SvgFonts& fonts_;
    bool premultiplied_ = false;
    std::optional<std::string> composeFile_;
    bool environmentRestored_ = false;
    std::future<SDL_Surface*> icon_;
    std::vector<std::future<std::pair<Renderer::ArtNeed, std::optional<RasterPixels>>>> art_;
};

}  // namespace pictolock::desktop
