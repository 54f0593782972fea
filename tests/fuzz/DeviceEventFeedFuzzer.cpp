// libFuzzer target for the device-event file of the Linux player: any bytes as the file's text. Parsing
// never reads outside the text and keeps within its bounds, the events it keeps are delivered in their
// frames' order, and each comes out exactly once.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PlatformDependent/Linux/Device/DeviceEventFeed.h"
#include "tests/fuzz/FuzzerSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sInitialized = fuzzsetup::InitializeFuzzerThread();
    (void)sInitialized;
    DeviceEventFeed feed;
    const int added = feed.Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    if (added < 0 || static_cast<size_t>(added) != feed.GetEvents().size() ||
        feed.GetEvents().size() > DeviceEventFeed::kMaxEvents)
        std::abort();
    for (const DeviceEvent& event : feed.GetEvents())
    {
        if (event.frame < 0 || event.frame > DeviceEventFeed::kMaxFrame || event.line < 1 ||
            event.token.size() > DeviceEventFeed::kMaxTokenBytes)
            std::abort();
    }
    int delivered = 0;
    int lastFrame = -1;
    DeviceEventHandlers handlers;
    auto seen = [&](const DeviceEvent& event)
    {
        if (event.frame < lastFrame)
            std::abort();
        lastFrame = event.frame;
        ++delivered;
    };
    handlers.memoryWarning = seen;
    handlers.accelerometer = [&](const DeviceEvent& event, double, double, double, double) { seen(event); };
    handlers.remoteNotification = [&](const DeviceEvent& event, const NotificationValue&) { seen(event); };
    handlers.localNotification = [&](const DeviceEvent& event, const NotificationValue&) { seen(event); };
    handlers.deviceToken = [&](const DeviceEvent& event, const std::vector<uint8_t>&) { seen(event); };
    handlers.registrationError = [&](const DeviceEvent& event, const NotificationError&) { seen(event); };
    handlers.now = [] { return 0.0; };
    const int first = feed.Deliver(3, handlers);
    const int rest = feed.Deliver(DeviceEventFeed::kMaxFrame, handlers);
    if (first + rest != added || delivered != added || feed.GetPendingCount() != 0)
        std::abort();
    return 0;
}
