// The queue of unsent reports: oldest first, bounded, batched, and kept as text that a damaged file cannot
// spoil.
#include "frontend/report_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace pictolock::frontend {
namespace {

std::string request(int n) {
    return "?idsite=1&rec=1&action_name=Level%20" + std::to_string(n);
}

TEST(ReportQueue, PastItsBoundTheOldestReportsGo) {
    ReportQueue queue(3);
    for (int n = 1; n <= 5; ++n) queue.add(1000 + n, request(n));
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue.oldest(10).requests, (std::vector<std::string>{request(3), request(4), request(5)}));
}

TEST(ReportQueue, ABatchStaysUntilItIsRemovedAndReportsAddedMeanwhileStay) {
    ReportQueue queue;
    for (int n = 1; n <= 4; ++n) queue.add(1000, request(n));
    const ReportQueue::Batch batch = queue.oldest(3);
    EXPECT_EQ(batch.requests.size(), 3u);
    EXPECT_EQ(queue.size(), 4u);
    queue.add(1000, request(5));
    queue.removeThrough(batch.last);
    EXPECT_EQ(queue.oldest(10).requests, (std::vector<std::string>{request(4), request(5)}));
}

TEST(ReportQueue, ABatchWhoseReportsWentPastTheBoundRemovesNoNewerOne) {
    ReportQueue queue(2);
    queue.add(1000, request(1));
    queue.add(1000, request(2));
    const ReportQueue::Batch batch = queue.oldest(2);
    queue.add(1000, request(3));
    queue.add(1000, request(4));  // both of the batch's are gone now
    queue.removeThrough(batch.last);
    EXPECT_EQ(queue.oldest(10).requests, (std::vector<std::string>{request(3), request(4)}));
}

TEST(ReportQueue, ReportsMadeBeforeATimeAreDropped) {
    ReportQueue queue;
    queue.add(100, request(1));
    queue.add(200, request(2));
    queue.add(300, request(3));
    queue.dropMadeBefore(200);
    EXPECT_EQ(queue.oldest(10).requests, (std::vector<std::string>{request(2), request(3)}));
}

TEST(ReportQueue, ItsTextReadsBackAsTheSameQueue) {
    ReportQueue queue;
    for (int n = 1; n <= 3; ++n) queue.add(1700000000 + n, request(n));
    const ReportQueue back = ReportQueue::fromText(queue.text());
    EXPECT_EQ(back.text(), queue.text());
    EXPECT_EQ(back.oldest(10).requests, queue.oldest(10).requests);
    EXPECT_EQ(ReportQueue::fromText(queue.text(), 2).oldest(10).requests,
              (std::vector<std::string>{request(2), request(3)}))
        << "a kept queue longer than the bound keeps its newest";
}

TEST(ReportQueue, LinesThatAreNoReportArePassedOver) {
    const std::string good = "1700000000 " + request(1) + "\n";
    const std::string text = good +
                             "no time at all\n"
                             "-5 ?idsite=1\n"
                             "17x ?idsite=1\n"
                             "1700000001 idsite=1\n"             // no '?'
                             "1700000002 ?idsite=1\"]}, {\"x\n"  // would break out of the JSON
                             "1700000003 ?idsite=1&a b\n"        // a space
                             "\n" +
                             good +
                             "1700000004 ?idsite=1&rec=1&cut-sho";  // the crash's last line, no newline
    const ReportQueue queue = ReportQueue::fromText(text);
    EXPECT_EQ(queue.oldest(10).requests,
              (std::vector<std::string>{request(1), request(1), "?idsite=1&rec=1&cut-sho"}));
}

}  // namespace
}  // namespace pictolock::frontend
