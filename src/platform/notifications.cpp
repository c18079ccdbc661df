/*
 * Keeps scheduled notifications in a map by id until a call to Deliver finds them due, then passes
 * them to Show in order of time. There is no timer here: nothing is shown unless the caller runs
 * Deliver with the current time. One subclass of the shared schedule records what it is shown; the
 * other logs it and passes it to libnotify. The schedule lives in memory and has no lock.
 */
#include "platform/notifications.h"

#include "engine/core/log.h"

#include <algorithm>
#include <libnotify/notify.h>
#include <map>

namespace platform {
namespace {

// The schedule by id; due ones are handed to `show`.
class ScheduledNotifications : public Notifications {
public:
    void Initialize(std::vector<NotificationChannel> channels) override { channels_ = std::move(channels); }
    void Schedule(Notification n) override { pending_[n.id] = std::move(n); }
    void Cancel(int id) override { pending_.erase(id); }
    std::vector<Notification> Pending() const override {
        std::vector<Notification> out;
        out.reserve(pending_.size());
        for (const auto& [id, n] : pending_)
            out.push_back(n);
        return out;
    }
    void Deliver(double now) override {
        std::vector<Notification> due;
        // With now at 100 and entries due at 90, 80 and 120, the first two leave the map and are
        // shown as 80, then 90. The due ones are out of pending_ before the first Show runs.
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->second.fireTime <= now) {
                due.push_back(std::move(it->second));
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
        std::sort(due.begin(), due.end(),
                  [](const auto& a, const auto& b) { return a.fireTime < b.fireTime; });
        for (const auto& n : due)
            Show(n);
    }
    const std::vector<NotificationChannel>& channels() const { return channels_; }

protected:
    virtual void Show(const Notification& n) = 0;

private:
    std::vector<NotificationChannel> channels_;
    std::map<int, Notification> pending_;
};

class RecordingNotifications final : public ScheduledNotifications {
public:
    std::vector<Notification> delivered;

protected:
    void Show(const Notification& n) override { delivered.push_back(n); }
};

class DesktopNotifications final : public ScheduledNotifications {
public:
    // A failed notify_init isn't fatal: ready_ is false, Show then stops after its log line, and
    // the destructor skips notify_uninit.
    explicit DesktopNotifications(const std::string& appName) : ready_(notify_init(appName.c_str())) {
        if (!ready_)
            engine::LogInfo("no desktop notifier: notifications that come due are only logged");
    }
    ~DesktopNotifications() override {
        if (ready_)
            notify_uninit();
    }

protected:
    void Show(const Notification& n) override {
        engine::LogInfoF("notification {} is due: {}", n.id, n.title);
        if (!ready_)
            return;
        NotifyNotification* shown = notify_notification_new(n.title.c_str(), n.body.c_str(), nullptr);
        GError* error = nullptr;
        if (!notify_notification_show(shown, &error) && error) {
            engine::LogWarningF("the desktop notifier refused notification {}: {}", n.id, error->message);
            g_error_free(error);
        }
        // notify_notification_new handed over a reference, released here whether or not showing
        // worked.
        g_object_unref(G_OBJECT(shown));
    }

private:
    bool ready_ = false;
};

} // namespace

std::unique_ptr<Notifications> OpenDesktopNotifications(const std::string& appName) {
    return std::make_unique<DesktopNotifications>(appName);
}

std::unique_ptr<Notifications> OpenRecordingNotifications() {
    return std::make_unique<RecordingNotifications>();
}

} // namespace platform
