// The unsent reports' file: one writer thread that only ever writes the newest text it was handed.
#include "desktop/unsent_reports_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "desktop/plain_file.h"
#include "desktop/save_store.h"

namespace pictolock::desktop {

namespace {

// The run-long lock on the unsent reports of `file`'s folder. Only another holder keeps this game from the
// file: a lock that cannot be made at all (a folder not yet there, a read-only disk) leaves the file as the
// game's, and writing it says what is wrong.
bool takeRunLock(const std::filesystem::path& file, UniqueFd& lock) {
    makePrivateFolders(file.parent_path());
    const std::filesystem::path lockFile = file.parent_path() / ".unsent-lock";
    lock = UniqueFd(
        ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    struct stat info {};
    if (!lock || ::fstat(lock.get(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
    int taken;
    do {
        taken = ::flock(lock.get(), LOCK_EX | LOCK_NB);
    } while (taken != 0 && errno == EINTR);
    return taken == 0 || errno != EWOULDBLOCK;
}

}  // namespace

UnsentReportsFile::UnsentReportsFile(std::filesystem::path file)
    : file_(std::move(file)), held_(takeRunLock(file_, lock_)), writer_([this] { writeTexts(); }) {
    if (held_) removeLeftTemporaries(file_);
}

UnsentReportsFile::~UnsentReportsFile() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

std::string UnsentReportsFile::kept() const {
    if (!held_) return {};
    FileRead read = readPlainFile(file_, maxBytes);
    return read.status == FileStatus::ok ? std::move(read.bytes) : std::string();
}

void UnsentReportsFile::keep(std::string text) {
    {
        std::lock_guard lock(mutex_);
        next_ = std::move(text);
        ++handed_;
    }
    changed_.notify_all();
}

void UnsentReportsFile::drain() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = handed_;
    changed_.wait(lock, [&] { return written_ >= target; });
}

void UnsentReportsFile::writeTexts() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || next_.has_value(); });
        if (!next_) return;  // stopping, with the newest text written
        std::string text = std::move(*next_);
        next_.reset();
        const std::uint64_t handed = handed_;
        lock.unlock();

        write(text);

        lock.lock();
        written_ = handed;
        changed_.notify_all();
    }
}

void UnsentReportsFile::write(const std::string& text) {
    if (!held_) return;
    if (text.empty()) {
        if (::unlink(file_.c_str()) == 0 || errno == ENOENT) return;
    }
    // Whole lines from the oldest go until the rest fits.
    std::string_view fits = text;
    while (fits.size() > maxBytes) {
        const std::size_t newline = fits.find('\n');
        fits = newline == std::string_view::npos ? std::string_view() : fits.substr(newline + 1);
    }
    std::string problem = makePrivateFolders(file_.parent_path());
    if (problem.empty()) problem = replaceFileWhole(file_, fits);
    if (problem.empty() || reported_) return;
    reported_ = true;
    std::fprintf(stderr, "pictolock: %s; usage reports not yet sent are kept only while the game runs\n",
                 problem.c_str());
}

}  // namespace pictolock::desktop
