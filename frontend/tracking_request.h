// One usage report as a tracking request of the studio's analytics server (its HTTP tracking API), and a
// batch of them as one bulk request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictolock::frontend {

// The analytics server numbers the sites it tracks: a tracking id of 1 to 9 digits, no leading zero, names
// one. Anything else names no site, and nothing is sent under it.
std::optional<std::string> siteNumberOf(std::string_view trackingId);

// Every byte but A-Z, a-z, 0-9, '-', '.', '_' and '~' as %XX, so the text is one value of a query string
// (a space is %20: the server reads '+' as a space too, but %20 is never misread).
std::string percentEncoded(std::string_view text);

// The address a screen of the game stands at in the server's page reports: "app://pictolock/main-menu",
// "app://pictolock/level-12", "app://pictolock/the-end"; the game's home when no screen has been seen.
std::string screenAddress(std::string_view screenName);

// What every report of one player's carries.
struct ReportFrame {
    std::string siteNumber;  // idsite
    std::string visitorId;   // _id: 16 hexadecimal digits
};

// What makes each request its own: when it was made (Unix seconds, sent as cdt so that a report sent late
// still counts at its own time) and a random number against caches on the way (rand).
struct ReportStamp {
    std::int64_t madeAt = 0;
    std::uint32_t random = 0;
};

// "?idsite=..&rec=1&apiv=1&_id=..&url=..&action_name=..&cdt=..&rand=..&send_image=0": the screen entered,
// as a page view titled with its name.
std::string screenViewRequest(const ReportFrame& frame, std::string_view screenName,
                              const ReportStamp& stamp);

// An event (e_c, e_a, e_n; ca=1 says it is no page view), at the address of the screen it happened on.
std::string eventRequest(const ReportFrame& frame, std::string_view onScreen, std::string_view category,
                         std::string_view action, std::string_view label, const ReportStamp& stamp);

// The bulk request's JSON body, {"requests":["?idsite=..","?idsite=.."]}, the requests in the order given and
// no token: a game carries no secret of the server's. Each request is percent-encoded already, so none
// holds a quote or a backslash.
std::string bulkRequestBody(const std::vector<std::string>& requests);

}  // namespace pictolock::frontend
