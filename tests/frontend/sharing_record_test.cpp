// The player's kept say on usage reports: its text, read back or damaged, and the visitor id's monthly
// renewal.
#include "frontend/sharing_record.h"

#include <gtest/gtest.h>

namespace pictolock::frontend {
namespace {

constexpr std::int64_t may2026 = 1779000000;   // 2026-05-17, UTC
constexpr std::int64_t june2026 = 1780617600;  // 2026-06-05, UTC

TEST(SharingRecord, ItsTextReadsBackAsTheSameRecord) {
    const SharingRecord records[] = {
        {},
        {.playerChoice = false},
        {.playerChoice = true, .visitorId = "00ff00ff00ff00ff", .visitorMonth = "2026-05"},
    };
    for (const SharingRecord& record : records)
        EXPECT_EQ(parseSharingRecord(sharingRecordText(record)), record);
}

TEST(SharingRecord, AValueThatIsNotWellFormedCountsAsUnset) {
    const SharingRecord spaced =
        parseSharingRecord("  share =  yes \r\nvisitor=00ff00ff00ff00ff\nmonth= 2026-05\n");
    EXPECT_EQ(spaced.playerChoice, true);
    EXPECT_EQ(spaced.visitorId, "00ff00ff00ff00ff");

    for (const char* text : {"share = maybe\n", "share = YES\n", "# share = yes\n", "shares = yes\n"})
        EXPECT_FALSE(parseSharingRecord(text).playerChoice.has_value()) << text;
    for (const char* text : {"visitor = 00FF00FF00FF00FF\nmonth = 2026-05\n",  // upper case
                             "visitor = 00ff00ff00ff00f\nmonth = 2026-05\n",   // 15 digits
                             "visitor = 00ff00ff00ff00ff\nmonth = 2026-13\n",  // no such month
                             "visitor = 00ff00ff00ff00ff\n"})  // no month: it would never renew
        EXPECT_EQ(parseSharingRecord(text).visitorId, "") << text;
}

TEST(SharingRecord, TheVisitorIdLastsItsCalendarMonthAndNoLonger) {
    EXPECT_EQ(utcMonthOf(may2026), "2026-05");
    EXPECT_EQ(utcMonthOf(0), "1970-01");
    EXPECT_EQ(utcMonthOf(1767225599), "2025-12");  // the last second of 2025
    EXPECT_EQ(utcMonthOf(1767225600), "2026-01");

    SharingRecord record{.playerChoice = true};
    EXPECT_TRUE(renewVisitor(record, may2026, 0x0123456789abcdefULL));
    EXPECT_EQ(record.visitorId, "0123456789abcdef");
    EXPECT_EQ(record.visitorMonth, "2026-05");
    EXPECT_FALSE(renewVisitor(record, may2026 + 86400, 0x1111111111111111ULL)) << "the same month keeps it";
    EXPECT_EQ(record.visitorId, "0123456789abcdef");
    EXPECT_TRUE(renewVisitor(record, june2026, 0x2aULL));
    EXPECT_EQ(record.visitorId, "000000000000002a") << "always 16 digits";
    EXPECT_EQ(record.visitorMonth, "2026-06");
}

TEST(SharingRecord, WithdrawingForgetsTheVisitor) {
    SharingRecord record{.playerChoice = true, .visitorId = "00ff00ff00ff00ff", .visitorMonth = "2026-05"};
    withdraw(record);
    EXPECT_EQ(record, (SharingRecord{.playerChoice = false}));
    EXPECT_TRUE(renewVisitor(record, may2026, 7)) << "sharing again starts under a new id";
}

}  // namespace
}  // namespace pictolock::frontend
