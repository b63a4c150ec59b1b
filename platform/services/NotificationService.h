#pragma once
// Local notifications: channels, scheduled notifications with a fire time, an event when one
// arrives while the game runs, and the one that opened the app.
#include "platform/core/CallbackQueue.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fx {

class NotificationService {
  public:
    enum class LockScreenVisibility { Public, Private, Secret };

    /// A notification channel; importance from 0 (none) to 4 (high), 3 is the default level.
    struct Channel {
        std::string id;
        std::string name;
        std::string description;
        int importance = 3;
        bool canBypassDnd = false;
        bool canShowBadge = false;
        bool enableLights = false;
        bool enableVibration = false;
        std::vector<long> vibrationPattern; // milliseconds, off/on alternating; empty for none
        LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Private;
    };

    struct Notification {
        std::string title;
        std::string text;
        std::string smallIcon;
        std::string largeIcon;
        std::chrono::system_clock::time_point fireTime;
        std::string channel; // a registered channel's id
    };

    using ReceivedHandler = std::function<void(int id, const Notification& notification)>;

    virtual ~NotificationService() = default;
    /// Cancels every notification this app has scheduled and not yet delivered.
    virtual void CancelAll() = 0;
    /// Registers (or replaces) a channel by its id.
    virtual void RegisterChannel(const Channel& channel) = 0;
    /// Schedules a notification; returns its id (unique, never reused).
    virtual int Schedule(const Notification& notification) = 0;
    /// Calls `handler` for each notification that arrives while the game runs; returns a
    /// subscription id for Unsubscribe.
    virtual int Subscribe(ReceivedHandler handler) = 0;
    virtual void Unsubscribe(int subscription) = 0;
    /// The notification that opened the app, if one did.
    virtual std::optional<Notification> LastOpened() const = 0;
};

/// Keeps the channels and the pending notifications in `<dataDir>/notifications.json`, so that a
/// reminder outlives the process. The frame loop calls Poll with the current time; due
/// notifications go to the subscribers (on the calling thread, the main one) and leave the list.
/// A notification that came due while the game was not running counts, on the next start, as the
/// one that opened the app (a click on it is how a player would come back) and is not delivered.
class LocalNotifications : public NotificationService {
  public:
    /// Loads the pending list from the folder (an unreadable file is logged and ignored).
    /// `counters` (optional) gets "Notifications.Schedule", ".CancelAll", ".Received".
    explicit LocalNotifications(std::string dataDir, CounterMap* counters = nullptr,
                                std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    void CancelAll() override;
    void RegisterChannel(const Channel& channel) override;
    int Schedule(const Notification& notification) override;
    int Subscribe(ReceivedHandler handler) override;
    void Unsubscribe(int subscription) override;
    std::optional<Notification> LastOpened() const override { return lastOpened_; }

    /// Delivers the notifications due at `now` (fire time not after it), earliest first.
    void Poll(std::chrono::system_clock::time_point now);
    /// Pending notifications by id.
    const std::map<int, Notification>& pending() const { return pending_; }
    const std::map<std::string, Channel>& channels() const { return channels_; }
    /// The file the list is kept in.
    const std::string& path() const { return path_; }

  private:
    void Load(std::chrono::system_clock::time_point now);
    void Save() const;

    std::string path_;
    CounterMap* counters_;
    std::map<std::string, Channel> channels_;
    std::map<int, Notification> pending_;
    std::map<int, ReceivedHandler> handlers_;
    std::optional<Notification> lastOpened_;
    int nextId_ = 1;
    int nextSubscription_ = 1;
};

} // namespace fx
