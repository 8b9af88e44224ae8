// The game's thin layer over the usage-analytics service: one tracker, screen views and events.
#pragma once

#include <string_view>

#include "platform/analytics_service.h"

namespace pictolock {

class AnalyticsReporter {
public:
    explicit AnalyticsReporter(AnalyticsService& service) : service_(service) {}

    void startAnalytics(std::string_view trackingId) { service_.createTracker(trackingId); }
    void reportScreenView(std::string_view screenName) { service_.trackScreenView(screenName); }
    void reportEvent(std::string_view category, std::string_view action, std::string_view label) {
        service_.trackEvent(category, action, label);
    }

private:
    AnalyticsService& service_;
};

}  // namespace pictolock
