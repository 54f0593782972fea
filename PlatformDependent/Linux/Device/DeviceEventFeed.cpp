/*
 * Turns lines of text into events and hands them out as the frame count advances. Parse cuts the
 * text into lines, ReadLine converts one line through the small readers, and a reader that meets
 * bad input throws a LineError that Parse catches, so one bad line costs only itself. Events stay
 * in one vector: those before m_Next have been delivered, those from m_Next on are pending and
 * sorted by frame. Deliver moves m_Next forward and calls the handler of each event's kind.
 */
#include "PlatformDependent/Linux/Device/DeviceEventFeed.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using nlohmann::ordered_json;

namespace
{
// Thrown by the readers and caught in Parse, which adds the feed's name and the line number to the
// reason. It does not derive from a standard exception.
struct LineError
{
    std::string reason;
};

[[noreturn]] void Fail(const std::string& reason)
{
    throw LineError{reason};
}

// Splits off the next word (runs of blanks and tabs separate words); empty at the end.
std::string NextWord(const std::string& text, size_t& at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    const size_t start = at;
    while (at < text.size() && text[at] != ' ' && text[at] != '\t')
        ++at;
    return text.substr(start, at - start);
}

// Trims both ends but keeps blanks inside the text, which JSON payloads and error descriptions
// need.
std::string Rest(const std::string& text, size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    size_t end = text.size();
    while (end > at && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.substr(at, end - at);
}

int ReadFrame(const std::string& word)
{
    // Nine digits at most keep strtol from overflowing, and digits alone rule out signs: "-1" and
    // "+5" are refused. So is a ten-digit "0000000001", although its value is small.
    if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
        Fail(FormatString("the frame \"%s\" is not a count from 0 to %d", word.c_str(),
                          static_cast<int>(DeviceEventFeed::kMaxFrame)));
    const long frame = std::strtol(word.c_str(), nullptr, 10);
    if (frame > DeviceEventFeed::kMaxFrame)
        Fail(FormatString("the frame \"%s\" is not a count from 0 to %d", word.c_str(),
                          static_cast<int>(DeviceEventFeed::kMaxFrame)));
    return static_cast<int>(frame);
}

double ReadNumber(const std::string& word, const char* what)
{
    char* end = nullptr;
    errno = 0;
    const double value = word.empty() ? 0.0 : std::strtod(word.c_str(), &end);
    // The whole word must be used up, so "1.5g" fails. "1e400" fails by ERANGE, and "nan" and
    // "inf" parse but are not finite.
    if (word.empty() || end == nullptr || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        Fail(FormatString("the %s \"%s\" is not a finite number", what, word.c_str()));
    return value;
}

// Calls itself for arrays and objects; the depth limit that ReadPayload applies while parsing
// bounds this recursion.
NotificationValue ToNotificationValue(const ordered_json& value)
{
    switch (value.type())
    {
    case ordered_json::value_t::boolean:
        return NotificationValue::Bool(value.get<bool>());
    case ordered_json::value_t::number_integer:
        return NotificationValue::Integer(value.get<int64_t>());
    case ordered_json::value_t::number_unsigned:
    {
        const uint64_t number = value.get<uint64_t>();
        // Integers above 9223372036854775807 do not fit int64_t and become reals, which can lose
        // their low digits.
        if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return NotificationValue::Real(static_cast<double>(number));
        return NotificationValue::Integer(static_cast<int64_t>(number));
    }
    case ordered_json::value_t::number_float:
        return NotificationValue::Real(value.get<double>());
    case ordered_json::value_t::string:
        return NotificationValue::String(value.get<std::string>());
    case ordered_json::value_t::array:
    {
        std::vector<NotificationValue> elements;
        for (const ordered_json& element : value)
            elements.push_back(ToNotificationValue(element));
        return NotificationValue::Array(std::move(elements));
    }
    case ordered_json::value_t::object:
    {
        NotificationValue dictionary = NotificationValue::Dictionary({});
        for (auto it = value.begin(); it != value.end(); ++it)
            dictionary.Set(it.key(), ToNotificationValue(it.value()));
        return dictionary;
    }
    default:
        // A JSON null ends here and becomes a default-constructed value.
        return NotificationValue();
    }
}

NotificationValue ReadPayload(const std::string& text)
{
    if (text.empty())
        Fail("the payload is missing");
    ordered_json::parser_callback_t check = [](int depth, ordered_json::parse_event_t, ordered_json&)
    {
        // Checked during the parse, so deep nesting stops before the whole tree is built. The
        // LineError passes through the catch below, which takes only the library's own exceptions.
        if (depth > DeviceEventFeed::kMaxPayloadDepth)
            Fail("the payload is nested too deeply");
        return true;
    };
    ordered_json root;
    try
    {
        root = ordered_json::parse(text, check);
    }
    catch (const ordered_json::exception& error)
    {
        Fail(std::string("the payload is not JSON (") + error.what() + ")");
    }
    // A bare array, string or number is valid JSON, but the handlers are given a dictionary.
    if (!root.is_object())
        Fail("the payload is not a JSON object");
    return ToNotificationValue(root);
}

std::vector<uint8_t> ReadToken(const std::string& word)
{
    // Two digits make one byte, so the word has an even length of at most 512 digits; "0aff" gives
    // two bytes.
    if (word.empty() || word.size() % 2 != 0 || word.size() > 2 * DeviceEventFeed::kMaxTokenBytes)
        Fail(FormatString("the device token is not 1 to %d bytes of hexadecimal digits",
                          static_cast<int>(DeviceEventFeed::kMaxTokenBytes)));
    std::vector<uint8_t> token(word.size() / 2);
    if (!HexStringToBytes(word, token.size(), token.data()))
        Fail(FormatString("the device token is not 1 to %d bytes of hexadecimal digits",
                          static_cast<int>(DeviceEventFeed::kMaxTokenBytes)));
    return token;
}

// Reads one trimmed line. The notification and registration-error kinds take the rest of the line
// and return early; the others go on to the check for leftover text at the end.
DeviceEvent ReadLine(const std::string& line)
{
    DeviceEvent event;
    size_t at = 0;
    event.frame = ReadFrame(NextWord(line, at));
    const std::string kind = NextWord(line, at);
    if (kind == "memory-warning")
        event.kind = DeviceEvent::kMemoryWarning;
    else if (kind == "accelerometer")
    {
        event.kind = DeviceEvent::kAccelerometer;
        event.x = ReadNumber(NextWord(line, at), "x");
        event.y = ReadNumber(NextWord(line, at), "y");
        event.z = ReadNumber(NextWord(line, at), "z");
        const std::string timestamp = NextWord(line, at);
        if (!timestamp.empty())
        {
            event.timestamp = ReadNumber(timestamp, "timestamp");
            if (event.timestamp < 0.0)
                Fail("the timestamp is negative");
            // Kept apart from the value, so a written timestamp of 0 is not mistaken for one left
            // out.
            event.hasTimestamp = true;
        }
    }
    else if (kind == "remote-notification" || kind == "local-notification")
    {
        event.kind = kind == "remote-notification" ? DeviceEvent::kRemoteNotification
                                                   : DeviceEvent::kLocalNotification;
        event.payload = ReadPayload(Rest(line, at));
        return event;
    }
    else if (kind == "device-token")
    {
        event.kind = DeviceEvent::kDeviceToken;
        event.token = ReadToken(NextWord(line, at));
    }
    else if (kind == "registration-error")
    {
        event.kind = DeviceEvent::kRegistrationError;
        event.error.localizedDescription = Rest(line, at);
        event.error.hasLocalizedDescription = !event.error.localizedDescription.empty();
        return event;
    }
    else if (kind.empty())
        Fail("the event is missing");
    else
        Fail(FormatString("unknown event \"%s\"", kind.c_str()));
    if (!Rest(line, at).empty())
        Fail(FormatString("unexpected text after the %s event", kind.c_str()));
    return event;
}
} // namespace

// May be called repeatedly, even from a handler during Deliver. The sort starts at m_Next, so
// delivered events stay in place, and among equal frames the events parsed earlier come first.
int DeviceEventFeed::Parse(const std::string& text, const std::string& name)
{
    if (text.size() > kMaxFileBytes)
    {
        ErrorString(FormatString("Device events '%s': larger than %d bytes", name.c_str(),
                                 static_cast<int>(kMaxFileBytes)));
        return 0;
    }
    int added = 0;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // For a last line without a newline, end is the text's size, so start passes it and the
        // loop ends.
        start = end + 1;
        ++lineNumber;
        // Lines that end in CR LF lose the CR here, since Rest trims only blanks and tabs.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string content = Rest(line, 0);
        if (content.empty() || content[0] == '#')
            continue;
        // Delivered events are not removed from the vector, so the limit covers all events the
        // feed has ever accepted. Comments and blank lines do not count.
        if (m_Events.size() >= kMaxEvents)
        {
            ErrorString(FormatString("Device events '%s' line %d: more than %d events; the rest is skipped",
                                     name.c_str(), lineNumber, static_cast<int>(kMaxEvents)));
            break;
        }
        try
        {
            DeviceEvent event = ReadLine(content);
            event.line = lineNumber;
            m_Events.push_back(std::move(event));
            ++added;
        }
        catch (const LineError& error)
        {
            ErrorString(FormatString("Device events '%s' line %d: %s", name.c_str(), lineNumber,
                                     error.reason.c_str()));
        }
    }
    // Events of one frame keep the file's order.
    std::stable_sort(m_Events.begin() + static_cast<std::ptrdiff_t>(m_Next), m_Events.end(),
                     [](const DeviceEvent& a, const DeviceEvent& b) { return a.frame < b.frame; });
    return added;
}

bool DeviceEventFeed::Load(const std::string& path)
{
    // Only a regular file, opened without blocking: a pipe at the path must not hold start-up.
    std::string text;
    std::string refusal;
    if (!ReadRegularFileText(path, kMaxFileBytes, text, refusal))
    {
        ErrorString(FormatString("Device events '%s' cannot be read (%s)", path.c_str(), refusal.c_str()));
        return false;
    }
    Parse(text, path);
    // True means the file was read, even if every line in it was refused.
    return true;
}

int DeviceEventFeed::Deliver(int framesRun, const DeviceEventHandlers& handlers)
{
    int delivered = 0;
    // An event whose frame has already passed is delivered late, not lost. If a handler at frame
    // 10 parses an event for frame 3, the sort puts it next in line and this same loop delivers
    // it.
    while (m_Next < m_Events.size() && m_Events[m_Next].frame <= framesRun)
    {
        // A handler may parse more events: the event is copied before the list can move.
        const DeviceEvent event = m_Events[m_Next++];
        ++delivered;
        switch (event.kind)
        {
        case DeviceEvent::kMemoryWarning:
            // An event without a handler is still consumed and counted; it is not offered again.
            if (handlers.memoryWarning)
                handlers.memoryWarning(event);
            break;
        case DeviceEvent::kAccelerometer:
            if (handlers.accelerometer)
            {
                // A missing timestamp is filled from the clock at delivery, not when the line was
                // parsed.
                const double timestamp = event.hasTimestamp ? event.timestamp
                                         : handlers.now     ? handlers.now()
                                                            : 0.0;
                handlers.accelerometer(event, event.x, event.y, event.z, timestamp);
            }
            break;
        case DeviceEvent::kRemoteNotification:
            if (handlers.remoteNotification)
                handlers.remoteNotification(event, event.payload);
            break;
        case DeviceEvent::kLocalNotification:
            if (handlers.localNotification)
                handlers.localNotification(event, event.payload);
            break;
        case DeviceEvent::kDeviceToken:
            if (handlers.deviceToken)
                handlers.deviceToken(event, event.token);
            break;
        case DeviceEvent::kRegistrationError:
            if (handlers.registrationError)
                handlers.registrationError(event, event.error);
            break;
        }
    }
    return delivered;
}
