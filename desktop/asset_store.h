// The game's asset files, read once while the loading screen shows and kept in memory for the run.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace pictolock::desktop {

class AssetStore {
public:
    // The largest asset read late; the game's own are a few hundred KiB at most.
    static constexpr std::size_t maxAssetBytes = 64 * 1024 * 1024;

    explicit AssetStore(std::filesystem::path assetDir) : dir_(std::move(assetDir)) {}

    const std::filesystem::path& dir() const { return dir_; }

    // Any thread: keeps a file's bytes under its path relative to the asset folder ("ui/button-menu.svg").
    void keep(std::string relativePath, std::string bytes);

    // The bytes of an asset; read from disk (and kept) when the loader has not brought it yet. Nothing when
    // the file cannot be read or the path would leave the asset folder.
    std::optional<std::string> bytes(std::string_view relativePath);

    // The memory the kept files take, room to spare included.
    std::size_t memoryHeld();

private:
    std::filesystem::path dir_;
    std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace pictolock::desktop
