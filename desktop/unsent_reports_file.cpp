// The unsent reports' file: one writer thread that only ever writes the newest text it was handed.
#include "desktop/unsent_reports_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "desktop/plain_file.h"
#include "desktop/save_store.h"

namespace pictolock::desktop {

UnsentReportsFile::UnsentReportsFile(std::filesystem::path file)
    : file_(std::move(file)), writer_([this] { writeTexts(); }) {
    removeLeftTemporaries(file_);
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
