/*
 * Replays device events from a file into the application host. StartPlayerDeviceEvents builds one
 * feed with its handlers, and DeliverPlayerDeviceEvents hands the frame count and the handlers to
 * the feed, which calls back through them. Notification, token and registration events go to the
 * host first and are logged afterwards, while accelerometer samples bypass the host and go
 * straight to the platform's accelerometer.
 */
#include "Classes/PlayerDeviceEvents.h"

#include <memory>

#include "Classes/AppController.h"
#include "PlatformDependent/Linux/Accelerometer.h"
#include "PlatformDependent/Linux/Device/DeviceEventFeed.h"
#include "PlatformDependent/Linux/PlatformServices.h"
#include "PlatformDependent/Linux/Services/Notifications.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Feed and handlers are held together, so a second start replaces both and no handler bound to the
// earlier host stays behind.
struct PlayerDeviceEvents
{
    DeviceEventFeed feed;
    DeviceEventHandlers handlers;
};

std::unique_ptr<PlayerDeviceEvents> s_Events;

void ReportRemoteNotification()
{
    const std::vector<std::unique_ptr<RemoteNotification>>& stored = GetRemoteNotifications();
    // The list can still be empty after the host has handled a payload, and back() on an empty
    // vector is undefined.
    if (stored.empty())
        return;
    const RemoteNotification& record = *stored.back();
    // A notification without user info has a null pointer here and is reported with 0 keys.
    const size_t userInfoKeys = record.userInfo ? record.userInfo->entries.size() : 0;
    ConsolePrintf("Device events: remote notification %d stored (alert \"%s\", show view %s, badge %d, sound "
                  "\"%s\", %d user info keys)\n",
                  static_cast<int>(stored.size()), record.alertBody.c_str(),
                  record.showView ? "true" : "false", static_cast<int>(record.badge),
                  record.soundName.c_str(), static_cast<int>(userInfoKeys));
}

// The lambdas capture app by reference, so the host must stay alive for as long as s_Events can
// deliver.
DeviceEventHandlers MakeHandlers(AppController& app)
{
    DeviceEventHandlers handlers;
    handlers.now = &GetTimeSinceStartup;
    handlers.memoryWarning = [&app](const DeviceEvent&) { app.ApplicationDidReceiveMemoryWarning(); };
    handlers.accelerometer = [](const DeviceEvent& event, double x, double y, double z, double timestamp)
    {
        // The system delivers samples only to a registered delegate.
        if (!HasAccelerometerDelegate())
        {
            ConsolePrintf(
                "Device events: the accelerometer sample of line %d is dropped: the accelerometer is "
                "off (accelerometerFrequency below 1)\n",
                event.line);
            return;
        }
        PlatformAccelerometerSample(x, y, z, timestamp);
    };
    handlers.remoteNotification = [&app](const DeviceEvent&, const NotificationValue& payload)
    {
        // The host must run before the report, which prints the last stored record: the other way
        // round it would show the previous notification, or nothing for the first one.
        app.ApplicationDidReceiveRemoteNotification(payload);
        ReportRemoteNotification();
    };
    handlers.localNotification = [&app](const DeviceEvent&, const NotificationValue& notification)
    {
        app.ApplicationDidReceiveLocalNotification(notification);
        ConsolePrintf("Device events: local notification %d stored\n",
                      static_cast<int>(GetLocalNotifications().size()));
    };
    handlers.deviceToken = [&app](const DeviceEvent&, const std::vector<uint8_t>& token)
    {
        app.ApplicationDidRegisterForRemoteNotifications(token);
        ConsolePrintf("Device events: device token of %d bytes stored\n", static_cast<int>(token.size()));
    };
    handlers.registrationError = [&app](const DeviceEvent&, const NotificationError& error)
    {
        app.ApplicationDidFailToRegisterForRemoteNotifications(error);
        // The text is read back from the engine after the host's callback, so the line shows what
        // was stored rather than what the event carried.
        ConsolePrintf("Device events: remote notification registration failed: %s\n",
                      GetRemoteNotificationError().c_str());
    };
    return handlers;
}
} // namespace

void StartPlayerDeviceEvents(const std::string& path, AppController& app)
{
    s_Events.reset(new PlayerDeviceEvents);
    s_Events->handlers = MakeHandlers(app);
    s_Events->feed.Load(path);
}

void DeliverPlayerDeviceEvents(int framesRun)
{
    if (s_Events)
        s_Events->feed.Deliver(framesRun, s_Events->handlers);
}
