// The queue of unsent reports and its text form: "1767225600 ?idsite=1&rec=1&..." a line.
#include "frontend/report_queue.h"

#include <algorithm>
#include <charconv>

namespace pictolock::frontend {
namespace {

// A request as the game builds them: '?' and then only the characters of an encoded query string, so that
// nothing read back from a file can break the bulk request's JSON.
bool isRequest(std::string_view text) {
    constexpr std::size_t longest = 4096;
    if (text.size() < 2 || text.size() > longest || text.front() != '?') return false;
    return std::all_of(text.begin() + 1, text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.' || c == '_' || c == '~' || c == '%' || c == '=' || c == '&';
    });
}

}  // namespace

ReportQueue ReportQueue::fromText(std::string_view text, std::size_t bound) {
    ReportQueue queue(bound);
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;
        std::int64_t madeAt = 0;
        const auto [stop, error] = std::from_chars(line.data(), line.data() + space, madeAt);
        const std::string_view request = line.substr(space + 1);
        if (error != std::errc() || stop != line.data() + space || madeAt < 0 || !isRequest(request))
            continue;
        queue.add(madeAt, std::string(request));
    }
    return queue;
}

void ReportQueue::add(std::int64_t madeAt, std::string request) {
    reports_.push_back({next_++, madeAt, std::move(request)});
    while (reports_.size() > bound_) reports_.pop_front();
}

void ReportQueue::dropMadeBefore(std::int64_t earliest) {
    std::erase_if(reports_, [earliest](const Report& report) { return report.madeAt < earliest; });
}

ReportQueue::Batch ReportQueue::oldest(std::size_t most) const {
    Batch batch;
    for (std::size_t i = 0; i < reports_.size() && i < most; ++i) {
        batch.requests.push_back(reports_[i].request);
        batch.last = reports_[i].number;
    }
    return batch;
}

void ReportQueue::removeThrough(Number last) {
    while (!reports_.empty() && reports_.front().number <= last) reports_.pop_front();
}

std::string ReportQueue::text() const {
    std::string out;
    for (const Report& report : reports_) out += std::to_string(report.madeAt) + ' ' + report.request + '\n';
    return out;
}

}  // namespace pictolock::frontend
