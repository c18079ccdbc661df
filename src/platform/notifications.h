#pragma once
// Local notifications: a schedule kept by id. A notification comes due at its time; the desktop hands
// due ones to the desktop's notifier when there is one.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct NotificationChannel {
    std::string id, name, description;
};

struct Notification {
    int id = 0;
    std::string title, body;
    std::string group;   // the channel
    double fireTime = 0; // local seconds since 2000-01-01
    std::string smallIcon, largeIcon;
    std::optional<int> badge;
    bool reschedule = false; // the pending entry's reschedule flag
};

class Notifications {
public:
    virtual ~Notifications() = default;
    virtual void Initialize(std::vector<NotificationChannel> channels) = 0;
    // Schedules `n`, replacing a pending one with the same id.
    virtual void Schedule(Notification n) = 0;
    virtual void Cancel(int id) = 0;
    // What is pending, by id.
    virtual std::vector<Notification> Pending() const = 0;
    // Hands on those due at `now` (local seconds since 2000-01-01) and drops them from the schedule.
    virtual void Deliver(double now) = 0;
};

// Keeps the schedule in memory and shows due ones through libnotify when a notifier answers.
std::unique_ptr<Notifications> OpenDesktopNotifications(const std::string& appName);
// Keeps the schedule and records what comes due, for tests and playtest.
std::unique_ptr<Notifications> OpenRecordingNotifications();

} // namespace platform
