/*
 * When a won level brings the completed count to the reminder level, works out the minutes to the
 * chosen evening and hands the notification service one repeating reminder per message. All of
 * this happens in the level-ended handler, which reads the count from the level manager, so the
 * count must already include the level just won when the event is raised.
 */
#include "services/NotificationManager.h"

#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/FieldReader.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace rv {

namespace {

// Clamped first, since a value outside 0 to 1 would not fit the byte; 0.44 gives 112.2 and is
// rounded to 112.
uint8_t Channel(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

} // namespace

// The order here is the order of the evenings. The scheduling loop indexes without a check, so the
// table needs at least REMINDER_COUNT entries.
std::vector<NotificationMessage> NotificationManager::MessageTable() {
    return {
        {"\xF0\x9F\x98\xADWe miss you...",
         "Come back and become the best player! \xF0\x9F\x92\xAA"},
        {"\xF0\x9F\x8E\xB1 It\xE2\x80\x99s a perfect day for a pool party! \xF0\x9F\x8E\xB1",
         "\xF0\x9F\x99\x8C How many levels can you beat now?"},
        {"Having a tough day?\xF0\x9F\xA4\xAF",
         "It\xE2\x80\x99s time to play pool and relax \xF0\x9F\x8E\xB1"},
        {"\xF0\x9F\x91\x89 You + Pool = ?",
         "\xF0\x9F\x8E\xB1 The best day ever! Let\xE2\x80\x99s play! \xF0\x9F\x91\x8F"},
        {"\xF0\x9F\x8E\xB1 Play pool without the table!",
         "It\xE2\x80\x99s as easy as tapping here \xF0\x9F\x91\x88"},
        {"What\xE2\x80\x99s up?!\xF0\x9F\x98\x8E", "Come back and complete new levels!"},
        {"Pool Alert!", "Cool Time for Rolvane! \xF0\x9F\x98\x8F"},
    };
}

void NotificationManager::Load(FieldReader& reader) {
    reader.Read("notificationColor", notificationColor);
    // The lower limit of 2 keeps the cut-off, (hours - 2) * 60, from falling below zero.
    reader.ReadBetween("hours", hours, 2.0f, 24.0f);
}

void NotificationManager::OnCreate() {
    LevelManager::OnLevelEnded.Subscribe(this, &NotificationManager::LevelManagerOnLevelEnded);
}

void NotificationManager::OnDestroy() {
    LevelManager::OnLevelEnded.Unsubscribe(this, &NotificationManager::LevelManagerOnLevelEnded);
}

void NotificationManager::LevelManagerOnLevelEnded(bool win) {
    LevelManager* levels = LevelManager::Instance();
    if (!win || !levels || levels->LastCompletedLevelNumber() != REMINDER_LEVEL) {
        return;
    }
    notificationMessages_ = MessageTable();

    Engine& engine = GetEngine();
    DateTime now = engine.Time().Now();
    double m = now.hour * 60.0 + now.minute + now.second / 60.0;
    float cutOff = (hours - 2) * 60;
    // With hours at 20 the cut-off is 1080 minutes, 18:00. At 17:00 m is 1020 and the delay is
    // 180; at 19:00 m is 1140 and the delay is 1440 - 1140 + 1200 = 1500, which is 20:00 tomorrow.
    delay_ = m > cutOff ? MINUTES_PER_DAY - m + TARGET_MINUTES : TARGET_MINUTES - m;

    std::ostringstream line;
    line << "Delay:  " << delay_;
    engine.debugLog.Log(line.str());

    Rgba32 color{Channel(notificationColor.r), Channel(notificationColor.g),
                 Channel(notificationColor.b), Channel(notificationColor.a)};
    for (int k = 0; k < REMINDER_COUNT; ++k) {
        const NotificationMessage& message = notificationMessages_[size_t(k)];
        // For a win at 17:00 the first reminder comes after 180 + 31 = 211 minutes and the second
        // after 1651. REPEAT_DAYS equals REMINDER_COUNT, so the repeats never put two messages on
        // one evening.
        engine.Notifications().SendRepeatingNotification(
            k + 1, Minutes(delay_ + MINUTES_PAST_TARGET + MINUTES_PER_DAY * k),
            Minutes(MINUTES_PER_DAY * REPEAT_DAYS), message.title, message.subtitle, color, true,
            true, true, "", "", CHANNEL, {});
    }
}

} // namespace rv
