// Starts the desktop game: reads the command line and the settings, finds the assets and fonts, and runs.
#include <SDL.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <variant>

#include "desktop/command_line.h"
#include "desktop/desktop_app.h"
#include "desktop/save_store.h"
#include "desktop/settings_file.h"
#include "desktop/window_state.h"

using namespace pictolock::desktop;
namespace fs = std::filesystem;

namespace {

// The assets next to an installed binary (PREFIX/bin/../share/pictolock/assets), else those of the source
// tree the binary was built from, else the install prefix's.
fs::path findAssetDir() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    std::vector<fs::path> candidates;
    if (!error) candidates.push_back(exe.parent_path().parent_path() / "share" / "pictolock" / "assets");
    candidates.emplace_back(PICTOLOCK_SOURCE_ASSET_DIR);
    candidates.emplace_back(PICTOLOCK_INSTALLED_ASSET_DIR);
    for (const fs::path& dir : candidates) {
        if (fs::is_regular_file(dir / "layout.txt", error)) return dir;
    }
    return {};
}

std::string findFont(const char* file) {
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/local/share/fonts/truetype/dejavu/"}) {
        const fs::path path = fs::path(dir) / file;
        if (fs::is_regular_file(path)) return path.string();
    }
    return {};
}

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Rasters are large, short-lived buffers; past a quarter megabyte each gets pages of its own, given back
    // the moment it goes, rather than memory the allocator keeps for the rest of the run.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    auto parsed = parseCommandLine(argc, argv);
    if (const auto* done = std::get_if<CommandLineExit>(&parsed)) {
        std::ostream& out = done->status == 0 ? std::cout : std::cerr;
        out << done->text << (done->text.ends_with('\n') ? "" : "\n");
        return done->status;
    }
    const Options& options = std::get<Options>(parsed);

    const fs::path settingsFile = options.settingsFile.value_or(defaultSettingsFile());
    auto settings = readSettingsFile(settingsFile, options.settingsFile.has_value());
    if (const auto* error = std::get_if<SettingsError>(&settings)) {
        const std::string line = "pictolock: " + error->message();
        std::cerr << line << '\n';
        // Started from a menu there is no terminal to read the line in: show it in a box too.
        if (!options.script && hasDisplay() && SDL_Init(SDL_INIT_VIDEO) == 0) {
            if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Pictolock", line.c_str(), nullptr) != 0)
                std::cerr << "pictolock: cannot show the message box: " << SDL_GetError() << '\n';
            SDL_Quit();
        }
        return 2;
    }
    const DesktopSettings& desktopSettings = std::get<DesktopSettings>(settings);

    AppConfig config{
        .settings = desktopSettings.game,
        .analytics = desktopSettings.analytics && !options.noAnalytics,
        .analyticsUrl = desktopSettings.analyticsUrl,
        .shareUsage = options.shareUsage,
        .houseAds = options.ads != "none",
        .fullscreen = options.fullscreen,
        .window = options.window,
        .renderer = options.renderer,
        .dataDir = options.dataDir.value_or(defaultDataDir()),
        .assetDir = findAssetDir(),
        .fonts = {.regular = findFont("DejaVuSans.ttf"), .bold = findFont("DejaVuSans-Bold.ttf")},
        .script = options.script,
        .shotsDir = options.shotsDir.value_or("."),
        .windowStateFile = options.script ? std::nullopt : std::optional(windowStateFile(settingsFile)),
    };
    if (config.assetDir.empty()) {
        std::cerr << "pictolock: cannot find the game's assets (share/pictolock/assets)\n";
        return 1;
    }
    if (config.fonts.regular.empty() || config.fonts.bold.empty()) {
        std::cerr << "pictolock: cannot find the DejaVu Sans fonts (Debian package fonts-dejavu-core)\n";
        return 1;
    }
    return runDesktopGame(config);
}
