// Local notifications: the pending list lives in the data folder and due ones reach subscribers.
#include "platform/core/Log.h"
#include "platform/services/NotificationService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fx {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;
using std::chrono::hours;
using std::chrono::seconds;
using N = NotificationService::Notification;

// Gives each test an empty data folder and a fixed start time, so results depend only on the times
// passed in and never on the real clock.
struct NotificationsFixture : ::testing::Test {
    // The process id keeps test processes running at once out of each other's folder. Tests within
    // one process share the path, so it is wiped both before and after each of them.
    fs::path dir = fs::temp_directory_path() / ("fx_notif_" + std::to_string(getpid()));
    // Whole seconds: fire times are kept in milliseconds.
    Clock::time_point t0 = Clock::time_point(seconds(1'700'000'000));
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }

    static NotificationService::Channel DefaultChannel() {
        NotificationService::Channel c;
        c.id = "default_channel";
        c.name = "Default Channel";
        c.description = "For Generic notifications";
        return c;
    }
    N Reminder(Clock::time_point fire, const std::string& text = "Bombs Are Ready To Explode!") {
        return N{"Fendrix", text, "app_icon_small", "app_icon_large", fire, "default_channel"};
    }
};

TEST_F(NotificationsFixture, StartingTwiceLeavesOneReminderAcrossReopen) {
    CounterMap counters;
    int second = 0;
    // Each pass acts as one launch on the same folder, an hour apart: the first schedules for
    // t0+3h, the second for t0+4h. The second launch must load and cancel the first reminder, or
    // two would be pending.
    for (int start = 0; start < 2; ++start) {
        LocalNotifications n(dir.string(), &counters, t0 + hours(start));
        n.CancelAll();
        n.RegisterChannel(DefaultChannel());
        second = n.Schedule(Reminder(t0 + hours(start + 3), "start " + std::to_string(start)));
        EXPECT_EQ(n.pending().size(), 1u);
    }
    // Two hours in is still before the t0+4h fire time, so the reminder has to come back as
    // pending.
    LocalNotifications reopened(dir.string(), nullptr, t0 + hours(2));
    ASSERT_EQ(reopened.pending().size(), 1u);
    const auto& [id, kept] = *reopened.pending().begin();
    EXPECT_EQ(id, second);
    EXPECT_EQ(kept.text, "start 1");
    EXPECT_EQ(kept.fireTime, t0 + hours(4));
    EXPECT_EQ(kept.channel, "default_channel");
    EXPECT_EQ(kept.largeIcon, "app_icon_large");
    EXPECT_EQ(reopened.channels().at("default_channel").description, "For Generic notifications");
    // DefaultChannel leaves importance unset, so this pins the value a channel has after a reload
    // when the caller gave none.
    EXPECT_EQ(reopened.channels().at("default_channel").importance, 3);
    EXPECT_EQ(counters["Notifications.Schedule"], 2);
    EXPECT_EQ(counters["Notifications.CancelAll"], 2);
}

TEST_F(NotificationsFixture, IdsAreNeverReused) {
    // The temporary is destroyed at the end of this statement, so the next instance knows the
    // first id only through the folder.
    int first = LocalNotifications(dir.string(), nullptr, t0).Schedule(Reminder(t0 + hours(5)));
    LocalNotifications n(dir.string(), nullptr, t0);
    n.CancelAll();
    // The list is empty after CancelAll, so the next id cannot be worked out from the pending
    // entries.
    EXPECT_GT(n.Schedule(Reminder(t0 + hours(5))), first);
}

TEST_F(NotificationsFixture, PollDeliversDueOnesInOrderAndForgetsThem) {
    LocalNotifications n(dir.string(), nullptr, t0);
    n.RegisterChannel(DefaultChannel());
    // Scheduled before the earlier one on purpose: delivery must follow fire time, not id or
    // insertion order.
    int late = n.Schedule(Reminder(t0 + hours(3), "late"));
    int early = n.Schedule(Reminder(t0 + hours(2), "early"));
    n.Schedule(Reminder(t0 + hours(9), "later still"));

    std::vector<std::pair<int, std::string>> received;
    n.Subscribe([&](int id, const N& note) { received.emplace_back(id, note.text); });
    int other = n.Subscribe([&](int, const N&) { ADD_FAILURE() << "unsubscribed handler called"; });
    n.Unsubscribe(other);

    n.Poll(t0 + hours(2) - seconds(1));
    EXPECT_TRUE(received.empty());
    n.Poll(t0 + hours(3)); // a fire time equal to now is due
    EXPECT_EQ(received, (std::vector<std::pair<int, std::string>>{{early, "early"}, {late, "late"}}));
    n.Poll(t0 + hours(4));
    EXPECT_EQ(received.size(), 2u);
    // A second instance reads the folder while the first is still alive, which shows that Poll
    // already saved the removals. Only the t0+9h reminder is left.
    EXPECT_EQ(LocalNotifications(dir.string(), nullptr, t0).pending().size(), 1u);
}

TEST_F(NotificationsFixture, ReminderDueWhileClosedOpenedTheApp) {
    {
        LocalNotifications n(dir.string(), nullptr, t0);
        n.Schedule(Reminder(t0 + hours(2)));
    }
    // At t0+1h the reminder is not yet due, so loading must neither report it nor use it up.
    LocalNotifications early(dir.string(), nullptr, t0 + hours(1));
    EXPECT_FALSE(early.LastOpened());

    // Three hours past the fire time, loading itself takes the reminder off the list and reports
    // it through LastOpened, before any Poll.
    LocalNotifications later(dir.string(), nullptr, t0 + hours(5));
    ASSERT_TRUE(later.LastOpened());
    EXPECT_EQ(later.LastOpened()->fireTime, t0 + hours(2));
    EXPECT_TRUE(later.pending().empty());
    int calls = 0;
    later.Subscribe([&](int, const N&) { ++calls; });
    later.Poll(t0 + hours(6));
    EXPECT_EQ(calls, 0) << "a reminder that fired while the game was closed is not delivered again";
}

TEST_F(NotificationsFixture, UnreadableFileStartsEmpty) {
    // Also a file nested past what the game writes (not parsed at all) and one over its size.
    const std::string deep = "{\"pending\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Well-formed JSON with over 2 MiB of text (2 << 20 is 2,097,152 characters), so size is the
    // only ground for refusing it.
    const std::string large = "{\"channels\": [], \"x\": \"" + std::string(2u << 20, 'x') + "\"}";
    for (const std::string& text : {std::string("{not json"), std::string("{\"pending\": [{\"title\": 3}]}"),
                                     std::string("[]"), deep, large}) {
        fs::create_directories(dir);
        // Overwrites the file left by the previous case. The temporary stream closes at the end of
        // the statement, so the text is on disk before it is loaded.
        std::ofstream(dir / "notifications.json") << text;
        // Emptied for each case so that the count below covers this load alone.
        ClearRecentLog();
        LocalNotifications n(dir.string(), nullptr, t0);
        EXPECT_TRUE(n.pending().empty()) << text.substr(0, 40);
        EXPECT_EQ(RecentLog().size(), 1u) << text.substr(0, 40);
        n.Schedule(Reminder(t0 + hours(2)));
        // A rejected file must not block saving: the new reminder replaces it and loads again.
        EXPECT_EQ(LocalNotifications(dir.string(), nullptr, t0).pending().size(), 1u) << text.substr(0, 40);
    }
}

} // namespace
} // namespace fx
