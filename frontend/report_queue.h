// The usage reports not yet delivered, oldest first and bounded (past the bound the oldest goes), with the
// text they are kept in between runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace pictolock::frontend {

class ReportQueue {
public:
    // A player's busiest day is a few hundred screens; a queue that long has been offline for days.
    static constexpr std::size_t defaultBound = 200;

    // Numbers one report of the queue's from the next; a batch is the reports up to and with one number.
    using Number = std::uint64_t;

    struct Batch {
        Number last = 0;                    // the number of the batch's newest report
        std::vector<std::string> requests;  // oldest first; none when the queue is empty
    };

    explicit ReportQueue(std::size_t bound = defaultBound) : bound_(bound) {}

    // The queue kept by `text()`: every line that is a report, in order, the newest `bound` of them. A line
    // that is not one (cut short by a crash, written by hand) is passed over.
    static ReportQueue fromText(std::string_view text, std::size_t bound = defaultBound);

    // Adds the newest report (a tracking request made at Unix time `madeAt`); past the bound the oldest goes.
    void add(std::int64_t madeAt, std::string request);
    // Drops every report made before `earliest`.
    void dropMadeBefore(std::int64_t earliest);
    // The oldest reports, at most `most` of them, for one request; they stay queued until `removeThrough`.
    Batch oldest(std::size_t most) const;
    // Removes the reports numbered up to `last`: the ones a batch held, unless they are gone already.
    void removeThrough(Number last);
    void clear() { reports_.clear(); }

    std::size_t size() const { return reports_.size(); }
    bool empty() const { return reports_.empty(); }

    // One line a report, oldest first: its time, a space and its request.
    std::string text() const;

private:
    struct Report {
        Number number;
        std::int64_t madeAt;
        std::string request;
    };

    std::size_t bound_;
    std::deque<Report> reports_;
    Number next_ = 1;
};

}  // namespace pictolock::frontend
