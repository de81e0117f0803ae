/*
 * Appends each notification request to a public vector in call order, without scheduling or
 * showing anything. A repeated identifier adds another entry instead of replacing the earlier one,
 * and delays stay relative because no clock is read.
 */
#pragma once
// A local-notification service that only keeps what it was asked, for tests and for runs that
// have no schedule file.

#include "platform/services/LocalNotificationService.h"

#include <vector>

namespace rv {

class NotificationRecorder : public LocalNotificationService {
public:
    // The field order must match the braced list in SendRepeatingNotification, since aggregate
    // initialisation goes by position: swapping two bools such as sound and vibrate in one place
    // would still compile.
    struct Request {
        int identifier;
        Minutes delay;
        Minutes repeat;
        std::string title;
        std::string text;
        Rgba32 color;
        bool sound;
        bool vibrate;
        bool lights;
        std::string largeIcon;
        std::string soundName;
        std::string channel;
        std::vector<NotificationAction> actions;
    };

    void SendRepeatingNotification(int identifier, Minutes delay, Minutes repeat,
                                   const std::string& title, const std::string& text, Rgba32 color,
                                   bool sound, bool vibrate, bool lights,
                                   const std::string& largeIcon, const std::string& soundName,
                                   const std::string& channel,
                                   const std::vector<NotificationAction>& actions) override {
        requests.push_back({identifier, delay, repeat, title, text, color, sound, vibrate, lights,
                            largeIcon, soundName, channel, actions});
    }

    std::vector<Request> requests;
};

} // namespace rv
