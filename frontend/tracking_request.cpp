// Building the tracking requests: the parameters the server's tracking API documents, in one fixed order.
#include "frontend/tracking_request.h"

#include <algorithm>

namespace pictolock::frontend {
namespace {

constexpr std::string_view gameHome = "app://pictolock/";

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// The parameters of every request, up to what the report is about.
std::string opening(const ReportFrame& frame, std::string_view address) {
    return "?idsite=" + percentEncoded(frame.siteNumber) +
           "&rec=1&apiv=1&_id=" + percentEncoded(frame.visitorId) + "&url=" + percentEncoded(address);
}

// The parameters after what the report is about.
std::string closing(const ReportStamp& stamp) {
    return "&cdt=" + std::to_string(stamp.madeAt) + "&rand=" + std::to_string(stamp.random) + "&send_image=0";
}

}  // namespace

std::optional<std::string> siteNumberOf(std::string_view trackingId) {
    const bool digits =
        std::all_of(trackingId.begin(), trackingId.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || trackingId.empty() || trackingId.size() > 9 || trackingId.front() == '0')
        return std::nullopt;
    return std::string(trackingId);
}

std::string percentEncoded(std::string_view text) {
    constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (isUnreserved(c)) {
            out += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += hex[byte >> 4];
        out += hex[byte & 0x0f];
    }
    return out;
}

std::string screenAddress(std::string_view screenName) {
    std::string address(gameHome);
    bool gap = false;
    for (const char c : screenName) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!plain) {
            gap = true;
            continue;
        }
        if (gap && address.size() > gameHome.size()) address += '-';
        gap = false;
        address += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return address;
}

std::string screenViewRequest(const ReportFrame& frame, std::string_view screenName,
                              const ReportStamp& stamp) {
    return opening(frame, screenAddress(screenName)) + "&action_name=" + percentEncoded(screenName) +
           closing(stamp);
}

std::string eventRequest(const ReportFrame& frame, std::string_view onScreen, std::string_view category,
                         std::string_view action, std::string_view label, const ReportStamp& stamp) {
    // An event's name may be left out: an empty one is, rather than sent blank.
    const std::string name = label.empty() ? std::string() : "&e_n=" + percentEncoded(label);
    return opening(frame, screenAddress(onScreen)) + "&ca=1&e_c=" + percentEncoded(category) +
           "&e_a=" + percentEncoded(action) + name + closing(stamp);
}

std::string bulkRequestBody(const std::vector<std::string>& requests) {
    std::string body = R"({"requests":[)";
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (i > 0) body += ',';
        body += '"' + requests[i] + '"';
    }
    return body + "]}";
}

}  // namespace pictolock::frontend
