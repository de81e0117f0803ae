#pragma once
// The fixed texts of analytics: event names, parameter keys and parameter values.

namespace rv {

struct AnalyticsKeys {
    // Event names.
    struct ParameterNames {
        static constexpr const char* LEVEL_START = "LEVEL_START";
        static constexpr const char* LEVEL_DIE = "LEVEL_DIE";
        static constexpr const char* LEVEL_SKIP = "LEVEL_SKIP";
        static constexpr const char* LEVEL_END = "LEVEL_END";
        static constexpr const char* LEVEL_COMPLETED = "LEVEL_COMPLETED";
        static constexpr const char* SESSION_END = "SESSION_END";
        static constexpr const char* SETTINGS_BUTTON = "SETTINGS_BUTTON";
        // The services know these four under other names than the fields'.
        static constexpr const char* REWARDED_START = "REWARDED_TRY_SHOW";
        static constexpr const char* REWARDED_FINISHED = "REWARDED_SHOW";
        static constexpr const char* INTERSTITIAL_START = "INTERSTITIAL_TRY_SHOW";
        static constexpr const char* INTERSTITIAL_FINISHED = "INTERSTITIAL_SHOW";
        static constexpr const char* BANNER_SHOW = "BANNER_SHOW";
    };

    // Parameter keys.
    struct KeyNames {
        static constexpr const char* STAGES_NUMBER = "stages_number";
        static constexpr const char* SECS_IN_GAME = "secs_in_game";
        static constexpr const char* LEVEL_NUMBER = "level_number";
        static constexpr const char* REVIVES_COUNT = "revives_count";
        static constexpr const char* ATTEMPTS_COUNT = "attempts_count";
        static constexpr const char* SESSION_ATTEMPTS_COUNT = "session_attempts_count";
        static constexpr const char* SESSION_REVIVES_COUNT = "session_revives_count";
        static constexpr const char* PLACEMENT = "placement";
    };

    // Parameter texts.
    struct Message {
        // The vibration button's event name; the misspelling is what the dashboards know.
        static constexpr const char* SETTINGS_BUTTON_MESSAGE = "settings_buton";
        static constexpr const char* PLACEMENT_SKIP = "skip";
        static constexpr const char* PLACEMENT_REBORN = "reborn";
    };
};

} // namespace rv
