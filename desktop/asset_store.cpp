// Keeping asset bytes in memory and reading the odd one late.
#include "desktop/asset_store.h"

#include "desktop/plain_file.h"

namespace pictolock::desktop {

void AssetStore::keep(std::string relativePath, std::string bytes) {
    std::lock_guard lock(mutex_);
    files_[std::move(relativePath)] = std::move(bytes);
}

std::optional<std::string> AssetStore::bytes(std::string_view relativePath) {
    {
        std::lock_guard lock(mutex_);
        if (const auto it = files_.find(relativePath); it != files_.end()) return it->second;
    }
    const std::filesystem::path rel(relativePath);
    if (rel.empty() || rel.is_absolute()) return std::nullopt;
    for (const auto& part : rel) {
        if (part == "..") return std::nullopt;
    }
    FileRead read = readPlainFile(dir_ / rel, maxAssetBytes);
    if (read.status != FileStatus::ok) return std::nullopt;
    keep(std::string(relativePath), read.bytes);
    return std::move(read.bytes);
}

std::size_t AssetStore::memoryHeld() {
    std::lock_guard lock(mutex_);
    std::size_t held = 0;
    for (const auto& [path, bytes] : files_) held += path.capacity() + bytes.capacity();
    return held;
}

}  // namespace pictolock::desktop
