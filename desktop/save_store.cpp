// Saved progress as JSON files: read fresh, merged and replaced under a lock through a synced temporary.
#include "desktop/save_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/plain_file.h"
#include "frontend/loop_queue.h"
#include "levels/level_catalogue.h"

namespace pictolock::desktop {

using Numbers = std::map<std::string, double, std::less<>>;

namespace {

using Json = nlohmann::json;

bool isStoreName(std::string_view name) {
    const auto allowed = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    };
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), allowed);
}

// A temporary that a save killed halfway left: ".<store>.json." and mkostemp's six characters.
bool isLeftTemporary(std::string_view name) {
    if (!name.starts_with('.') || name.size() < 14) return false;
    const std::string_view suffix = name.substr(name.size() - 6);
    const std::string_view store = name.substr(1, name.size() - 1 - 6 - 6);
    return name.substr(name.size() - 12, 6) == ".json." && isStoreName(store) &&
           std::all_of(suffix.begin(), suffix.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// A progress file is a few dozen bytes; anything deeply nested is not one of ours, and a deep tree would
// overflow the stack when copied.
constexpr int maxDepth = 8;

// A number the game itself writes as progress: a whole level number (or 0, no progress). Only such a number
// in the file holds a save back from writing a lower one.
bool isProgress(double value) {
    return value == std::floor(value) && value >= 0 && value <= levelCount;
}

// Whole numbers are written as such, so the file reads {"savedLevel": 7} rather than 7.0.
Json numberJson(double value) {
    constexpr double wholeLimit = 9007199254740992.0;  // 2^53: beyond it doubles skip whole numbers
    if (value == std::floor(value) && std::fabs(value) <= wholeLimit) return static_cast<std::int64_t>(value);
    return value;
}

std::string reasonOf(int error) {
    return std::strerror(error);
}

// An advisory lock on the data folder's lock file, held while a save reads and replaces its file and while
// the start-up clears what a killed save left.
class FolderLock {
public:
    // Empty when the lock is held, else why it could not be taken.
    std::string take(const std::filesystem::path& folder) {
        const std::filesystem::path file = folder / ".save-lock";
        fd_ = UniqueFd(
            ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
        if (!fd_) return "cannot open the lock " + printable(file) + " (" + reasonOf(errno) + ")";
        struct stat info {};
        if (::fstat(fd_.get(), &info) != 0 || !S_ISREG(info.st_mode))
            return "the lock " + printable(file) + " is not a regular file";
        // Another game holds it only for the few milliseconds of its own save; a program that keeps it longer
        // costs this save, not the game.
        constexpr int attempts = 1000;
        for (int i = 0; i < attempts; ++i) {
            if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) return {};
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) return "cannot lock " + printable(file) + " (" + reasonOf(errno) + ")";
            const timespec pause{0, 2'000'000};
            ::nanosleep(&pause, nullptr);
        }
        return "the lock " + printable(file) + " has been held elsewhere for more than 2 seconds";
    }

private:
    UniqueFd fd_;  // closing it releases the lock
};

// Where a file that is not the game's goes before it is replaced: the first free of <file>.corrupt,
// <file>.corrupt.2, ... <file>.corrupt.5, so the oldest few are all kept; once every place is taken the last
// holds the newest. Called under the folder's lock, so no other game takes the same place meanwhile.
std::filesystem::path keptCopyOf(const std::filesystem::path& file) {
    constexpr int places = 5;
    std::filesystem::path kept;
    for (int i = 1; i <= places; ++i) {
        kept = file.string() + ".corrupt" + (i == 1 ? std::string() : "." + std::to_string(i));
        struct stat info {};
        if (::lstat(kept.c_str(), &info) != 0 && errno == ENOENT) break;
    }
    return kept;
}

}  // namespace

SaveSteps SaveSteps::system() {
    return {
        .createTemporary = [](char* pattern) { return ::mkostemp(pattern, O_CLOEXEC); },
        .write = [](int fd, const void* bytes, std::size_t size) { return ::write(fd, bytes, size); },
        .syncFile = [](int fd) { return ::fsync(fd); },
        .rename = [](const char* from, const char* to) { return ::rename(from, to); },
        .syncFolder = [](int fd) { return ::fsync(fd); },
    };
}

SaveFileContents parseSaveFile(std::string_view bytes) {
    bool tooDeep = false;
    // Values below the depth limit are dropped as they are read, so no deep tree is ever built.
    const auto keepShallow = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        if (depth <= maxDepth) return true;
        tooDeep = true;
        return false;
    };
    const Json parsed = Json::parse(bytes, keepShallow, /*allow_exceptions=*/false);
    SaveFileContents contents;
    if (tooDeep || !parsed.is_object()) {
        contents.wellFormed = false;
        return contents;
    }
    for (const auto& [key, value] : parsed.items()) {
        if (value.is_number())
            contents.numbers.emplace(key, value.get<double>());
        else
            contents.wellFormed = false;  // the game writes numbers only: this is someone else's data
    }
    return contents;
}

std::string canonicalSaveText(const Numbers& numbers) {
    std::string text = "{";
    for (const auto& [key, value] : numbers) {
        if (!std::isfinite(value)) continue;  // JSON has no such number
        if (text.size() > 1) text += ", ";
        text +=
            Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) + ": " + numberJson(value).dump();
    }
    return text + "}\n";
}

SaveMerge mergeSave(const SaveFileContents& old, const Numbers& written) {
    SaveMerge merge{.text = {}, .keepOld = !old.wellFormed};
    Numbers numbers = old.numbers;
    for (const auto& [key, value] : written) {
        if (!std::isfinite(value)) continue;
        const auto there = numbers.find(key);
        if (there == numbers.end()) {
            numbers.emplace(key, value);
        } else if (isProgress(there->second)) {
            there->second = std::max(there->second, value);
        } else {
            merge.keepOld = true;  // a number the game never writes: the player may want to see it
            there->second = value;
        }
    }
    merge.text = canonicalSaveText(numbers);
    if (merge.text.size() > maxSaveFileBytes) {
        // What the file held does not fit the game's own form: keep it beside and write only what this save
        // says.
        merge.keepOld = true;
        Numbers own;
        for (const auto& [key, value] : written) {
            if (const auto kept = numbers.find(key); kept != numbers.end()) own.insert(*kept);
        }
        merge.text = canonicalSaveText(own);
    }
    return merge;
}

struct FileStore::Shared : std::enable_shared_from_this<Shared> {
    std::filesystem::path dataDir;  // this and `steps` never change after the start
    SaveSteps steps;
    std::function<void(const std::string&)> listener;  // set and called on the loop's thread
    frontend::LoopQueue* offLoop = nullptr;            // where saves run, once the game hands them off

    // What the loop and a saving worker share.
    std::mutex mutex;
    std::condition_variable idle;
    std::map<std::string, Numbers, std::less<>> unsaved;  // by store name: written, not yet on the disk
    std::set<std::string, std::less<>> pending;           // flushed, not yet tried
    bool saving = false;                                  // a worker is saving
    bool failing = false;
    bool reported = false;  // the current run of failures has been reported

    void flush(const std::string& name);
    std::vector<std::string> savePending();
    std::string save(const std::string& name, const Numbers& written);
};

namespace {

class FileHandle : public KeyValueHandle {
public:
    FileHandle(std::shared_ptr<FileStore::Shared> shared, std::string name)
        : shared_(std::move(shared)), name_(std::move(name)), file_(shared_->dataDir / (name_ + ".json")) {}

    // The file as it is now; a value not yet saved counts when it is higher.
    std::optional<double> readNumber(std::string_view key) override {
        std::optional<double> stored;
        const FileRead read = readPlainFile(file_, maxSaveFileBytes);
        if (read.status == FileStatus::ok) {
            const SaveFileContents contents = parseSaveFile(read.bytes);
            if (const auto found = contents.numbers.find(key); found != contents.numbers.end())
                stored = found->second;
        }
        const std::lock_guard lock(shared_->mutex);
        const auto unsaved = shared_->unsaved.find(name_);
        if (unsaved == shared_->unsaved.end()) return stored;
        const auto value = unsaved->second.find(key);
        if (value == unsaved->second.end()) return stored;
        if (stored && isProgress(*stored)) return std::max(*stored, value->second);
        return value->second;
    }

    void writeNumber(std::string_view key, double value) override {
        const std::lock_guard lock(shared_->mutex);
        shared_->unsaved[name_].insert_or_assign(std::string(key), value);
    }

    void flush() override { shared_->flush(name_); }

private:
    std::shared_ptr<FileStore::Shared> shared_;
    std::string name_;
    std::filesystem::path file_;
};

// For a name that could lead outside the data folder: nothing in, nothing out.
class EmptyHandle : public KeyValueHandle {
public:
    std::optional<double> readNumber(std::string_view) override { return std::nullopt; }
    void writeNumber(std::string_view, double) override {}
    void flush() override {}
};

}  // namespace

void FileStore::Shared::flush(const std::string& name) {
    {
        const std::lock_guard lock(mutex);
        const auto unsavedHere = unsaved.find(name);
        if (unsavedHere == unsaved.end() || unsavedHere->second.empty()) return;
        pending.insert(name);
        if (offLoop) {
            // One worker at a time, taking whatever was flushed meanwhile along; its lines come back to the
            // loop.
            if (saving) return;
            saving = true;
            offLoop->runOffLoop([self = shared_from_this()] {
                return std::function<void()>([self, lines = self->savePending()] {
                    for (const std::string& line : lines)
                        if (self->listener) self->listener(line);
                });
            });
            return;
        }
    }
    for (const std::string& line : savePending())
        if (listener) listener(line);
}

// Saves every pending store until none is left; answers the line of each run of failures that started.
std::vector<std::string> FileStore::Shared::savePending() {
    std::vector<std::string> lines;
    std::unique_lock lock(mutex);
    while (!pending.empty()) {
        const std::string name = *pending.begin();
        pending.erase(pending.begin());
        const Numbers written = unsaved[name];
        lock.unlock();
        const std::string problem = save(name, written);
        lock.lock();
        if (problem.empty()) {
            // Saved, unless written again since: a newer value waits for its own flush.
            Numbers& still = unsaved[name];
            for (const auto& [key, value] : written) {
                if (const auto now = still.find(key); now != still.end() && now->second == value)
                    still.erase(now);
            }
            if (still.empty()) unsaved.erase(name);
            failing = false;
            reported = false;
            continue;
        }
        failing = true;
        if (reported) continue;  // a disk that refuses every write is reported once, not on every save
        reported = true;
        const std::string line =
            "cannot save progress: " + problem + "; the level reached is kept while the game runs";
        std::fprintf(stderr, "pictolock: %s\n", line.c_str());
        lines.push_back(line);
    }
    saving = false;
    idle.notify_all();
    return lines;
}

std::string FileStore::Shared::save(const std::string& name, const Numbers& written) {
    if (std::string problem = makePrivateFolders(dataDir); !problem.empty()) return problem;
    FolderLock lock;
    if (std::string problem = lock.take(dataDir); !problem.empty()) return problem;

    const std::filesystem::path file = dataDir / (name + ".json");
    // A link the player (or anyone) put there would be replaced by a file of its own: say so, break nothing.
    if (struct stat link{}; ::lstat(file.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        return printable(file) + " is a symbolic link, so it is left as it is";
    const FileRead old = readPlainFile(file, maxSaveFileBytes);
    SaveFileContents contents;
    switch (old.status) {
        case FileStatus::ok: contents = parseSaveFile(old.bytes); break;
        case FileStatus::missing: break;
        case FileStatus::tooLarge: contents.wellFormed = false; break;
        case FileStatus::notRegular:
        case FileStatus::failed:
            // Whatever is there may be the player's progress behind a passing fault: never write over it.
            return printable(file) + " " + readProblem(old, maxSaveFileBytes) + ", so it is left as it is";
    }
    const SaveMerge merge = mergeSave(contents, written);
    if (merge.keepOld && old.status != FileStatus::missing) {
        const std::filesystem::path kept = keptCopyOf(file);
        if (steps.rename(file.c_str(), kept.c_str()) != 0)
            return "cannot keep the unreadable " + printable(file) + " as " + printable(kept) + " (" +
                   reasonOf(errno) + ")";
    }
    return replaceFileWhole(file, merge.text, steps);
}

namespace {

bool writeAll(const SaveSteps& steps, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = steps.write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = ENOSPC;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::string replaceFileWhole(const std::filesystem::path& file, std::string_view bytes,
                             const SaveSteps& steps) {
    const std::filesystem::path folder = file.parent_path();
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = steps.createTemporary(temporary.data());
    if (fd < 0) return "cannot create a file in " + printable(folder) + " (" + reasonOf(errno) + ")";
    bool done = writeAll(steps, fd, bytes) && steps.syncFile(fd) == 0;
    int failure = errno;
    if (::close(fd) != 0 && done) done = false, failure = errno;
    if (done && steps.rename(temporary.c_str(), file.c_str()) != 0) done = false, failure = errno;
    if (!done) {
        ::unlink(temporary.c_str());
        return "cannot write " + printable(file) + " (" + reasonOf(failure) + ")";
    }
    const UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd || steps.syncFolder(folderFd.get()) != 0)
        return "cannot bring " + printable(folder) + " to the disk (" + reasonOf(errno) + ")";
    return {};
}

void removeLeftTemporaries(const std::filesystem::path& file) {
    // "." + the file's name + "." and mkostemp's six characters, and a minute old: a younger one may be
    // another game's on the same folder, still being written.
    const std::string start = "." + file.filename().string() + ".";
    const auto minuteAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
    std::error_code error;
    for (std::filesystem::directory_iterator it(file.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code entryError;
        if (name.size() == start.size() + 6 && name.starts_with(start) && !it->is_symlink(entryError) &&
            it->is_regular_file(entryError) && it->last_write_time(entryError) < minuteAgo && !entryError)
            ::unlink(it->path().c_str());
    }
}

FileStore::FileStore(std::filesystem::path dataDir, SaveSteps steps) : shared_(std::make_shared<Shared>()) {
    shared_->dataDir = std::move(dataDir);
    shared_->steps = std::move(steps);
    std::error_code error;
    if (!std::filesystem::is_directory(shared_->dataDir, error)) return;
    FolderLock lock;
    if (!lock.take(shared_->dataDir).empty()) return;
    for (std::filesystem::directory_iterator it(shared_->dataDir, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code entryError;
        if (isLeftTemporary(it->path().filename().native()) && it->is_regular_file(entryError) &&
            !it->is_symlink(entryError))
            ::unlink(it->path().c_str());
    }
}

std::unique_ptr<KeyValueHandle> FileStore::open(std::string_view storeName) {
    if (!isStoreName(storeName)) return std::make_unique<EmptyHandle>();
    return std::make_unique<FileHandle>(shared_, std::string(storeName));
}

FileStore::~FileStore() {
    // A save handed off just before the game ends still reaches the disk.
    std::unique_lock lock(shared_->mutex);
    shared_->idle.wait(lock, [this] { return !shared_->saving; });
}

void FileStore::saveOffLoop(frontend::LoopQueue& queue) {
    const std::lock_guard lock(shared_->mutex);
    shared_->offLoop = &queue;
}

bool FileStore::saveFailing() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->failing;
}

void FileStore::setSaveFailedListener(std::function<void(const std::string& reason)> listener) {
    shared_->listener = std::move(listener);
}

std::string makePrivateFolders(const std::filesystem::path& folder) {
    if (folder.empty()) return {};
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? std::string() : printable(folder) + " is not a folder";
    }
    if (errno == ENOTDIR || errno == ENOENT) {
        if (std::string problem = makePrivateFolders(folder.parent_path()); !problem.empty()) return problem;
    }
    if (::mkdir(folder.c_str(), 0700) == 0) return {};
    const int failure = errno;
    if (failure == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
    if (failure == EEXIST) return printable(folder) + " is not a folder";
    return "cannot make the folder " + printable(folder) + " (" + reasonOf(failure) + ")";
}

}  // namespace pictolock::desktop
