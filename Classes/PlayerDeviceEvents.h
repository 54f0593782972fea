#pragma once
// The Linux player's source of what a device delivers while the application runs: the device-event file of
// --device-events (PlatformDependent/Linux/Device/DeviceEventFeed.h gives its lines). Before each
// player-loop frame the events due reach the application host as the system would deliver them: memory
// warnings to its memory-warning callback, accelerometer samples to the shared accelerometer (and so to its
// delegate, when the player settings turn the accelerometer on), notifications, device tokens and failed
// registrations to its notification callbacks. Each stored notification, token and failure is reported on
// the console.
//
// Threading: main thread only.

#include <string>

class AppController;

// Reads the file (a file that cannot be read is logged and gives no events) and sends its events to the
// host, which must outlive the player's frames.
void StartPlayerDeviceEvents(const std::string& path, AppController& app);
// The events due after framesRun player-loop frames; nothing before StartPlayerDeviceEvents.
void DeliverPlayerDeviceEvents(int framesRun);
