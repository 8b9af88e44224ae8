// The usage-analytics service: one tracker, screen views by name and events by category, action and label.
#pragma once

#include <string_view>

namespace pictolock {

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void createTracker(std::string_view trackingId) = 0;
    virtual void trackScreenView(std::string_view screenName) = 0;
    virtual void trackEvent(std::string_view category, std::string_view action, std::string_view label) = 0;
};

}  // namespace pictolock
