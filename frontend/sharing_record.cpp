// The sharing record's few lines of text, and the visitor id's monthly renewal.
#include "frontend/sharing_record.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace pictolock::frontend {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool isMonth(std::string_view text) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return text.size() == 7 && std::all_of(text.begin(), text.begin() + 4, digit) && text[4] == '-' &&
           digit(text[5]) && digit(text[6]) && text.substr(5) >= "01" && text.substr(5) <= "12";
}

}  // namespace

std::string sharingRecordText(const SharingRecord& record) {
    std::string text =
        "# Whether this player shares anonymous usage reports, and the id they go under this month.\n";
    if (record.playerChoice) text += std::string("share = ") + (*record.playerChoice ? "yes" : "no") + "\n";
    if (isVisitorId(record.visitorId) && isMonth(record.visitorMonth))
        text += "visitor = " + record.visitorId + "\nmonth = " + record.visitorMonth + "\n";
    return text;
}

SharingRecord parseSharingRecord(std::string_view text) {
    SharingRecord record;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t equals = line.find('=');
        if (line.starts_with('#') || equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "share" && (value == "yes" || value == "no")) record.playerChoice = value == "yes";
        if (key == "visitor" && isVisitorId(value)) record.visitorId = value;
        if (key == "month" && isMonth(value)) record.visitorMonth = value;
    }
    // An id is only ever kept with the month it was drawn in.
    if (record.visitorId.empty() || record.visitorMonth.empty())
        record.visitorId.clear(), record.visitorMonth.clear();
    return record;
}

std::string utcMonthOf(std::int64_t unixSeconds) {
    using namespace std::chrono;
    const year_month_day day{floor<days>(sys_seconds{seconds{unixSeconds}})};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()));
    return text;
}

bool isVisitorId(std::string_view text) {
    return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string visitorIdFrom(std::uint64_t random) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random));
    return text;
}

bool renewVisitor(SharingRecord& record, std::int64_t now, std::uint64_t random) {
    const std::string month = utcMonthOf(now);
    if (isVisitorId(record.visitorId) && record.visitorMonth == month) return false;
    record.visitorId = visitorIdFrom(random);
    record.visitorMonth = month;
    return true;
}

void withdraw(SharingRecord& record) {
    record.playerChoice = false;
    record.visitorId.clear();
    record.visitorMonth.clear();
}

}  // namespace pictolock::frontend
