// Keeping asset bytes in memory and reading the odd one late.
#include "desktop/asset_store.h"

#include <fstream>
#include <sstream>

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
    std::ifstream in(dir_ / rel, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    keep(std::string(relativePath), out.str());
    return out.str();
}

}  // namespace pictolock::desktop
