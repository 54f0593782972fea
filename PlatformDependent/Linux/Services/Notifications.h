#pragma once
// What the application delegate receives about notifications, kept for the process: the local and remote
// notifications that arrived (remote payloads turned into records), the last device token of a remote
// registration and the text of the last failed registration. Also the two tables between the engine's
// calendar numbers (0 to 10) and the platform's calendar identifiers.
//
// Payloads arrive as value trees (the shape a property-list dictionary has). A payload is outside input:
// an entry of an unexpected type leaves the record's default instead of failing.
//
// Threading: main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct NotificationValue
{
    enum Type
    {
        kNull = 0,
        kBool,
        kInteger,
        kReal,
        kString,
        kArray,
        kDictionary,
    };

    Type type = kNull;
    bool boolValue = false;
    int64_t integer = 0;
    double real = 0.0;
    std::string string;
    std::vector<NotificationValue> elements;
    // Dictionary entries in the order the platform enumerates them; a later equal key replaces the value.
    std::vector<std::pair<std::string, NotificationValue>> entries;

    static NotificationValue Bool(bool value);
    static NotificationValue Integer(int64_t value);
    static NotificationValue Real(double value);
    static NotificationValue String(const std::string& value);
    static NotificationValue Array(std::vector<NotificationValue> values);
    static NotificationValue Dictionary(std::vector<std::pair<std::string, NotificationValue>> entries);

    // The dictionary entry under the key, or null (also for a value that is not a dictionary).
    const NotificationValue* Find(const std::string& key) const;
    // Sets the entry, replacing an existing one of the same key.
    void Set(const std::string& key, const NotificationValue& value);
};

struct RemoteNotification
{
    std::string alertBody;
    bool showView = true;
    int32_t badge = 0;
    std::string soundName;
    // Every top-level payload entry but "aps"; null when there is none.
    std::unique_ptr<NotificationValue> userInfo;
};

struct LocalNotification
{
    NotificationValue notification;
};

// A registration failure as the platform reports it; the description may be missing.
struct NotificationError
{
    bool hasLocalizedDescription = false;
    std::string localizedDescription;
};

// Turns a payload into a record (no store involved).
RemoteNotification ConvertRemoteNotification(const NotificationValue& payload);

void StoreRemoteNotificationError(const NotificationError& error);
void StoreDeviceToken(const std::vector<uint8_t>& token);
void AddRemoteNotification(const NotificationValue& payload);
void AddLocalNotification(const NotificationValue& notification);

// Read access to the stores, in arrival order.
const std::vector<std::unique_ptr<RemoteNotification>>& GetRemoteNotifications();
const std::vector<std::unique_ptr<LocalNotification>>& GetLocalNotifications();
// Null until a token arrived.
const std::vector<uint8_t>* GetDeviceToken();
// Empty until a registration failed.
const std::string& GetRemoteNotificationError();
// Empties every store (tests).
void ClearNotificationStores();

// Builds both calendar tables from the reported system version: entries 0 to 6 always, 7 to 10 on "4.0"
// or later. Building again replaces them.
void BuildCalendarTables();
// The identifier of the number, or null when the table has none (also before the tables are built).
const char* CalendarIdentifierForNumber(int number);
// The number of the identifier, or -1.
int CalendarNumberForIdentifier(const std::string& identifier);
