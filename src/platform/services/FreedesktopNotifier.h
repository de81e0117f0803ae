#pragma once
// Reminders through the freedesktop notification service of the session bus (libnotify), as
// every Linux desktop offers it; a notification daemon such as dunst or the desktop's own
// shows them. The library (with GLib, GIO and gdk-pixbuf under it) is loaded the first time
// a reminder is to be shown, not with the game: a game run never shows one, and the
// libraries cost a megabyte of memory.

#include "platform/services/DesktopNotifier.h"

#include <memory>

namespace rv {

class FreedesktopNotifier : public DesktopNotifier {
public:
    static constexpr const char* APP_NAME = "Rolvane";
    static constexpr const char* LIBRARY = "libnotify.so.4";

    FreedesktopNotifier();
    ~FreedesktopNotifier() override;
    bool Available(std::string& why) override;
    bool Show(const Reminder& reminder, std::string& why) override;

private:
    struct Library;
    std::unique_ptr<Library> library_;
    bool initialized_ = false;
};

} // namespace rv
