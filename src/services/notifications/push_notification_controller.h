#pragma once
// The game's local notifications: three channels registered at start, the five daily reminders
// scheduled each time the save has loaded, and scheduling and cancelling by id for the lobby's
// hearts-full notice (id 1) and the upgrade-done notice (id 2).
#include "foundation/util/registered_controller.h"
#include "platform/notifications.h"

#include <optional>
#include <string>

namespace brellow {

class PushNotificationController : public RegisteredController<PushNotificationController> {
    COMPONENT(PushNotificationController, RegisteredController<PushNotificationController>)
public:
    static constexpr const char* ChannelId = "game_channel0";
    static constexpr const char* NewsChannelId = "news_channel2";
    static constexpr const char* ReminderChannelId = "reminder_channel1";
    static constexpr const char* SMALL_ICON = "icon_small";
    static constexpr const char* LARGE_ICON = "icon_big";
    static constexpr int HEARTS_FULL_ID = 1;
    static constexpr int UPGRADE_DONE_ID = 2;

    static void Connect(platform::Notifications* notifications);
    static platform::Notifications* manager();

    void SendNotification(const std::string& title, const std::string& body, double deliveryTime,
                          std::optional<int> badgeNumber, bool reschedule, int id,
                          const std::string& channelId, const std::string& smallIcon = SMALL_ICON,
                          const std::string& largeIcon = LARGE_ICON);
    void CancelNotification(int notificationId);
    // The daily reminders, from now (the local clock).
    void InitLocalPush();
    // Cancels `id` and schedules it again at `at` on `channel`, badge = id, not rescheduled.
    void Reschedule(int id, const std::string& channel, const std::string& title, const std::string& body,
                    double at);

    // The stamp of `hour`:00:00 on the date `days` after the date of `now`.
    static double AtHour(double now, int days, int hour);

protected:
    void Register() override;
};

} // namespace brellow
