// The bundle of platform services a front end hands to the game.
#pragma once

#include "platform/ad_service.h"
#include "platform/analytics_service.h"
#include "platform/app_exit.h"
#include "platform/browser.h"
#include "platform/feedback.h"
#include "platform/key_value_store.h"
#include "platform/loading_progress.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "platform/usage_sharing.h"
#include "ui/control_model.h"

namespace pictolock {

struct PlatformServices {
    Stage& stage;
    LoadingProgress& loading;
    SoundSystem& sound;
    TimerService& timers;
    KeyValueStore& store;
    Browser& browser;
    AppExit& appExit;
    AdService& ads;
    AnalyticsService& analytics;
    Feedback& feedback;
    UsageSharing& usageSharing;
};

}  // namespace pictolock
