// The analytics log's writer: a queue of finished lines that one thread appends to the file in order.
#include "desktop/analytics_log.h"

#include <ctime>
#include <fstream>

#include <nlohmann/json.hpp>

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

AnalyticsLog::AnalyticsLog(std::filesystem::path file, std::function<std::string()> utcNow)
    : file_(std::move(file)), utcNow_(std::move(utcNow)), writer_([this] { writeLines(); }) {}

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

        std::ofstream out(file_, std::ios::app | std::ios::binary);
        if (!out && makePrivateFolders(file_.parent_path()))
            out.open(file_, std::ios::app | std::ios::binary);
        for (const std::string& line : batch) out << line;
        out.close();

        lock.lock();
        linesDone_ += batch.size();
        changed_.notify_all();
    }
}

}  // namespace pictolock::desktop
