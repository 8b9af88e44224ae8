// Listing the asset folder and reading it chunk by chunk off the loop.
#include "desktop/asset_loader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "desktop/plain_file.h"

namespace pictolock::desktop {
namespace {

struct AssetFile {
    std::string relativePath;  // "ui/button-menu.svg"
    std::uint64_t size;
};

// Every regular file under `dir`, sorted by path; an unreadable folder or entry is passed over.
std::vector<AssetFile> listAssets(const std::filesystem::path& dir) {
    std::vector<AssetFile> files;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryEc;
        if (!it->is_regular_file(entryEc)) {
            // A FIFO or a device among the art would hold the loading screen for ever: left out, and said.
            if (!it->is_directory(entryEc))
                std::fprintf(stderr, "pictolock: the asset %s is not a regular file; left out\n",
                             printable(it->path()).c_str());
            continue;
        }
        const std::uint64_t size = it->file_size(entryEc);
        files.push_back({it->path().lexically_relative(dir).generic_string(), entryEc ? 0 : size});
    }
    std::sort(files.begin(), files.end(),
              [](const AssetFile& a, const AssetFile& b) { return a.relativePath < b.relativePath; });
    return files;
}

// Reads a whole file a chunk at a time, telling `onChunk` how many bytes have come so far. Nothing when the
// file cannot be opened, is not a regular file (a FIFO there would hold the loading screen for ever) or a
// read fails. Each read asks for what the listing says is left, a chunk at most, so a small file takes no
// chunk's worth of memory to clear and copy; once that much is in, one byte more finds the end, or that the
// file has grown since, when the rest comes a chunk at a time.
template <typename OnChunk>
std::optional<std::string> readInChunks(const std::filesystem::path& path, std::uint64_t listedSize,
                                        OnChunk onChunk) {
    const OpenedFile file = openPlainFile(path);
    if (file.status != FileStatus::ok) return std::nullopt;
    std::string bytes;
    for (;;) {
        const std::size_t before = bytes.size();
        const std::size_t room = before < listedSize    ? static_cast<std::size_t>(std::min<std::uint64_t>(
                                                           listedSize - before, AssetLoader::chunkBytes))
                                 : before == listedSize ? 1
                                                        : AssetLoader::chunkBytes;
        bytes.resize(before + room);
        ssize_t got = -1;
        do {
            got = ::read(file.fd.get(), bytes.data() + before, room);
        } while (got < 0 && errno == EINTR);
        if (got < 0) return std::nullopt;
        bytes.resize(before + static_cast<std::size_t>(got));
        if (got > 0) onChunk(bytes.size());
        if (got == 0) {
            // The last chunk's spare room goes: the game keeps some two hundred files for the whole run. A
            // file read to its listed size has next to none.
            if (bytes.capacity() - bytes.size() > 64) bytes.shrink_to_fit();
            return bytes;
        }
    }
}

}  // namespace

void AssetLoader::start() {
    if (started_) return;
    started_ = true;
    std::vector<AssetFile> files = listAssets(assets_.dir());
    std::uint64_t total = 0;
    for (const AssetFile& f : files) total += f.size;

    // The worker touches only the store and the queue; the reports it posts come back to this loader.
    queue_.runOffLoop([this, &assets = assets_, &queue = queue_, files = std::move(files),
                       total]() -> std::function<void()> {
        std::uint64_t loadedBefore = 0;  // the listed sizes of the files done
        for (const AssetFile& f : files) {
            std::optional<std::uint64_t> shown;  // how much of this file the last report counted
            // A file that grew since the listing moves the bar no further than its listed size.
            const auto report = [&](std::uint64_t readOfFile) {
                shown = std::min(readOfFile, f.size);
                queue.post([this, loaded = loadedBefore + *shown, total] { reportProgress(loaded, total); });
            };
            if (auto bytes = readInChunks(assets.dir() / f.relativePath, f.size, report)) {
                assets.keep(f.relativePath, std::move(*bytes));
            } else {
                std::fprintf(stderr, "pictolock: cannot read the asset %s; left out\n",
                             printable(assets.dir() / f.relativePath).c_str());
            }
            // Empty, unreadable or shorter than listed: the file still has its report, and counts as read.
            if (shown != f.size) report(f.size);
            loadedBefore += f.size;
        }
        return [this] { reportComplete(); };
    });
}

void AssetLoader::reportProgress(std::uint64_t bytesLoaded, std::uint64_t bytesTotal) const {
    if (listener_) listener_->loadProgress(bytesLoaded, bytesTotal);
}

void AssetLoader::reportComplete() const {
    if (listener_) listener_->loadComplete();
}

}  // namespace pictolock::desktop
