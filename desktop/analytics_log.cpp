// The analytics log's writer: a queue of finished lines that one thread appends to the file in order.
#include "desktop/analytics_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <nlohmann/json.hpp>

#include "desktop/plain_file.h"
#include "desktop/save_store.h"

namespace pictolock::desktop {
namespace {

// One record on one line; text that is not valid UTF-8 is replaced rather than refused.
std::string jsonLine(const nlohmann::ordered_json& record) {
    return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string utcNowIso8601() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[sizeof "2026-12-23T10:00:00Z"];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

AnalyticsLog::AnalyticsLog(std::filesystem::path file, std::function<std::string()> utcNow,
                           std::uint64_t rotateAtBytes, Rename rename)
    : file_(std::move(file)),
      utcNow_(std::move(utcNow)),
      rotateAtBytes_(rotateAtBytes),
      rename_(std::move(rename)),
      writer_([this] { writeLines(); }) {}

AnalyticsLog::~AnalyticsLog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

void AnalyticsLog::createTracker(std::string_view trackingId) {
    trackingId_ = trackingId;
}

void AnalyticsLog::trackScreenView(std::string_view screenName) {
    queue(
        jsonLine({{"time", utcNow_()}, {"tid", trackingId_}, {"type", "screenview"}, {"name", screenName}}));
}

void AnalyticsLog::trackEvent(std::string_view category, std::string_view action, std::string_view label) {
    queue(jsonLine({{"time", utcNow_()},
                    {"tid", trackingId_},
                    {"type", "event"},
                    {"category", category},
                    {"action", action},
                    {"label", label}}));
}

void AnalyticsLog::drain() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = linesQueued_;
    changed_.wait(lock, [&] { return linesDone_ >= target; });
}

void AnalyticsLog::queue(std::string line) {
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(std::move(line));
        ++linesQueued_;
    }
    changed_.notify_all();
}

void AnalyticsLog::writeLines() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        if (queued_.empty()) return;  // stopping, with everything written
        std::deque<std::string> batch;
        batch.swap(queued_);
        lock.unlock();

        appendLines(batch);

        lock.lock();
        linesDone_ += batch.size();
        changed_.notify_all();
    }
}

namespace {

// Appends without following a symbolic link and without waiting on a FIFO; read too, for the last byte.
UniqueFd openForAppending(const std::filesystem::path& file) {
    return UniqueFd(::open(
        file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
}

// The log's own advisory lock, held while it is turned over. Another game holds it for a rename; a program
// that keeps it longer than about two seconds costs this turn, which the next batch tries again.
bool lockLog(int fd) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return false;
        const timespec pause{0, 2'000'000};
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

// Whether the next byte appended starts a line: the file is empty or ends with a newline.
bool endsWithNewline(int fd, off_t size) {
    char last = '\n';
    return size == 0 || (::pread(fd, &last, 1, size - 1) == 1 && last == '\n');
}

}  // namespace

void AnalyticsLog::reportOnce(const std::string& problem) {
    if (reported_) return;
    reported_ = true;
    std::fprintf(stderr, "pictolock: %s; usage reports are not kept\n", problem.c_str());
}

void AnalyticsLog::appendLines(const std::deque<std::string>& batch) {
    UniqueFd fd = openForAppending(file_);
    if (!fd && errno == ENOENT && makePrivateFolders(file_.parent_path()).empty())
        fd = openForAppending(file_);
    const std::string name = printable(file_);
    if (!fd) {
        if (errno == ELOOP) return reportOnce("the analytics log " + name + " is a symbolic link");
        if (errno == ENXIO || errno == EISDIR)
            return reportOnce("the analytics log " + name + " is not a regular file");
        return reportOnce("cannot open the analytics log " + name + " (" + std::strerror(errno) + ")");
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return reportOnce("the analytics log " + name + " is not a regular file");
    if (static_cast<std::uint64_t>(info.st_size) >= rotateAtBytes_ && lockLog(fd.get())) {
        // Games on one data folder may all find the log full at once: under the log's own lock, only the one
        // that finds its name still on this file turns it over; the others append to the new log it started.
        struct stat named {};
        const bool stillNamed =
            ::lstat(file_.c_str(), &named) == 0 && named.st_dev == info.st_dev && named.st_ino == info.st_ino;
        const std::filesystem::path older = file_.string() + ".1";
        const bool rotated = stillNamed && rename_(file_.c_str(), older.c_str()) == 0;
        ::flock(fd.get(), LOCK_UN);
        if (rotated || !stillNamed) {
            if (UniqueFd fresh = openForAppending(file_);
                fresh && ::fstat(fresh.get(), &info) == 0 && S_ISREG(info.st_mode))
                fd = std::move(fresh);
            else
                return reportOnce("cannot start a new analytics log " + name);
        }
    }
    bool startsLine = endsWithNewline(fd.get(), info.st_size);
    for (const std::string& line : batch) {
        const std::string text = startsLine ? line : "\n" + line;
        struct stat before {};
        ::fstat(fd.get(), &before);
        ssize_t written = -1;
        do {
            written = ::write(fd.get(), text.data(), text.size());
        } while (written < 0 && errno == EINTR);
        if (written == static_cast<ssize_t>(text.size())) {
            startsLine = true;
            continue;
        }
        // The disk is full (or the file may grow no more): take back the fragment when nothing was appended
        // after it, else leave the next line to start afresh; the rest of the batch is dropped.
        if (written > 0) {
            struct stat after {};
            const bool onlyOurs = ::fstat(fd.get(), &after) == 0 && after.st_size == before.st_size + written;
            startsLine = onlyOurs && ::ftruncate(fd.get(), before.st_size) == 0;
        }
        return;
    }
}

}  // namespace pictolock::desktop
