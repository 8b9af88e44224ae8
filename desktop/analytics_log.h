// Usage analytics on the player's own disk: one JSON line per report, written off the loop's thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/analytics_service.h"

namespace pictolock::desktop {

// The system clock's time now in UTC, as "2026-12-23T10:00:00Z".
std::string utcNowIso8601();

class AnalyticsLog : public AnalyticsService {
public:
    // Past `rotateAtBytes` the log becomes <file>.1 (replacing an older one) and a new log starts, under the
    // log's own lock, so games sharing the log turn it over once between them.
    static constexpr std::uint64_t defaultRotateAtBytes = 1024 * 1024;
    // The rename that turns the log over (a test slows it down).
    using Rename = std::function<int(const char* from, const char* to)>;

    explicit AnalyticsLog(std::filesystem::path file, std::function<std::string()> utcNow = utcNowIso8601,
                          std::uint64_t rotateAtBytes = defaultRotateAtBytes, Rename rename = ::rename);
    ~AnalyticsLog() override;  // writes what is queued, then stops the writer

    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    void createTracker(std::string_view trackingId) override;
    // Each queues one line and returns at once; the writer thread appends the lines in the order given, each
    // with one write of the whole line. The log is never followed through a symbolic link and never anything
    // but a regular file; when it cannot be kept, one line on standard error says so and the reports are
    // dropped. A line cut short by a full disk is taken back, or the next line starts on a line of its own.
    void trackScreenView(std::string_view screenName) override;
    void trackEvent(std::string_view category, std::string_view action, std::string_view label) override;

    // Blocks until every line queued so far has been written (or dropped).
    void drain();

private:
    void queue(std::string line);
    void writeLines();
    void appendLines(const std::deque<std::string>& batch);  // on the writer thread
    void reportOnce(const std::string& problem);             // on the writer thread

    std::filesystem::path file_;
    std::function<std::string()> utcNow_;
    std::uint64_t rotateAtBytes_;
    Rename rename_;
    std::string trackingId_;  // set and read on the caller's thread only
    bool reported_ = false;   // the writer thread's

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queued_;
    std::uint64_t linesQueued_ = 0;
    std::uint64_t linesDone_ = 0;
    bool stopping_ = false;
    std::thread writer_;  // last, so it starts after everything it uses
};

}  // namespace pictolock::desktop
