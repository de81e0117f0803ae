/*
 * Sends a reminder to the desktop's notification service through libnotify, which is opened at run
 * time with dlopen instead of being linked. Show calls Available first, and Available builds up
 * what is missing: the loaded library, then notify_init, then a question to the server. The first
 * two are kept in library_ and initialized_ for later calls, while the server is asked anew each
 * time. A failed step leaves its reason in why, and the next call tries it again.
 */
#include "platform/services/FreedesktopNotifier.h"

#include "platform/services/NotificationSchedule.h"

#include <dlfcn.h>
#include <libnotify/notify.h>

namespace rv {

// The functions used, looked up in the library once it is loaded (GLib's through it).
#define RV_NOTIFY_FUNCTIONS(X)                                                                     \
    X(notify_init)                                                                                 \
    X(notify_uninit)                                                                               \
    X(notify_get_server_info)                                                                      \
    X(notify_notification_new)                                                                     \
    X(notify_notification_set_app_name)                                                            \
    X(notify_notification_set_category)                                                            \
    X(notify_notification_set_hint)                                                                \
    X(notify_notification_show)                                                                    \
    X(g_free)                                                                                      \
    X(g_variant_new_boolean)                                                                       \
    X(g_variant_new_string)                                                                        \
    X(g_clear_error)                                                                               \
    X(g_object_unref)

// One pointer per listed function, typed by decltype from the library headers, so calls are
// type-checked without linking to the libraries.
struct FreedesktopNotifier::Library {
    void* handle = nullptr;
#define RV_NOTIFY_DECLARE(name) decltype(&::name) name = nullptr;
    RV_NOTIFY_FUNCTIONS(RV_NOTIFY_DECLARE)
#undef RV_NOTIFY_DECLARE

    // False naming what is missing.
    bool Load(std::string& why) {
        // RTLD_NOW resolves the library's own symbols here, so an unusable library fails in Load
        // and not in a later call.
        handle = dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            why = std::string("the notification library cannot be loaded: ") + dlerror();
            return false;
        }
// dlsym on this handle also searches the libraries it depends on, which is how the g_ functions
// are found.
#define RV_NOTIFY_FIND(name)                                                                       \
    name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                              \
    if (name == nullptr) {                                                                         \
        why = "the notification library lacks " #name;                                             \
        return false;                                                                              \
    }
        RV_NOTIFY_FUNCTIONS(RV_NOTIFY_FIND)
#undef RV_NOTIFY_FIND
        return true;
    }

    // Also closes the handle when Load stopped at a lacking function.
    ~Library() {
        if (handle != nullptr) {
            dlclose(handle);
        }
    }
};

FreedesktopNotifier::FreedesktopNotifier() = default;

// notify_uninit must run before library_ is destroyed, since that unloads its code.
FreedesktopNotifier::~FreedesktopNotifier() {
    if (initialized_) {
        library_->notify_uninit();
    }
}

bool FreedesktopNotifier::Available(std::string& why) {
    if (!library_) {
        auto library = std::make_unique<Library>();
        if (!library->Load(why)) {
            return false;
        }
        // Kept only once every function was found, so a set library_ holds no null function
        // pointers.
        library_ = std::move(library);
    }
    if (!initialized_) {
        initialized_ = library_->notify_init(APP_NAME);
        if (!initialized_) {
            why = "the notification library could not start";
            return false;
        }
    }
    char *name = nullptr, *vendor = nullptr, *version = nullptr, *protocolVersion = nullptr;
    // Asks the daemon on the session bus; fails without a bus or without a daemon on it.
    if (!library_->notify_get_server_info(&name, &vendor, &version, &protocolVersion)) {
        why = "no desktop notification service answers on the session bus";
        return false;
    }
    // The strings belong to the caller once the call succeeds; only the fact of an answer matters
    // here.
    library_->g_free(name);
    library_->g_free(vendor);
    library_->g_free(version);
    library_->g_free(protocolVersion);
    return true;
}

bool FreedesktopNotifier::Show(const Reminder& reminder, std::string& why) {
    if (!Available(why)) {
        return false;
    }
    const Library& lib = *library_;
    NotifyNotification* n = lib.notify_notification_new(
        reminder.title.c_str(), reminder.text.c_str(),
        reminder.largeIcon.empty() ? nullptr : reminder.largeIcon.c_str());
    lib.notify_notification_set_app_name(n, APP_NAME);
    lib.notify_notification_set_category(n, "x-rolvane.reminder");
    // With sound on and no soundName, neither hint is sent and the choice is left to the service.
    if (!reminder.sound) {
        lib.notify_notification_set_hint(n, "suppress-sound", lib.g_variant_new_boolean(TRUE));
    } else if (!reminder.soundName.empty()) {
        lib.notify_notification_set_hint(n, "sound-name",
                                         lib.g_variant_new_string(reminder.soundName.c_str()));
    }
    GError* error = nullptr;
    bool shown = lib.notify_notification_show(n, &error);
    if (!shown) {
        // The message is copied into why before g_clear_error frees it.
        why = error ? error->message : "the notification service refused it";
        lib.g_clear_error(&error);
    }
    // Releases the reference taken by notify_notification_new, shown or not.
    lib.g_object_unref(n);
    return shown;
}

} // namespace rv
