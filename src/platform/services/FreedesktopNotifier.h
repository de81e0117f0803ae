#pragma once
// Reminders through the freedesktop notification service of the session bus (libnotify), as
// every Linux desktop offers it; a notification daemon such as dunst or the desktop's own
// shows them.

#include "platform/services/DesktopNotifier.h"

namespace rv {

class FreedesktopNotifier : public DesktopNotifier {
public:
    static constexpr const char* APP_NAME = "Rolvane";

    ~FreedesktopNotifier() override;
    bool Available(std::string& why) override;
    bool Show(const Reminder& reminder, std::string& why) override;

private:
    bool initialized_ = false;
};

} // namespace rv
