// The player's say on usage reports as it is kept with the progress: the switch, and the random visitor id
// their reports go under with the month it was drawn in (a new one each calendar month, UTC).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pictolock::frontend {

struct SharingRecord {
    std::optional<bool> playerChoice{};  // nothing until the player sets the switch
    std::string visitorId{};             // 16 lowercase hexadecimal digits, or empty
    std::string visitorMonth{};          // "2026-05": the UTC month the id was drawn in

    bool operator==(const SharingRecord&) const = default;
};

// A few "key = value" lines: share = yes|no, visitor = <id>, month = <YYYY-MM>, under a comment saying what
// the file is. Whatever else is there is passed over, and a value that is not well formed counts as unset.
std::string sharingRecordText(const SharingRecord& record);
SharingRecord parseSharingRecord(std::string_view text);

// "2026-05" for a Unix time in May 2026, UTC.
std::string utcMonthOf(std::int64_t unixSeconds);

bool isVisitorId(std::string_view text);
std::string visitorIdFrom(std::uint64_t random);

// Keeps the record's visitor id when it was drawn in the month of `now`, else draws a new one from `random`;
// answers whether the record changed (and so is to be kept again).
bool renewVisitor(SharingRecord& record, std::int64_t now, std::uint64_t random);

// The player turned sharing off: the switch is off and the visitor id forgotten, so sharing again later
// starts under a new one.
void withdraw(SharingRecord& record);

}  // namespace pictolock::frontend
