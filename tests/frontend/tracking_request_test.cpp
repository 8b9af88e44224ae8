// The tracking requests a report becomes, read back parameter by parameter as the analytics server reads
// them.
#include "frontend/tracking_request.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace pictolock::frontend {
namespace {

std::string decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// The request's parameters, each name once, as the server's query-string reader takes them.
std::map<std::string, std::string> parameters(std::string_view request) {
    EXPECT_TRUE(request.starts_with('?')) << request;
    request.remove_prefix(1);
    std::map<std::string, std::string> out;
    while (!request.empty()) {
        const std::size_t end = std::min(request.find('&'), request.size());
        const std::string_view pair = request.substr(0, end);
        const std::size_t equals = pair.find('=');
        EXPECT_NE(equals, std::string_view::npos) << pair;
        EXPECT_TRUE(out.emplace(decoded(pair.substr(0, equals)), decoded(pair.substr(equals + 1))).second)
            << "named twice: " << pair;
        request.remove_prefix(std::min(end + 1, request.size()));
    }
    return out;
}

const ReportFrame frame{.siteNumber = "7", .visitorId = "0123456789abcdef"};
const ReportStamp stamp{.madeAt = 1767225600, .random = 4242};

TEST(TrackingRequest, AScreenViewIsAPageViewTitledWithTheScreensName) {
    const auto got = parameters(screenViewRequest(frame, "Level 12", stamp));
    const std::map<std::string, std::string> expected = {
        {"idsite", "7"},
        {"rec", "1"},
        {"apiv", "1"},
        {"_id", "0123456789abcdef"},
        {"url", "app://pictolock/level-12"},
        {"action_name", "Level 12"},
        {"cdt", "1767225600"},
        {"rand", "4242"},
        {"send_image", "0"},
    };
    EXPECT_EQ(got, expected);
}

TEST(TrackingRequest, TheEventIsNoPageViewAndStandsAtTheScreenItHappenedOn) {
    const auto got =
        parameters(eventRequest(frame, "Main Menu", "uiEvents", "click", "Button GetFullVersion", stamp));
    EXPECT_EQ(got.at("ca"), "1");
    EXPECT_EQ(got.at("e_c"), "uiEvents");
    EXPECT_EQ(got.at("e_a"), "click");
    EXPECT_EQ(got.at("e_n"), "Button GetFullVersion");
    EXPECT_EQ(got.at("url"), "app://pictolock/main-menu");
    EXPECT_EQ(got.count("action_name"), 0u) << "an event titled as a page would count as a page view";
    for (const char* name : {"idsite", "rec", "apiv", "_id", "cdt", "rand", "send_image"})
        EXPECT_EQ(got.count(name), 1u) << name;
}

TEST(TrackingRequest, EveryTextComesBackWholeHoweverItIsSpelt) {
    for (const std::string name :
         {"A&b=c", "plus+sign", "50% off", "Жёлтый ключ", "#hash?q", "tab\tline\n"}) {
        const auto got = parameters(screenViewRequest(frame, name, stamp));
        EXPECT_EQ(got.at("action_name"), name);
        EXPECT_EQ(got.size(), 9u) << "the name split the request: " << name;
    }
}

TEST(TrackingRequest, ScreenAddressesAreThePlainLettersOfTheName) {
    EXPECT_EQ(screenAddress("Main Menu"), "app://pictolock/main-menu");
    EXPECT_EQ(screenAddress("The End"), "app://pictolock/the-end");
    EXPECT_EQ(screenAddress("Level 33"), "app://pictolock/level-33");
    EXPECT_EQ(screenAddress(""), "app://pictolock/");
}

TEST(TrackingRequest, OnlyAWholeNumberNamesASite) {
    struct Case {
        std::string trackingId;
        std::optional<std::string> site;
    };
    const Case cases[] = {
        {"1", "1"},
        {"42", "42"},
        {"123456789", "123456789"},
        {"PL-pictolock-1", std::nullopt},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"07", std::nullopt},
        {"1234567890", std::nullopt},
        {"-3", std::nullopt},
        {"4 ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(siteNumberOf(c.trackingId), c.site) << c.trackingId;
}

TEST(TrackingRequest, ABulkRequestIsTheRequestsInOrderAsJsonWithNoToken) {
    const std::string first = screenViewRequest(frame, "Main Menu", stamp);
    const std::string second = screenViewRequest(frame, "Level 1", stamp);
    EXPECT_EQ(bulkRequestBody({first, second}), R"({"requests":[")" + first + R"(",")" + second + R"("]})");
    EXPECT_EQ(bulkRequestBody({}), R"({"requests":[]})");
    for (const char c : first)
        EXPECT_TRUE(c != '"' && c != '\\' && static_cast<unsigned char>(c) > ' ') << first;
}

}  // namespace
}  // namespace pictolock::frontend
