// Analytics for a player who turned them off: reports go nowhere.
#pragma once

#include <string_view>

#include "platform/analytics_service.h"

namespace pictolock::frontend {

class NoAnalytics final : public AnalyticsService {
public:
    void createTracker(std::string_view) override {}
    void trackScreenView(std::string_view) override {}
    void trackEvent(std::string_view, std::string_view, std::string_view) override {}
};

}  // namespace pictolock::frontend
