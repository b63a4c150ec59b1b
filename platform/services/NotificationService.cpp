/*
 * Keeps notification channels and pending notifications in two maps and mirrors both to one JSON
 * file, which is rewritten whole after a change. The constructor loads that file and takes out
 * what is already due, keeping the latest such entry as the last opened one. From then on Schedule
 * adds entries, and Poll removes the due ones, saves, and hands them to the subscribers.
 * Subscriptions and the last opened notification are not written to the file.
 */
#include "platform/services/NotificationService.h"

#include "platform/core/InputLimits.h"
#include "platform/core/Log.h"
#include "platform/storage/DataDir.h"
#include "platform/storage/Png.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace fx {

namespace {

using json = nlohmann::json;
using Clock = std::chrono::system_clock;

// Fire times are kept as milliseconds since the Unix epoch.
long long ToMs(Clock::time_point t) {
    // The cast drops the part below a millisecond, so a fire time read back can be slightly
    // earlier than the one scheduled.
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
Clock::time_point FromMs(long long ms) {
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(ms)));
}

json ToJson(const NotificationService::Notification& n) {
    return {{"title", n.title},
            {"text", n.text},
            {"smallIcon", n.smallIcon},
            {"largeIcon", n.largeIcon},
            {"fireTime", ToMs(n.fireTime)},
            {"channel", n.channel}};
}

// Title, text and fireTime are required: at() throws when one is missing, and Load then discards
// the whole list. The id is not read here because it is the map key, not a field.
NotificationService::Notification NotificationFromJson(const json& j) {
    NotificationService::Notification n;
    n.title = j.at("title").get<std::string>();
    n.text = j.at("text").get<std::string>();
    n.smallIcon = j.value("smallIcon", "");
    n.largeIcon = j.value("largeIcon", "");
    n.fireTime = FromMs(j.at("fireTime").get<long long>());
    n.channel = j.value("channel", "");
    return n;
}

json ToJson(const NotificationService::Channel& c) {
    return {{"id", c.id},
            {"name", c.name},
            {"description", c.description},
            {"importance", c.importance},
            {"canBypassDnd", c.canBypassDnd},
            {"canShowBadge", c.canShowBadge},
            {"enableLights", c.enableLights},
            {"enableVibration", c.enableVibration},
            {"vibrationPattern", c.vibrationPattern},
            {"lockScreenVisibility", static_cast<int>(c.lockScreenVisibility)}};
}

NotificationService::Channel ChannelFromJson(const json& j) {
    NotificationService::Channel c;
    c.id = j.at("id").get<std::string>();
    c.name = j.value("name", "");
    c.description = j.value("description", "");
    c.importance = j.value("importance", 3);
    c.canBypassDnd = j.value("canBypassDnd", false);
    c.canShowBadge = j.value("canShowBadge", false);
    c.enableLights = j.value("enableLights", false);
    c.enableVibration = j.value("enableVibration", false);
    c.vibrationPattern = j.value("vibrationPattern", std::vector<long>{});
    // The enum is stored as its number, so reordering its values would change the meaning of saved
    // files. Out-of-range numbers are pulled in before the cast: 7 becomes 2 (Secret), -1 becomes
    // 0 (Public).
    int vis = std::clamp(j.value("lockScreenVisibility", 1), 0, 2);
    c.lockScreenVisibility = static_cast<NotificationService::LockScreenVisibility>(vis);
    return c;
}

} // namespace

LocalNotifications::LocalNotifications(std::string dataDir, CounterMap* counters, Clock::time_point now)
    : path_(dataDir.empty() ? std::string() : dataDir + "/notifications.json"), counters_(counters) {
    // No data folder (the simulator's default): the list lives in memory only.
    if (path_.empty()) return;
    EnsureDir(dataDir);
    Load(now);
}

void LocalNotifications::Load(Clock::time_point now) {
    if (!FileExists(path_)) return;
    // The game writes a few channels and one reminder: a larger or deeper file is not its own.
    std::string bytes, why;
    // Save nests four levels at most (root, channel list, channel, vibrationPattern), so a depth
    // of 8 leaves room.
    if (!ReadRegularFile(path_, 1u << 20, bytes, why) || !JsonWithinLimits(bytes, {1u << 20, 8}, why)) {
        LogWarning("notifications: " + path_ + " is refused (" + why + "): starting with none");
        return;
    }
    try {
        json j = json::parse(bytes.begin(), bytes.end());
        nextId_ = std::max(1, j.value("nextId", 1));
        for (const json& c : j.value("channels", json::array())) {
            Channel ch = ChannelFromJson(c);
            channels_[ch.id] = ch;
        }
        for (const json& p : j.value("pending", json::array()))
            pending_[p.at("id").get<int>()] = NotificationFromJson(p);
        // A saved counter may lag behind the ids in use: nextId 3 with a pending id 7 gives 8.
        // This runs before due entries are dropped, so their ids count too.
        for (const auto& [id, n] : pending_)
            nextId_ = std::max(nextId_, id + 1);
    } catch (const json::exception& e) {
        LogWarning("notifications: " + path_ + " is unreadable (" + e.what() + "): starting with none");
        // The exception can come halfway through, so entries already read are dropped as well. The
        // file itself stays until the next Save replaces it.
        channels_.clear();
        pending_.clear();
        return;
    }
    // What came due while the game was closed was "shown" then; the latest one brought the
    // player back.
    bool dropped = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.fireTime <= now) {
            // Entries come in id order, so on equal fire times the higher id wins.
            if (!lastOpened_ || lastOpened_->fireTime <= it->second.fireTime) lastOpened_ = it->second;
            it = pending_.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    // Without this, the next start would find the same entries and report them as opened again.
    if (dropped) Save();
}

void LocalNotifications::Save() const {
    if (path_.empty()) return;
    json pending = json::array();
    for (const auto& [id, n] : pending_) {
        json p = ToJson(n);
        p["id"] = id;
        pending.push_back(std::move(p));
    }
    json channels = json::array();
    for (const auto& [id, c] : channels_)
        channels.push_back(ToJson(c));
    json j = {{"nextId", nextId_}, {"channels", std::move(channels)}, {"pending", std::move(pending)}};
    std::string text = j.dump(2) + "\n";
    // A failed write is only logged; the maps in memory stay in force.
    if (!WriteFileBytes(path_, std::vector<uint8_t>(text.begin(), text.end())))
        LogWarning("notifications: cannot write " + path_);
}

void LocalNotifications::CancelAll() {
    Count(counters_, "Notifications.CancelAll");
    pending_.clear();
    Save();
}

void LocalNotifications::RegisterChannel(const Channel& channel) {
    channels_[channel.id] = channel;
    Save();
}

int LocalNotifications::Schedule(const Notification& notification) {
    Count(counters_, "Notifications.Schedule");
    // An unknown channel only brings a warning; the notification is scheduled all the same.
    if (!channels_.count(notification.channel))
        LogWarning("notifications: channel \"" + notification.channel + "\" is not registered");
    int id = nextId_++;
    pending_[id] = notification;
    Save();
    return id;
}

int LocalNotifications::Subscribe(ReceivedHandler handler) {
    int id = nextSubscription_++;
    handlers_[id] = std::move(handler);
    return id;
}

void LocalNotifications::Unsubscribe(int subscription) {
    handlers_.erase(subscription);
}

void LocalNotifications::Poll(Clock::time_point now) {
    std::vector<std::pair<int, Notification>> due;
    for (const auto& [id, n] : pending_)
        if (n.fireTime <= now) due.emplace_back(id, n);
    if (due.empty()) return;
    // Equal fire times keep their id order: ids 1, 2, 3 due at seconds 5, 3, 3 go out as 2, 3, 1.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.second.fireTime < b.second.fireTime; });
    for (const auto& [id, n] : due)
        pending_.erase(id);
    // Saved before any handler runs, so an entry whose handler fails is not delivered again after
    // a restart.
    Save();
    // Handlers are copied first: one may subscribe or unsubscribe while it runs.
    auto handlers = handlers_;
    // The loop uses copies, so handlers may call Schedule or CancelAll; a CancelAll does not stop
    // the rest of this batch.
    for (const auto& [id, n] : due) {
        Count(counters_, "Notifications.Received");
        for (auto& [sub, handler] : handlers)
            handler(id, n);
    }
}

} // namespace fx
