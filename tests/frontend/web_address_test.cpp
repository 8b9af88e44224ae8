// Where usage reports may go: an encrypted address anywhere, or plain http to this machine alone.
#include "frontend/web_address.h"

#include <gtest/gtest.h>

namespace pictolock::frontend {
namespace {

TEST(WebAddress, ReportsGoOverHttpsOrToThisMachineAlone) {
    struct Case {
        const char* url;
        bool collector;
    };
    const Case cases[] = {
        {"https://stats.example.org/matomo.php", true},
        {"HTTPS://STATS.EXAMPLE.ORG/", true},
        {"https://", false},
        {"http://stats.example.org/matomo.php", false},
        {"http://localhost", true},
        {"http://127.0.0.1:8123/matomo.php", true},
        {"http://[::1]:8123/", true},
        {"HTTP://LOCALHOST/matomo.php?x=1", true},
        {"http://localhost.example.org/", false},
        {"http://127.0.0.1.example.org/", false},
        {"http://localhost@example.org/", false},
        {"http://localhost:80@example.org/", false},
        {"http://127.0.0.1:/", false},
        {"http://127.0.0.1:123456/", false},
        {"ftp://localhost/", false},
        {"localhost", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hasCollectorScheme(c.url), c.collector) << c.url;
}

}  // namespace
}  // namespace pictolock::frontend
