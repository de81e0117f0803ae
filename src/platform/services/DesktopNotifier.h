#pragma once
// Shows a reminder on the desktop right now, through the desktop's notification service.
// An interface, so that tests need no notification daemon.

#include <string>

namespace rv {

struct Reminder;

class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // False, with why, when there is no notification service to talk to.
    virtual bool Available(std::string& why) = 0;
    // False, with why, when the service did not take it.
    virtual bool Show(const Reminder& reminder, std::string& why) = 0;
};

} // namespace rv
