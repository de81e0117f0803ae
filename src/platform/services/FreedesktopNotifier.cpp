#include "platform/services/FreedesktopNotifier.h"

#include "platform/services/NotificationSchedule.h"

#include <libnotify/notify.h>

namespace rv {

FreedesktopNotifier::~FreedesktopNotifier() {
    if (initialized_) {
        notify_uninit();
    }
}

bool FreedesktopNotifier::Available(std::string& why) {
    if (!initialized_) {
        initialized_ = notify_init(APP_NAME);
        if (!initialized_) {
            why = "the notification library could not start";
            return false;
        }
    }
    char *name = nullptr, *vendor = nullptr, *version = nullptr, *protocolVersion = nullptr;
    // Asks the daemon on the session bus; fails without a bus or without a daemon on it.
    if (!notify_get_server_info(&name, &vendor, &version, &protocolVersion)) {
        why = "no desktop notification service answers on the session bus";
        return false;
    }
    g_free(name);
    g_free(vendor);
    g_free(version);
    g_free(protocolVersion);
    return true;
}

bool FreedesktopNotifier::Show(const Reminder& reminder, std::string& why) {
    if (!Available(why)) {
        return false;
    }
    NotifyNotification* n =
        notify_notification_new(reminder.title.c_str(), reminder.text.c_str(),
                                reminder.largeIcon.empty() ? nullptr : reminder.largeIcon.c_str());
    notify_notification_set_app_name(n, APP_NAME);
    notify_notification_set_category(n, "x-rolvane.reminder");
    if (!reminder.sound) {
        notify_notification_set_hint(n, "suppress-sound", g_variant_new_boolean(TRUE));
    } else if (!reminder.soundName.empty()) {
        notify_notification_set_hint(n, "sound-name",
                                     g_variant_new_string(reminder.soundName.c_str()));
    }
    GError* error = nullptr;
    bool shown = notify_notification_show(n, &error);
    if (!shown) {
        why = error ? error->message : "the notification service refused it";
        g_clear_error(&error);
    }
    g_object_unref(G_OBJECT(n));
    return shown;
}

} // namespace rv
