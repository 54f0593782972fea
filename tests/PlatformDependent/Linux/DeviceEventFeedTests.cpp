/*
 * Feeds lines of timed device events to a DeviceEventFeed and checks which are accepted, when they
 * are handed over and what is logged. Parse takes the text itself and Load takes a path. Deliver
 * then passes on what is due up to a frame and has not been delivered yet. Recorder turns each
 * callback into a string, so one vector comparison covers order, frame, source line and payload. A
 * LogCapture is set up ahead of the calls whose messages are checked.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "PlatformDependent/Linux/Device/DeviceEventFeed.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Utilities/TempFolder.h"

namespace
{
// Every delivered event as a short text, in delivery order.
struct Recorder
{
    // Entries read "frame@line text". The tests clear the list between deliveries, so that each
    // comparison covers one Deliver call.
    std::vector<std::string> calls;
    DeviceEventHandlers handlers;

    // The handlers capture this, so a Recorder has to stay where it was built: the handlers of a
    // copy would still write into the first one's calls.
    Recorder()
    {
        handlers.now = [] { return 7.5; };
        handlers.memoryWarning = [this](const DeviceEvent& e) { Add(e, "memory-warning"); };
        handlers.accelerometer = [this](const DeviceEvent& e, double x, double y, double z, double t)
        { Add(e, "accelerometer " + Number(x) + " " + Number(y) + " " + Number(z) + " " + Number(t)); };
        handlers.remoteNotification = [this](const DeviceEvent& e, const NotificationValue& payload)
        {
            // Converting inside the handler puts ConvertRemoteNotification under test as well. The
            // payload in kFeed has two top-level keys, yet the expected text ends in "info 1": aps
            // supplies the body, badge and sound.
            const RemoteNotification record = ConvertRemoteNotification(payload);
            Add(e, "remote " + record.alertBody + " badge " + std::to_string(record.badge) + " sound " +
                       record.soundName + " info " +
                       std::to_string(record.userInfo ? record.userInfo->entries.size() : 0));
        };
        handlers.localNotification = [this](const DeviceEvent& e, const NotificationValue& notification)
        {
            // Find gives null for an absent key, which is recorded as a dash instead of being
            // dereferenced.
            const NotificationValue* body = notification.Find("alertBody");
            Add(e, "local " + (body != nullptr ? body->string : std::string("-")));
        };
        handlers.deviceToken = [this](const DeviceEvent& e, const std::vector<uint8_t>& token)
        {
            // Bytes are written in decimal with a comma after each, so the token 00ff10 becomes
            // "0,255,16,".
            std::string bytes;
            for (uint8_t b : token)
                bytes += std::to_string(b) + ",";
            Add(e, "token " + bytes);
        };
        handlers.registrationError = [this](const DeviceEvent& e, const NotificationError& error) {
            // The flag keeps an error without a description apart from one whose description is
            // empty.
            Add(e, "error " +
                       (error.hasLocalizedDescription ? error.localizedDescription : std::string("<none>")));
        };
    }
    static std::string Number(double value)
    {
        char text[32];
        // %g drops trailing zeros, so 1.0 is recorded as "1" and 0.25 as "0.25". Its six
        // significant digits, sign and exponent fit easily in 32 characters.
        std::snprintf(text, sizeof(text), "%g", value);
        return text;
    }
    void Add(const DeviceEvent& event, const std::string& text)
    {
        // The frame is the one the line asked for, not the one given to Deliver: an event of frame
        // 1 handed over by Deliver(2) is still recorded as "1@...".
        calls.push_back(std::to_string(event.frame) + "@" + std::to_string(event.line) + " " + text);
    }
};

const char* const kFeed =
    "# a run's events\n"
    "\n"
    "3 memory-warning\n"
    "1 accelerometer 0.5 -1 0.25\n"
    "1 accelerometer 1 0 0 2.5\r\n"
    "  2\tremote-notification {\"aps\": {\"alert\": \"Soup\", \"badge\": 3, \"sound\": \"bell\"}, "
    "\"order\": 12}\n"
    "2 local-notification {\"alertBody\": \"Tea\", \"fireDate\": 1.5}\n"
    "0 device-token 00ff10\n"
    "0 registration-error   no network  \n"
    "4 registration-error";

TEST(DeviceEventFeedTest, EventsArriveAtTheirFramesInTheFilesOrder)
{
    DeviceEventFeed feed;
    LogCapture log;
    // Parse returns the number of events it accepted: ten lines less the comment and the blank
    // one.
    EXPECT_EQ(feed.Parse(kFeed, "events.txt"), 8);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(feed.GetPendingCount(), 8u);

    Recorder recorder;
    EXPECT_EQ(feed.Deliver(0, recorder.handlers), 2);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"0@8 token 0,255,16,", "0@9 error no network"}));
    recorder.calls.clear();
    // A frame that was skipped still gets what was due at it, before what is due now.
    EXPECT_EQ(feed.Deliver(2, recorder.handlers), 4);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"1@4 accelerometer 0.5 -1 0.25 7.5", "1@5 accelerometer 1 0 0 2.5",
                                        "2@6 remote Soup badge 3 sound bell info 1", "2@7 local Tea"}));
    recorder.calls.clear();
    // Asking for the same frame again hands over nothing, since an event is delivered once.
    EXPECT_EQ(feed.Deliver(2, recorder.handlers), 0);
    EXPECT_EQ(feed.Deliver(10, recorder.handlers), 2);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"3@3 memory-warning", "4@10 error <none>"}));
    EXPECT_EQ(feed.GetPendingCount(), 0u);

    // The payload's keys keep the file's order.
    const NotificationValue& payload = feed.GetEvents()[4].payload;
    ASSERT_EQ(payload.entries.size(), 2u);
    EXPECT_EQ(payload.entries[0].first, "aps");
    EXPECT_EQ(payload.entries[1].first, "order");
    EXPECT_EQ(payload.entries[1].second.type, NotificationValue::kInteger);

    // Without handlers events are dropped, not kept.
    DeviceEventFeed quiet;
    quiet.Parse("0 memory-warning", "quiet");
    // The return value counts the event as delivered even though no handler took it.
    EXPECT_EQ(quiet.Deliver(0, DeviceEventHandlers()), 1);
}

TEST(DeviceEventFeedTest, BadLinesAreLoggedAndSkipped)
{
    const struct
    {
        const char* line;
        // Only the start of the message's reason, so that the details which follow "not JSON ("
        // may vary.
        const char* reason;
    } cases[] = {
        {"memory-warning", "the frame \"memory-warning\" is not a count from 0 to 1000000"},
        {"-1 memory-warning", "the frame \"-1\" is not a count from 0 to 1000000"},
        {"1000001 memory-warning", "the frame \"1000001\" is not a count from 0 to 1000000"},
        {"99999999999 memory-warning", "the frame \"99999999999\" is not a count from 0 to 1000000"},
        {"3", "the event is missing"},
        {"3 gyro 1 2 3", "unknown event \"gyro\""},
        {"3 memory-warning now", "unexpected text after the memory-warning event"},
        {"3 accelerometer 1 2", "the z \"\" is not a finite number"},
        {"3 accelerometer 1 nan 0", "the y \"nan\" is not a finite number"},
        {"3 accelerometer 1e999 0 0", "the x \"1e999\" is not a finite number"},
        {"3 accelerometer 1 2 3 -1", "the timestamp is negative"},
        {"3 accelerometer 1 2 3 4 5", "unexpected text after the accelerometer event"},
        {"3 remote-notification", "the payload is missing"},
        {"3 remote-notification [1, 2]", "the payload is not a JSON object"},
        {"3 local-notification {\"a\": ", "the payload is not JSON ("},
        {"3 remote-notification {\"a\": [[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]}",
         "the payload is nested too deeply"},
        {"3 device-token", "the device token is not 1 to 256 bytes of hexadecimal digits"},
        {"3 device-token abc", "the device token is not 1 to 256 bytes of hexadecimal digits"},
        {"3 device-token zz", "the device token is not 1 to 256 bytes of hexadecimal digits"},
        {"3 device-token 00 11", "unexpected text after the device-token event"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        DeviceEventFeed feed;
        LogCapture log;
        EXPECT_EQ(feed.Parse(std::string("0 memory-warning\n") + c.line + "\n5 memory-warning\n", "bad.txt"),
                  2);
        // Stops here if nothing was logged, as the next checks index the first entry.
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
        EXPECT_EQ(log.Entries()[0].message.find(std::string("Device events 'bad.txt' line 2: ") + c.reason),
                  0u)
            << log.Entries()[0].message;
    }

    // A long token still reads up to its limit.
    DeviceEventFeed feed;
    // Two digits make a byte: 512 digits are exactly the 256 bytes allowed, and the 514 below are
    // one byte too many.
    EXPECT_EQ(feed.Parse("0 device-token " + std::string(512, 'a'), "long"), 1);
    EXPECT_EQ(feed.GetEvents()[0].token.size(), 256u);
    LogCapture log;
    EXPECT_EQ(feed.Parse("0 device-token " + std::string(514, 'a'), "long"), 0);
    EXPECT_TRUE(log.HasMessage("Device events 'long' line 1: the device token is not"));
    // One byte over the limit. The text would be a single comment line and give 0 events anyway,
    // so it is the message that proves the size was refused.
    EXPECT_EQ(feed.Parse(std::string(DeviceEventFeed::kMaxFileBytes + 1, '#'), "big"), 0);
    EXPECT_TRUE(log.HasMessage("Device events 'big': larger than 1048576 bytes"));
}

TEST(DeviceEventFeedTest, OnlyARegularFileIsRead)
{
    TempFolder folder;
    const std::string path = folder / "events.txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Load opens the file.
    std::ofstream(path) << "2 memory-warning\n";
    DeviceEventFeed feed;
    EXPECT_TRUE(feed.Load(path));
    EXPECT_EQ(feed.GetPendingCount(), 1u);

    const std::string pipe = folder / "pipe.txt";
    // Nobody opens the pipe for writing, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const struct
    {
        std::string path;
        std::string reason;
    } cases[] = {
        {pipe, "it is a named pipe, not a regular file"},
        {folder / "missing.txt", "No such file or directory"},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        DeviceEventFeed refused;
        EXPECT_FALSE(refused.Load(c.path));
        EXPECT_TRUE(log.HasMessage("Device events '" + c.path + "' cannot be read (" + c.reason + ")"))
            << c.reason;
        EXPECT_EQ(refused.GetPendingCount(), 0u);
    }
}
} // namespace
