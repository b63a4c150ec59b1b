// The reminder the game schedules at every start.
#include "game/GameModule.h"
#include "game/services/Notifications.h"
#include "platform/core/Scene.h"
#include "platform/services/NotificationService.h"
#include "platform/services/Platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace {

using Clock = std::chrono::system_clock;

// One start of the game: a scene with the notification service and the Notifications object.
int StartOnce(fx::LocalNotifications& service, std::uint64_t seed) {
    // The scene and platform are local, so every call is a fresh start; only the service, with its
    // pending reminders, carries over from one call to the next.
    fx::Scene scene;
    scene.random().Seed(seed);
    fx::Platform platform;
    platform.notifications = &service;
    scene.SetPlatform(&platform);
    auto& n = scene.CreateObject("Notifications")->AddBehaviour<Notifications>();
    // One frame is enough for the object to schedule its reminder and store the id, which is read
    // only afterwards.
    scene.Frame(1.0 / 60);
    return n.notificationId;
}

TEST(Notifications, EveryStartLeavesExactlyOneReminderTwoToElevenWholeHoursAhead) {
    const auto dir = std::filesystem::temp_directory_path() / "fendrix_notifications_game";
    // The folder name is fixed, so reminders saved by an earlier run must go before the service
    // opens it.
    std::filesystem::remove_all(dir);
    fx::LocalNotifications service(dir.string());
    int firstId = StartOnce(service, 1);
    // Seeds 2 to 39 give 38 more starts, so the hour is checked over many random draws, and each
    // start must replace the reminder of the one before.
    for (std::uint64_t seed = 2; seed < 40; ++seed) {
        const auto before = Clock::now();
        const int id = StartOnce(service, seed);
        const auto after = Clock::now();
        ASSERT_EQ(service.pending().size(), 1u) << "the previous start's reminder is cancelled";
        const auto& r = service.pending().at(id);
        EXPECT_NE(id, firstId);
        EXPECT_EQ(r.title, "Fendrix");
        EXPECT_EQ(r.text, "Bombs Are Ready To Explode!");
        EXPECT_EQ(r.channel, "default_channel");
        EXPECT_EQ(r.smallIcon, "app_icon_small");
        EXPECT_EQ(r.largeIcon, "app_icon_large");
        // Whole hours after the start, between 2 and 11.
        bool whole = false;
        // The start happened somewhere between the two clock readings, so a reminder set h hours
        // ahead must fall between before + h and after + h. For 5 hours only h = 5 matches; a
        // delay of 5.5 hours would match none, as the window is only as wide as the start took.
        for (int h = 2; h <= 11; ++h)
            if (r.fireTime >= before + std::chrono::hours(h) && r.fireTime <= after + std::chrono::hours(h))
                whole = true;
        EXPECT_TRUE(whole) << "seed " << seed;
    }
    // Read after 39 starts on one service, so registering the channel again must leave these
    // values in place.
    const auto& ch = service.channels().at("default_channel");
    EXPECT_EQ(ch.name, "Default Channel");
    EXPECT_EQ(ch.description, "For Generic notifications");
    EXPECT_EQ(ch.importance, 3);
    EXPECT_FALSE(ch.enableVibration);
    std::filesystem::remove_all(dir);
}

TEST(Notifications, AReceivedNotificationOnlyWritesItsDiagnosticText) {
    fx::NotificationService::Notification n;
    n.title = "Fendrix";
    n.text = "Bombs Are Ready To Explode!";
    n.channel = "default_channel";
    // The id follows the word "received" with no space, hence "received7".
    EXPECT_EQ(Notifications::ReceivedText(7, n),
              "Notification received7\n\n Notification received: \n .Title Fendrix\n .Body Bombs Are Ready To "
              "Explode!\n .Channel default_channel");
}

} // namespace
