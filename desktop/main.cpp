// Starts the desktop game: reads the command line and the settings, finds the assets and fonts, and runs.
#include <malloc.h>

#include <filesystem>
#include <iostream>
#include <variant>

#include "desktop/command_line.h"
#include "desktop/desktop_app.h"
#include "desktop/save_store.h"
#include "desktop/settings_file.h"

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
        std::cerr << "pictolock: " << error->message() << '\n';
        return 2;
    }
    const DesktopSettings& desktopSettings = std::get<DesktopSettings>(settings);

    AppConfig config{
        .settings = desktopSettings.game,
        .analytics = desktopSettings.analytics && !options.noAnalytics,
        .houseAds = options.ads != "none",
        .fullscreen = options.fullscreen,
        .window = options.window,
        .renderer = options.renderer,
        .dataDir = options.dataDir.value_or(defaultDataDir()),
        .assetDir = findAssetDir(),
        .fonts = {.regular = findFont("DejaVuSans.ttf"), .bold = findFont("DejaVuSans-Bold.ttf")},
        .script = options.script,
        .shotsDir = options.shotsDir.value_or("."),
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
