#pragma once
// What a device would deliver to the application while it runs, read from a text file so that a run of the
// Linux player can be given it: memory warnings, accelerometer samples, local and remote notifications, the
// device token of a remote-notification registration and a failed registration. Each line names the frame
// at which its event arrives and the event:
//
//   # a comment; blank lines are skipped
//   FRAME memory-warning
//   FRAME accelerometer X Y Z [TIMESTAMP]   g in device axes; seconds (the clock's when left out)
//   FRAME remote-notification {JSON}        the payload dictionary ("aps" and the rest)
//   FRAME local-notification {JSON}         the local notification's properties
//   FRAME device-token HEX                  1 to 256 bytes as hexadecimal digits
//   FRAME registration-error [TEXT]         the failure's description (none: left out)
//
// FRAME counts the player-loop frames already run: 0 arrives before the first frame. Events of one frame
// arrive in the file's order. The file is outside input: a line that does not read is logged with its
// number and skipped, and the rest of the file stands.
//
// Threading: main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/Services/Notifications.h"

struct DeviceEvent
{
    enum Kind
    {
        kMemoryWarning,
        kAccelerometer,
        kRemoteNotification,
        kLocalNotification,
        kDeviceToken,
        kRegistrationError,
    };

    int frame = 0;
    Kind kind = kMemoryWarning;
    // The line of the file it came from, from 1.
    int line = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool hasTimestamp = false;
    double timestamp = 0.0;
    NotificationValue payload;
    std::vector<uint8_t> token;
    NotificationError error;
};

// Where delivered events go; an empty handler drops its kind. now answers the clock for samples without a
// timestamp (0 without it).
struct DeviceEventHandlers
{
    std::function<void(const DeviceEvent&)> memoryWarning;
    std::function<void(const DeviceEvent&, double x, double y, double z, double timestamp)> accelerometer;
    std::function<void(const DeviceEvent&, const NotificationValue& payload)> remoteNotification;
    std::function<void(const DeviceEvent&, const NotificationValue& notification)> localNotification;
    std::function<void(const DeviceEvent&, const std::vector<uint8_t>& token)> deviceToken;
    std::function<void(const DeviceEvent&, const NotificationError& error)> registrationError;
    std::function<double()> now;
};

class DeviceEventFeed
{
public:
    enum
    {
        kMaxFileBytes = 1 << 20,
        kMaxEvents = 100000,
        kMaxFrame = 1000000,
        kMaxTokenBytes = 256,
        kMaxPayloadDepth = 16,
    };

    // Adds the text's events (name is what the log calls it); bad lines are logged and skipped. Answers
    // how many events were added.
    int Parse(const std::string& text, const std::string& name);
    // Reads a regular file and parses it; false, logged, when it cannot be read.
    bool Load(const std::string& path);

    // Delivers, in order, every event not delivered yet whose frame is at most framesRun; answers how many.
    int Deliver(int framesRun, const DeviceEventHandlers& handlers);
    size_t GetPendingCount() const { return m_Events.size() - m_Next; }
    const std::vector<DeviceEvent>& GetEvents() const { return m_Events; }

private:
    std::vector<DeviceEvent> m_Events;
    size_t m_Next = 0;
};
