#pragma once
// Reschedules the one reminder notification every time the game starts: everything this app had
// scheduled is cancelled, and a new reminder is set a random whole number of hours (2 to 11) ahead.
#include "platform/core/Behaviour.h"
#include "platform/services/NotificationService.h"

#include <string>

class Notifications : public fx::BehaviourT<Notifications> {
  public:
    FX_BEHAVIOUR(Notifications);

    fx::NotificationService::Channel androidNotificationChannel;
    fx::NotificationService::Channel androidNotificationChannel2; // spare, never filled
    fx::NotificationService::Channel androidNotificationChannel3; // spare, never filled
    std::string identifier = "test_notification";                 // not used by any step
    int notificationId = 0;
    bool registered = false; // not used by any step

    template <class V> void Reflect(V& v) {
        v("identifier", identifier);
        v("notificationId", notificationId);
        v("registered", registered);
    }

    void Start() override;
    void OnDestroy() override;

    /// The diagnostic text written when a notification arrives while the game runs.
    static std::string ReceivedText(int id, const fx::NotificationService::Notification& n);

  private:
    int subscription_ = 0;
    fx::NotificationService* service_ = nullptr;
};
