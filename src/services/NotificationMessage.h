/*
 * Pairs a reminder's title with its subtitle; building one takes both, as there is no default
 * constructor.
 */
#pragma once
// One reminder's texts.

#include <string>

namespace rv {

struct NotificationMessage {
    std::string title;
    std::string subtitle;

    NotificationMessage(std::string title_, std::string subtitle_)
        : title(std::move(title_)), subtitle(std::move(subtitle_)) {}
};

} // namespace rv
