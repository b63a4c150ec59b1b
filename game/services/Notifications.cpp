#include "game/services/Notifications.h"

#include "game/SceneRefs.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/Platform.h"

#include <chrono>

namespace {
constexpr const char* kWho = "Notifications";
} // namespace

std::string Notifications::ReceivedText(int id, const fx::NotificationService::Notification& n) {
    return "Notification received" + std::to_string(id) + "\n" + "\n Notification received: " + "\n .Title " +
           n.title + "\n .Body " + n.text + "\n .Channel " + n.channel;
}

void Notifications::Start() {
    fx::Platform* p = scene().platformOrNull();
    service_ = p ? p->notifications : nullptr;
    if (!service_) {
        game::WarnMissing(kWho, "notification service");
        return;
    }
    // 1. At most one reminder is ever pending: the previous start's goes.
    service_->CancelAll();
    // 2. The channel.
    androidNotificationChannel = fx::NotificationService::Channel{};
    androidNotificationChannel.id = "default_channel";
    androidNotificationChannel.name = "Default Channel";
    androidNotificationChannel.description = "For Generic notifications";
    androidNotificationChannel.importance = 3;
    androidNotificationChannel.canBypassDnd = false;
    androidNotificationChannel.canShowBadge = false;
    androidNotificationChannel.enableLights = false;
    androidNotificationChannel.enableVibration = false;
    androidNotificationChannel.vibrationPattern.clear();
    androidNotificationChannel.lockScreenVisibility = fx::NotificationService::LockScreenVisibility::Private;
    service_->RegisterChannel(androidNotificationChannel);
    // 3, 4. The reminder, N whole hours ahead with N from 2 to 11 (the upper end of the draw is excluded).
    const int hours = scene().random().Range(2, 12);
    fx::NotificationService::Notification n;
    n.title = "Fendrix";
    n.text = "Bombs Are Ready To Explode!";
    n.smallIcon = "app_icon_small";
    n.largeIcon = "app_icon_large";
    n.fireTime = std::chrono::system_clock::now() + std::chrono::hours(hours);
    n.channel = "default_channel";
    notificationId = service_->Schedule(n);
    // 5. A notification that arrives while the game runs only writes a diagnostic line.
    subscription_ = service_->Subscribe(
        [](int id, const fx::NotificationService::Notification& got) { fx::Log(ReceivedText(id, got)); });
    // 6. Asked, not used.
    (void)service_->LastOpened();
}

void Notifications::OnDestroy() {
    if (service_ && subscription_) service_->Unsubscribe(subscription_);
    subscription_ = 0;
}
