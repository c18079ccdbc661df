/*
 * Fills in platform::Notification records and hands them to the one platform object that Connect
 * stores; until then sending and cancelling do nothing. InitLocalPush works out fire times from
 * the local clock with AtHour, takes its texts from the localization tables and passes ids 3 to 7
 * through SendNotification. Reschedule goes the same way after a cancel. Connect has to come
 * before Register, or no channel is set up.
 */
#include "services/notifications/push_notification_controller.h"

#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/utils.h"

#include <fmt/format.h>

namespace brellow {
namespace {
platform::Notifications* gManager = nullptr;
constexpr double kDay = 86400;

// The notification texts live in the localization tables only.
std::string Text(const std::string& key) {
    // With no localization loaded the key itself becomes the text, so a notification is still
    // sent.
    auto* words = engine::Localization::Current();
    return words ? words->Get(key) : key;
}
} // namespace

void PushNotificationController::Connect(platform::Notifications* notifications) {
    gManager = notifications;
}

platform::Notifications* PushNotificationController::manager() {
    return gManager;
}

void PushNotificationController::Register() {
    if (!gManager)
        return;
    gManager->Initialize({{ChannelId, "Default Game Channel", "Generic notifications"},
                          {NewsChannelId, "News Channel", "News feed notifications"},
                          {ReminderChannelId, "Reminder Channel", "Reminder notifications"}});
}

void PushNotificationController::SendNotification(const std::string& title, const std::string& body,
                                                  double deliveryTime, std::optional<int> badgeNumber,
                                                  bool reschedule, int id, const std::string& channelId,
                                                  const std::string& smallIcon,
                                                  const std::string& largeIcon) {
    if (!gManager)
        return;
    platform::Notification n;
    n.id = id;
    n.title = title;
    n.body = body;
    // An empty channel id falls back to the game channel.
    n.group = channelId.empty() ? ChannelId : channelId;
    n.fireTime = deliveryTime;
    n.smallIcon = smallIcon;
    n.largeIcon = largeIcon;
    n.badge = badgeNumber;
    n.reschedule = reschedule;
    gManager->Schedule(std::move(n));
}

void PushNotificationController::CancelNotification(int notificationId) {
    if (gManager)
        gManager->Cancel(notificationId);
}

void PushNotificationController::Reschedule(int id, const std::string& channel, const std::string& title,
                                            const std::string& body, double at) {
    // The cancel must come first: both calls use the same id, so the other order would take back
    // the new notification.
    CancelNotification(id);
    SendNotification(title, body, at, id, false, id, channel);
}

double PushNotificationController::AtHour(double now, int days, int hour) {
    // Whole days are added before the clock fields are overwritten: 15:30 with days 1 and hour 8
    // gives 08:00 tomorrow.
    engine::LocalDate date = Utils::ConvertFromUnixTime(now + days * kDay);
    date.hour = hour;
    date.minute = 0;
    date.second = 0;
    return Utils::ConvertToUnixTime(date);
}

void PushNotificationController::InitLocalPush() {
    const double now = Utils::Now();
    const int hour = Utils::ConvertFromUnixTime(now).hour;
    // Fires today if the hour is still ahead, else tomorrow. At 08:20, id 3 (hour 8) waits until
    // tomorrow, while id 4 (hour 12) fires today.
    auto daily = [&](int id, int at, const std::string& body) {
        SendNotification(Text(fmt::format("noti_tittle_{}", id)), body, AtHour(now, hour < at ? 0 : 1, at),
                         id, false, id, ChannelId);
    };
    daily(3, 8, Text("noti_des_3"));
    // Stays empty if a lookup in the chain fails; notification 4 is scheduled all the same.
    std::string hotelName;
    if (auto* levels = LevelDataController::Instance())
        if (auto* latest = levels->GetLatestLevel())
            if (auto* hotels = HotelDataController::Instance())
                if (auto* hotel = hotels->GetHotelDataById(latest->chapter))
                    hotelName = HotelName(*hotel);
    daily(4, 12, engine::FormatText(Text("noti_des_4"), {hotelName}));
    daily(5, 19, Text("noti_des_5"));

    // The draw decides only the order: r = 4 sends 7 and then 6, r = 15 sends 6 and then 7.
    const int r = engine::Engine::Get().random().Range(0, 20);
    const int first = r < 11 ? 7 : 6;
    const int second = first == 7 ? 6 : 7;
    // From 19:00 on, today's slot has passed and both reminders move one day on. Together with id
    // 5 they fill 19:00 on three days running.
    const int late = hour >= 19 ? 1 : 0;
    auto reminder = [&](int id, int days) {
        SendNotification(Text(fmt::format("noti_tittle_{}", id)), Text(fmt::format("noti_des_{}", id)),
                         AtHour(now, days + late, 19), id, false, id, ReminderChannelId);
    };
    reminder(first, 1);
    reminder(second, 2);
}

} // namespace brellow
