#pragma once
// The device's local notifications: the game asks for repeating ones and reads nothing back.
// Cancelling and clearing are not offered, since the game never uses them.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace rv {

using Minutes = std::chrono::duration<double, std::ratio<60>>;

// A colour with four 8-bit channels.
struct Rgba32 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Rgba32&) const = default;
};

struct NotificationAction {
    std::string identifier;
    std::string title;
};

class LocalNotificationService {
public:
    virtual ~LocalNotificationService() = default;

    // First shown after `delay`, then every `repeat`. Scheduling an identifier again replaces
    // what it held. Empty largeIcon and soundName mean none and the default sound.
    virtual void SendRepeatingNotification(int identifier, Minutes delay, Minutes repeat,
                                           const std::string& title, const std::string& text,
                                           Rgba32 color, bool sound, bool vibrate, bool lights,
                                           const std::string& largeIcon,
                                           const std::string& soundName, const std::string& channel,
                                           const std::vector<NotificationAction>& actions) = 0;
};

} // namespace rv
