// Saved progress as JSON files: read fresh each time, replaced through a synced temporary and a rename.
#include "desktop/save_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace pictolock::desktop {
namespace {

using Json = nlohmann::json;

bool isStoreName(std::string_view name) {
    const auto allowed = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    };
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), allowed);
}

// A progress file is a few dozen bytes; anything this large or this deeply nested is not one of ours, and a
// deep tree would overflow the stack when copied or written back.
constexpr std::streamsize maxFileBytes = 64 * 1024;
constexpr int maxDepth = 8;

// The file's object; an empty one when it is missing, unreadable, corrupt, not an object, too large or too
// deep.
Json readObject(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Json::object();
    std::string text(static_cast<size_t>(maxFileBytes) + 1, '\0');
    in.read(text.data(), maxFileBytes + 1);
    if (in.gcount() > maxFileBytes) return Json::object();
    text.resize(static_cast<size_t>(in.gcount()));
    bool tooDeep = false;
    // Values below the depth limit are dropped as they are read, so no deep tree is ever built.
    const auto keepShallow = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        if (depth <= maxDepth) return true;
        tooDeep = true;
        return false;
    };
    Json parsed = Json::parse(text, keepShallow, /*allow_exceptions=*/false);
    if (tooDeep || !parsed.is_object()) return Json::object();
    return parsed;
}

// Whole numbers are written as such, so the file reads {"savedLevel": 7} rather than 7.0.
Json numberJson(double value) {
    constexpr double wholeLimit = 9007199254740992.0;  // 2^53: beyond it doubles skip whole numbers
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) <= wholeLimit) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Replaces `file` so that a crash at any moment leaves either the old bytes or the new ones, never a mix:
// a temporary file beside it is written and synced, renamed over it, and the folder synced.
bool replaceFile(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path folder = file.parent_path();
    if (!makePrivateFolders(folder)) return false;
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temporary.c_str(), file.c_str()) == 0) return syncFolder(folder);
    const int failure = errno;  // kept for the report
    ::unlink(temporary.c_str());
    errno = failure;
    return false;
}

class FileHandle : public KeyValueHandle {
public:
    FileHandle(std::filesystem::path file, std::shared_ptr<std::atomic<bool>> reported)
        : file_(std::move(file)), reported_(std::move(reported)) {}

    std::optional<double> readNumber(std::string_view key) override {
        if (const auto unsaved = unsaved_.find(key); unsaved != unsaved_.end()) return unsaved->second;
        const Json object = readObject(file_);
        const auto found = object.find(std::string(key));
        if (found == object.end() || !found->is_number()) return std::nullopt;
        return found->get<double>();
    }

    void writeNumber(std::string_view key, double value) override {
        unsaved_.insert_or_assign(std::string(key), value);
    }

    // Starts from what the file holds now, so keys written there by anyone else survive.
    void flush() override {
        if (unsaved_.empty()) return;
        Json object = readObject(file_);
        for (const auto& [key, value] : unsaved_) object[key] = numberJson(value);
        const std::string bytes = object.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
        if (replaceFile(file_, bytes)) {
            unsaved_.clear();
        } else if (!reported_->exchange(true)) {
            std::fprintf(stderr, "pictolock: cannot save progress to %s: %s\n", file_.c_str(),
                         std::strerror(errno));
        }
    }

private:
    std::filesystem::path file_;
    std::shared_ptr<std::atomic<bool>> reported_;
    std::map<std::string, double, std::less<>> unsaved_;  // written but not yet flushed
};

// For a name that could lead outside the data folder: nothing in, nothing out.
class EmptyHandle : public KeyValueHandle {
public:
    std::optional<double> readNumber(std::string_view) override { return std::nullopt; }
    void writeNumber(std::string_view, double) override {}
    void flush() override {}
};

}  // namespace

FileStore::FileStore(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

std::unique_ptr<KeyValueHandle> FileStore::open(std::string_view storeName) {
    if (!isStoreName(storeName)) return std::make_unique<EmptyHandle>();
    return std::make_unique<FileHandle>(dataDir_ / (std::string(storeName) + ".json"), reported_);
}

bool makePrivateFolders(const std::filesystem::path& folder) {
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error)) return true;
    if (!makePrivateFolders(folder.parent_path())) return false;
    return ::mkdir(folder.c_str(), 0700) == 0 ||
           (errno == EEXIST && std::filesystem::is_directory(folder, error));
}

}  // namespace pictolock::desktop
